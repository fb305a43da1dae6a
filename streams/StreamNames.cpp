/*
 * Splits a stream name into its leading "\\#\keyword(args)" prefixes and the path behind them,
 * recognises device paths, and opens names through WinAPIFileStream. PrefixLength is the scanner
 * the other functions build on. OpenFileStream walks the prefixes one at a time, applies the last
 * window prefix read by ParseRangePrefix, and hands an ofd prefix to PromptForFile, which fills an
 * open-file dialog from that prefix's arguments. The attribute and same-file helpers strip
 * prefixes and pass the name through ApiPathName before it reaches the Win32 file API.
 */
#include "streams/StreamNames.h"

#include "foundation/XStringList.h"
#include "platform/win32/Win32File.h"
#include "streams/XOpenDialog.h"

#include <cstring>

namespace {

// Four characters: backslash, backslash, '#', backslash. So index + 4 is always the first
// character of a prefix's keyword.
constexpr std::u16string_view kPrefixMarker = u"\\\\#\\";
// The window prefix has an empty keyword, so '(' follows the marker directly and its arguments
// start at index + 5.
constexpr std::u16string_view kWindowMarker = u"\\\\#\\(";

// Testing index <= length before length - index keeps the unsigned subtraction from wrapping when
// index lies past the end.
bool HasAt(const XString& text, uint32_t index, std::u16string_view what) {
    return index <= text.length() && text.length() - index >= what.size() &&
           text.view().substr(index, what.size()) == what;
}

// Only ASCII A-Z are folded; all other characters must match exactly.
char16_t FoldCase(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view start) {
    if (text.size() < start.size()) return false;
    for (size_t i = 0; i < start.size(); ++i) {
        if (FoldCase(text[i]) != FoldCase(start[i])) return false;
    }
    return true;
}

// The keyword of the prefix at index: the text between the marker and the first '('.
std::u16string_view Keyword(const XString& name, uint32_t index) {
    uint32_t open = name.Find(u'(', index + 4);
    // For "\\#\ofd(T,*.txt,)" at 0, '(' is at 7, so the keyword is the three characters from 4:
    // "ofd".
    return name.view().substr(index + 4, open - (index + 4));
}

// Position of the first prefix from 0 on whose keyword starts with "ofd", npos when none.
uint32_t FindPromptPrefix(const XString& name) {
    uint32_t pos = 0;
    // Each pass measures one prefix. A length of 0 means the path starts at pos, which ends the
    // search.
    while (uint32_t length = PrefixLength(name, pos, true)) {
        // "ofdx(...)" also matches, since only the start of the keyword is compared.
        if (StartsWithIgnoringCase(Keyword(name, pos), u"ofd")) return pos;
        pos += length;
    }
    return XString::npos;
}

}  // namespace

uint32_t PathKind(const XString& name, uint32_t index) {
    // Fewer than five characters can hold none of the forms, and this early return keeps
    // name[index + 3] in range.
    if (index > name.length() || name.length() - index < 5) return 0;
    // Only the first, second and fourth characters are tested, so "\\.\" and "\\?\" both pass. The
    // form is then chosen by the length that remains up to the end of the name.
    if (name[index] != u'\\' || name[index + 1] != u'\\' || name[index + 3] != u'\\') return 0;
    uint32_t length = name.length() - index;
    // "\\.\PhysicalDrive" is 17 characters, so more than 17 needs at least one character after it,
    // as in "\\.\PhysicalDrive0" (18).
    if (length > 17 && HasAt(name, index + 4, u"PhysicalDrive")) return 1;
    // "\\.\C:" is exactly six characters, with ':' at index + 5.
    if (length == 6 && name[index + 5] == u':') return 2;
    // The eleven characters of "\\?\Volume{", a 36-character GUID and '}' make 48.
    if (length == 48 && HasAt(name, index + 4, u"Volume{")) return 3;
    return 0;
}

bool IsDevicePath(const XString& name) {
    return PathKind(name, 0) != 0 || name.StartsWith(u"/dev/");
}

uint32_t PrefixLength(const XString& name, uint32_t index, bool single) {
    uint32_t total = 0;
    do {
        if (!HasAt(name, index, kPrefixMarker)) break;
        uint32_t open = name.Find(u'(', index + 4);
        if (open == XString::npos) break;
        uint32_t close = name.Find(u')', open + 1);
        // A ')' directly after a backslash belongs to the arguments, so the search moves on to the
        // next ')'. close - 1 is at least open, so that index stays in range.
        while (close != XString::npos && name[close - 1] == u'\\')
            close = name.Find(u')', close + 1);
        if (close == XString::npos) break;
        // Example: "\\#\(10,)\\#\ofd(T,*.txt,)C:\a.txt" gives 9 for the first prefix. With single
        // false it gives 9 + 17 = 26, the start of "C:\a.txt".
        total += close + 1 - index;
        index = close + 1;
    } while (!single);
    return total;
}

uint32_t ParseRangePrefix(const XString& name, uint64_t* start, uint64_t* trim, uint32_t index) {
    // Six characters is the shortest window, "\\#\()".
    if (index > name.length() || name.length() - index < 6 || !HasAt(name, index, kWindowMarker))
        return 0;
    uint32_t argsStart = index + 5;
    uint32_t close = name.Find(u')', argsStart);
    if (close == XString::npos) return 0;
    XStringList parts;
    // The text between '(' and ')' is split at commas. A missing argument reads as 0 through the
    // lambda below, so "\\#\(2048)" sets trim to 0.
    parts.Slice(name, u',', false, argsStart, close - argsStart);
    auto number = [&parts](uint32_t i) {
        const XString* part = parts.At(i);
        return part != nullptr ? XString::ParseInteger(part->c_str(), part->length()) : 0;
    };
    if (start != nullptr) *start = number(0);
    if (trim != nullptr) *trim = number(1);
    return close + 1;
}

XString PathWithoutPrefixes(const XString& name) {
    // With single false the length covers every prefix written back to back, so only the path
    // remains.
    return name.Substr(PrefixLength(name, 0, false));
}

std::unique_ptr<WinAPIFileStream> OpenFileStream(const XString& name, uint32_t mode,
                                                 uint32_t flags) {
    if (PrefixLength(name, 0, true) == 0)
        return std::make_unique<WinAPIFileStream>(name, mode, flags);
    uint64_t start = 0;
    uint64_t trim = 0;
    bool window = false;
    bool prompt = false;
    uint32_t pos = 0;
    // When the loop ends, pos is the first character after the last prefix, which is where the
    // path starts.
    while (uint32_t length = PrefixLength(name, pos, true)) {
        if (ParseRangePrefix(name, &start, &trim, pos) != 0)
            window = true;  // a later window replaces an earlier one
        else if (StartsWithIgnoringCase(Keyword(name, pos), u"ofd"))
            prompt = true;
        pos += length;
    }
    // With an ofd prefix, the path written after the prefixes is not what gets opened. The
    // dialog's answer is opened instead, and that answer is empty when the user cancelled.
    XString path = prompt ? PromptForFile(name) : name.Substr(pos);
    auto stream = std::make_unique<WinAPIFileStream>(path, mode, flags);
    // A stream that did not open keeps its open error rather than one from the window.
    if (window && stream->IsOpen() != nullptr) {
        // Start is set before trim because SetTrim clamps against Size(), which already has the
        // new start taken off.
        stream->SetStart(start);
        stream->SetTrim(trim);
    }
    return stream;
}

XString PromptForFile(const XString& name) {
    uint32_t prefix = FindPromptPrefix(name);
    if (prefix == XString::npos) return XString();
    std::unique_ptr<XOpenDialog> dialog = CreateOpenDialog();
    if (!dialog) return XString();  // nobody can ask: the same as cancelling
    XString path = PathWithoutPrefixes(name);
    // The arguments run from just after this prefix's '(' to just before its closing ')', which
    // sits at prefix + length - 1.
    uint32_t argsStart = name.Find(u'(', prefix + 4) + 1;
    uint32_t argsEnd = prefix + PrefixLength(name, prefix, true) - 1;
    XStringList parts;
    parts.Slice(name, u',', false, argsStart, argsEnd - argsStart);
    const XString* title = parts.At(0);
    const XString* pattern = parts.At(1);
    const XString* options = parts.At(2);
    if (title != nullptr) dialog->SetTitle(*title);
    if (options != nullptr) {
        // Option letters other than 'm' are ignored.
        for (char16_t letter : *options) {
            if (letter == u'm') dialog->AddOption(XOpenDialog::kAllowMultiSelect);
        }
    }
    // The filter holds description|pattern pairs. For example, "*.txt" gives
    // "*.txt|*.txt|*.*|*.*|": the given pattern plus an all-files entry.
    XString filter = pattern != nullptr && !pattern->empty()
                         ? XString::Formatted(u"%s|%s|*.*|*.*|", *pattern, *pattern)
                         : XString(u"*.*|*.*|");
    dialog->SetFilter(filter);
    // The path behind the prefixes seeds the dialog: its file name becomes the proposed name and
    // its folder the starting directory.
    dialog->SetFileName(path.FileName());
    XString folder = path;
    folder.RemoveFileName();
    dialog->SetInitialDir(folder);
    return dialog->Execute() ? dialog->GetFiles() : XString();
}

XString ApiPathName(const XString& name) {
    return name;
}

uint32_t GetPathAttributes(const XString& name) {
    return win32::GetFileAttributesW(ApiPathName(name).c_str());
}

bool SetPathAttributes(const XString& name, uint16_t attributes) {
    if (attributes == 0) return true;
    // Only the low 16 bits of an attribute word reach Win32, because the parameter is uint16_t.
    return win32::SetFileAttributesW(ApiPathName(name).c_str(), attributes) != 0;
}

bool NamesEqualIgnoringCase(const XString& a, const XString& b) {
    // Equal lengths turn the prefix comparison into a comparison of the whole names.
    return a.length() == b.length() && StartsWithIgnoringCase(a.view(), b.view());
}

bool IsSameFile(const XString& a, const XString& b) {
    using namespace win32;
    auto identify = [](const XString& name, FILE_ID_INFO& id) {
        XString path = ApiPathName(PathWithoutPrefixes(name));
        // Access 0 asks for metadata only. Full sharing lets a file that others hold open still be
        // opened. FILE_FLAG_BACKUP_SEMANTICS is needed for directories to open at all.
        HANDLE file =
            CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == InvalidHandleValue()) return false;
        bool known = GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id) != 0;
        CloseHandle(file);
        return known;
    };
    FILE_ID_INFO first;
    FILE_ID_INFO second;
    // A file is identified by its volume serial number plus its 128-bit file ID. A name that
    // cannot be opened or queried makes the result false, and b is not opened at all when a fails.
    return identify(a, first) && identify(b, second) &&
           first.VolumeSerialNumber == second.VolumeSerialNumber &&
           std::memcmp(first.FileId.Identifier, second.FileId.Identifier,
                       sizeof first.FileId.Identifier) == 0;
}
