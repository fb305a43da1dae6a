// The input and output lists of a conversion as the window holds them: texts of file names
// joined by '|', and the join flag ("one single file"). Everything here is a plain function of
// those texts; nothing touches the file system.
//
// Entries are taken as they stand between the separators (a double quote has no meaning), with
// blanks and control characters removed at both ends. Indices are 0-based.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

inline constexpr char16_t kFileListSeparator = u'|';

// The text with blanks and control characters removed at both ends, then one leading and one
// trailing '|' removed.
XString CleanFileList(const XString& text);

// Entries of a list text: the cleaned text cut at every '|'; empty pieces between two
// separators count, an empty text has none.
int32_t FileListCount(const XString& text);
// Entry i, trimmed; empty when there is no such entry.
XString FileListEntry(const XString& text, int32_t i);

struct FileLists {
    XString inputList;
    XString outputList;
    bool joinInputs = false;  // the "one single file" check box

    int32_t InputCount() const { return FileListCount(inputList); }
    XString InputName(int32_t i) const { return FileListEntry(inputList, i); }
    // One joined output when at least one input is there; else one output per input.
    int32_t OutputCount() const;
    // Joined: the first output entry whatever i is. Else entry i of the output list; beyond it,
    // the folder of the first output entry with the input's file name and ".mpg"; with an empty
    // output list, the input's own name with ".mpg". An input's name prefixes (view window,
    // prompt) never go into an output name.
    XString OutputName(int32_t i) const;
};

// The output list that follows a change of the input list: each input name without its
// prefixes, with ".mpg" appended (only the first one when joined).
XString DefaultOutputList(const FileLists& lists);

// The output list after the check box changed to lists.joinInputs.
XString OutputListAfterJoinToggle(const FileLists& lists);

// Where the save dialog starts: the file name and the folder of the first output.
struct SaveDialogStart {
    XString fileName;
    XString folder;
};
SaveDialogStart SaveDialogStartFor(const FileLists& lists);

// The output list after the save dialog returned `chosen`: the chosen name alone for one
// output, else the chosen name first and every other output in the chosen folder.
XString OutputListAfterSaveDialog(const FileLists& lists, const XString& chosen);
