/*
 * Implements the list-text functions. Every query cleans the text again with CleanFileList and
 * then scans it for separators, so nothing is cached between calls. FileLists::OutputName is built
 * on FileListEntry and DefaultOutputName. The list-rewriting helpers for the join toggle and the
 * save dialog are built on OutputName, so a change to the naming rule reaches all of them.
 */
#include "job/FileLists.h"

#include "platform/os/PathRules.h"
#include "streams/NamePrefixes.h"

namespace {

// Every code unit up to and including the space counts, so tabs, line breaks and other control
// characters are stripped too.
bool IsBlankOrControl(char16_t c) {
    return c <= u' ';
}

// An all-blank text gives an empty result: the first loop runs up to end, and the second then
// stops at first.
XString Trimmed(const XString& text) {
    uint32_t first = 0;
    uint32_t end = text.length();
    while (first < end && IsBlankOrControl(text[first]))
        ++first;
    while (end > first && IsBlankOrControl(text[end - 1]))
        --end;
    return text.Substr(first, end - first);
}

const XString kMpgSuffix(u".mpg");

// Output names 0 .. count-1 joined by the separator.
XString JoinOutputNames(const FileLists& lists, int32_t count) {
    XString text;
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) text += kFileListSeparator;
        text += lists.OutputName(i);
    }
    return text;
}

}  // namespace

XString CleanFileList(const XString& text) {
    XString clean = Trimmed(text);
    // Only one separator goes at each end: "||a||" becomes "|a|", which then counts as three
    // entries, two of them empty.
    if (!clean.empty() && clean[0] == kFileListSeparator) clean.Erase(0, 1);
    if (!clean.empty() && clean[clean.length() - 1] == kFileListSeparator)
        clean.Erase(clean.length() - 1, 1);
    return clean;
}

int32_t FileListCount(const XString& text) {
    const XString clean = CleanFileList(text);
    if (clean.empty()) return 0;
    // The entry count is the separator count plus one: "a|b" gives two entries, "a||b" gives three
    // with the middle one empty.
    int32_t count = 1;
    for (char16_t c : clean)
        if (c == kFileListSeparator) ++count;
    return count;
}

XString FileListEntry(const XString& text, int32_t i) {
    if (i < 0) return XString();
    const XString clean = CleanFileList(text);
    if (clean.empty()) return XString();
    uint32_t start = 0;
    // Skips i separators from the left; with fewer than i there is no entry i, e.g. entry 2 of
    // "a|b" is empty.
    for (int32_t skip = i; skip > 0; --skip) {
        const uint32_t sep = clean.Find(kFileListSeparator, start);
        if (sep == XString::npos) return XString();
        start = sep + 1;
    }
    const uint32_t end = clean.Find(kFileListSeparator, start);
    // The last entry has no separator after it and runs to the end; each entry is trimmed again,
    // since blanks may sit next to a separator.
    return Trimmed(clean.Substr(start, end == XString::npos ? XString::npos : end - start));
}

int32_t FileLists::OutputCount() const {
    if (joinInputs) return InputCount() >= 1 ? 1 : 0;
    return InputCount();
}

// The name an output of this input gets by default: its file, never its prefixes, with ".mpg".
XString DefaultOutputName(const XString& input) {
    return PathWithoutPrefixes(input) + kMpgSuffix;
}

XString FileLists::OutputName(int32_t i) const {
    // When joined, the index is ignored and every call gives the first output entry.
    if (joinInputs) return FileListEntry(outputList, 0);
    const int32_t outputs = FileListCount(outputList);
    if (i >= 0 && i < outputs) return FileListEntry(outputList, i);
    // With no output entries, every output takes its input's default name.
    if (outputs == 0) return DefaultOutputName(InputName(i));
    // Beyond the listed outputs, the name is the first output entry's folder, the path separator,
    // and the file name of the input's default; input "c.dat" gives "c.dat.mpg" there.
    XString name = FileListEntry(outputList, 0);
    name.RemoveFileName();
    name += os::kPathSeparator;
    name += DefaultOutputName(InputName(i)).FileName();
    return name;
}

XString DefaultOutputList(const FileLists& lists) {
    XString text;
    // Uses OutputCount, so a joined list gets only one name, taken from the first input.
    const int32_t count = lists.OutputCount();
    for (int32_t i = 0; i < count; ++i) {
        if (!text.empty()) text += kFileListSeparator;
        text += DefaultOutputName(lists.InputName(i));
    }
    return text;
}

XString OutputListAfterJoinToggle(const FileLists& lists) {
    // Now joined: the list shrinks to the first output's name. Now separate: the first entry keeps
    // its name and every other input gets its default name in that entry's folder.
    if (lists.joinInputs) return lists.OutputName(0);
    return JoinOutputNames(lists, lists.InputCount());
}

SaveDialogStart SaveDialogStartFor(const FileLists& lists) {
    SaveDialogStart start;
    // Both parts come from the first output's name, whatever the join flag says.
    const XString first = lists.OutputName(0);
    start.fileName = first.FileName();
    start.folder = first;
    start.folder.RemoveFileName();
    return start;
}

XString OutputListAfterSaveDialog(const FileLists& lists, const XString& chosen) {
    const int32_t inputs = lists.InputCount();
    // With one input or a joined output, the chosen name stands as it is.
    if (inputs < 2 || lists.joinInputs) return chosen;
    FileLists rebuilt = lists;
    rebuilt.outputList = chosen;
    // A choice that already names every output is kept. Otherwise the names it gives are kept, and
    // the remaining outputs go into the folder of its first entry.
    if (FileListCount(chosen) >= inputs) return chosen;
    return JoinOutputNames(rebuilt, inputs);
}
