/*
 * Carries out the crash-report run. HandleMiniDumpSwitch is the entry: ParseMiniDumpSwitch takes
 * the path from the joined command line, the platform layer accepts it only inside the current
 * dump folder, BuildCrashReportMessage fills the template, and the flags then choose the readme,
 * the message and the file manager, in that order. Both the message and the file manager go
 * through the hooks held in one file-level object set by SetCrashReportHooks.
 */
#include "app/CrashReport.h"

#include <cstdio>
#include <string>
#include <utility>

#include "BuildInfo.h"
#include "platform/crash/CrashHandler.h"
#include "platform/crash/ReportFiles.h"
#include "platform/os/PathRules.h"

namespace {

// Starts with empty functions, so until SetCrashReportHooks runs the message goes to standard
// error and no file manager opens.
CrashReportHooks hooks;

// Replaces each `token` left to right, going on after the inserted text.
XString ReplaceAll(const XString& text, const XString& token, const XString& value) {
    XString result;
    uint32_t from = 0;
    for (;;) {
        // Searching from after the inserted value keeps a value that contains the token from being
        // replaced again: "a%X%b" with token and value both "%X%" gives "a%X%b" and stops.
        const uint32_t at = text.Find(token, from);
        if (at == XString::npos) break;
        result.Append(text.c_str() + from, at - from);
        result.Append(value);
        from = at + token.length();
    }
    result.Append(text.c_str() + from, text.length() - from);
    return result;
}

// The readme beside a dump: the message and the version that wrote the dump. In UTF-8 here,
// where terminals and editors expect it; a Windows build keeps UTF-16 with its byte order mark,
// as the editors there expect.
std::string ReadmeBytes(const XString& message) {
    const XString text =
        message + u"\n\nPackwright " + XString::FromUtf8(PW_VERSION_STRING) + u"\n";
#if defined(_WIN32)
    // UTF-16 little-endian: the FF FE order mark, then each unit low byte first, so 'A' (0x0041)
    // becomes 0x41, 0x00.
    std::string bytes("\xFF\xFE", 2);
    bytes.reserve(2 + 2 * size_t(text.length()));
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
#else
    return text.ToUtf8();
#endif
}

}  // namespace

void SetCrashReportHooks(CrashReportHooks newHooks) {
    hooks = std::move(newHooks);
}

XString CrashReportTemplate() {
    XString text(u"Packwright encountered a critical problem\n\nPlease send:\n\n%DMPFOLDER%");
    // The separator stands between the folder and file-name placeholders, so the filled text reads
    // as one path.
    text.Append(os::kPathSeparator);
    text += u"%DMPFILENAME%\n\nto ";
    text += XString::FromOsName(PW_SUPPORT_EMAIL);
    text += u"\n\nand provide as much context as possible";
    return text;
}

XString CommandLineText(const std::vector<XString>& arguments) {
    XString line;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) line.Append(u' ');
        line.Append(arguments[i]);
    }
    return line;
}

XString ParseMiniDumpSwitch(const XString& commandLine) {
    static const XString kSwitch(u"/MiniDump:");
    // Only the first occurrence counts.
    const uint32_t at = commandLine.Find(kSwitch);
    if (at == XString::npos) return {};
    const uint32_t start = at + kSwitch.length();
    // Quoted: up to the next double quote, or to the end when none follows. Unquoted: the whole
    // rest of the line, so "/MiniDump:c.dmp -run" gives "c.dmp -run".
    if (start < commandLine.length() && commandLine[start] == u'"') {
        const uint32_t close = commandLine.Find(u'"', start + 1);
        return commandLine.Substr(start + 1,
                                  close == XString::npos ? XString::npos : close - start - 1);
    }
    return commandLine.Substr(start);
}

XString BuildCrashReportMessage(const XString& messageTemplate, const XString& dumpPath) {
    XString folder = dumpPath;
    // The folder is cut from a copy; the file name below comes from the untouched path.
    folder.RemoveFileName();
    const XString named = ReplaceAll(messageTemplate, u"%DMPFILENAME%", dumpPath.FileName());
    return ReplaceAll(named, u"%DMPFOLDER%", folder);
}

XString CrashReadmePath(const XString& dumpPath) {
    XString path = dumpPath;
    // Only a lowercase ".dmp" is removed, so "x.DMP" becomes "x.DMP.readme.txt".
    if (path.EndsWith(u".dmp")) path.Erase(path.length() - 4);
    return path + u".readme.txt";
}

bool HandleMiniDumpSwitch(const XString& commandLine, const XString& caption,
                          const XString& messageTemplate, uint32_t flags) {
    const XString named = ParseMiniDumpSwitch(commandLine);
    if (named.empty()) return false;
    // Only a dump in our own folder: the path comes from outside the program.
    const std::string resolved =
        crash::ResolveDumpInFolder(named.ToOsName(), crash::CurrentDumpFolder());
    // An empty result means the path was not accepted as a dump in the folder; the program then
    // starts normally.
    if (resolved.empty()) return false;
    const XString dumpPath = XString::FromOsName(resolved);
    const XString message = BuildCrashReportMessage(messageTemplate, dumpPath);

    if (flags & kReportWriteReadme) {
        const std::string bytes = ReadmeBytes(message);
        crash::WriteWholeFile(CrashReadmePath(dumpPath).ToOsName(), bytes.data(), bytes.size());
    }
    if (flags & kReportShowMessage) {
        if (hooks.showMessage)
            hooks.showMessage(message, caption);
        else
            std::fprintf(stderr, "%s\n", message.ToOsName().c_str());
    }
    if ((flags & kReportShowInFileManager) && hooks.showInFileManager)
        hooks.showInFileManager(dumpPath);
    // True once the dump was accepted, whatever the flags chose to show.
    return true;
}
