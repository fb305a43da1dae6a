// Opening a stream by a name that may carry prefixes (see NamePrefixes.h): a window prefix
// opens a window of the file, an ofd prefix asks the user for the file first.
//
// OpenFileStream and PromptForFile may run a modal dialog and so belong on the user-interface
// thread.
#pragma once

#include "foundation/XString.h"
#include "streams/WinAPIFileStream.h"

#include <cstdint>
#include <memory>
#include <vector>

// Opens a name that may carry prefixes; never null, the caller tests IsOpen().
std::unique_ptr<WinAPIFileStream> OpenFileStream(const XString& name, uint32_t mode,
                                                 uint32_t flags);
// The file(s) chosen through the first ofd prefix of name ("|"-joined), or empty when there is
// no such prefix, no dialog factory, or the user cancelled.
XString PromptForFile(const XString& name);
// The names an input name stands for once its prompt is answered: the name itself when it has
// no ofd prefix; else every file the user picked, in order, each led by the name's other
// prefixes (so a window applies to each). Empty when the prompt was cancelled or nobody can be
// asked. Asks at most once.
std::vector<XString> AnswerPrompt(const XString& name);
