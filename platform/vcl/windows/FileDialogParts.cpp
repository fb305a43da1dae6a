/*
 * Turns the toolkit's file-dialog settings into OPENFILENAMEW terms and reads back its answer, for
 * RunFileDialog. DialogFilter joins the filters into the zero-separated list the dialog takes.
 * DialogFlags maps option bits through kOptionFlags. ChosenFiles splits the returned buffer into
 * full paths, whether one file or several were chosen.
 */
#include "platform/vcl/windows/FileDialogParts.h"

#include "platform/vcl/Dialogs.h"

#include <windows.h>

#include <commdlg.h>

namespace vcl::win {

namespace {

// Pairs an option's bit position in the toolkit's option set with the dialog flag it turns on.
struct OptionFlag {
    TOpenOption option;
    DWORD flag;
};

// Options without a counterpart here: ofExtensionDifferent (an answer, not a
// request), ofNoLongNames and ofOldStyleDialog (the old dialog only),
// ofEnableIncludeNotify (needs a hook procedure).
constexpr OptionFlag kOptionFlags[] = {
    {ofReadOnly, OFN_READONLY},
    {ofOverwritePrompt, OFN_OVERWRITEPROMPT},
    {ofHideReadOnly, OFN_HIDEREADONLY},
    {ofNoChangeDir, OFN_NOCHANGEDIR},
    {ofShowHelp, OFN_SHOWHELP},
    {ofNoValidate, OFN_NOVALIDATE},
    {ofAllowMultiSelect, OFN_ALLOWMULTISELECT},
    {ofPathMustExist, OFN_PATHMUSTEXIST},
    {ofFileMustExist, OFN_FILEMUSTEXIST},
    {ofCreatePrompt, OFN_CREATEPROMPT},
    {ofShareAware, OFN_SHAREAWARE},
    {ofNoReadOnlyReturn, OFN_NOREADONLYRETURN},
    {ofNoTestFileCreate, OFN_NOTESTFILECREATE},
    {ofNoNetworkButton, OFN_NONETWORKBUTTON},
    {ofNoDereferenceLinks, OFN_NODEREFERENCELINKS},
    {ofEnableSizing, OFN_ENABLESIZING},
    {ofDontAddToRecent, OFN_DONTADDTORECENT},
    {ofForceShowHidden, OFN_FORCESHOWHIDDEN},
};

// Counts a drive letter or a leading backslash, which also covers \\server names, as a full path.
bool FullPath(std::u16string_view name) {
    return (name.size() >= 2 && name[1] == u':') || (!name.empty() && name[0] == u'\\');
}

}  // namespace

// Two filters give "A\0*.a\0B\0*.b\0\0". No filters give an empty string, which RunFileDialog
// passes as null.
std::u16string DialogFilter(const XString& filter) {
    std::u16string text;
    for (const XString& entry : ToolkitNameFilters(filter)) {
        text.append(entry.view());
        text += u'\0';
    }
    if (!text.empty()) text += u'\0';
    return text;
}

// Bit n of options stands for the option whose value is n. For example, bit ofAllowMultiSelect
// adds OFN_ALLOWMULTISELECT.
uint32_t DialogFlags(uint32_t options) {
    // The rest of the program names files relative to the folder it was
    // started in: the dialogs leave it as it is.
    uint32_t flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
    for (const OptionFlag& entry : kOptionFlags)
        if ((options >> entry.option) & 1u) flags |= entry.flag;
    return flags;
}

std::vector<XString> ChosenFiles(const char16_t* buffer, size_t length) {
    std::vector<std::u16string_view> parts;
    // Splitting stops at an empty part, that is a double zero, or at the buffer's end.
    for (size_t at = 0; at < length && buffer[at] != 0;) {
        size_t end = at;
        while (end < length && buffer[end] != 0)
            ++end;
        parts.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    std::vector<XString> files;
    // A single part is the one chosen file's full path. With several parts, the first is the
    // folder and the rest are names in it.
    if (parts.size() == 1) files.emplace_back(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (FullPath(parts[i])) {
            files.emplace_back(parts[i]);
            continue;
        }
        // "C:\docs" with a.txt and b.txt gives C:\docs\a.txt and C:\docs\b.txt. A root such as
        // "C:\" already ends in a backslash and gets none added.
        XString path(parts[0]);
        if (!path.EndsWith(u"\\")) path += u'\\';
        files.push_back(path + XString(parts[i]));
    }
    return files;
}

}  // namespace vcl::win
