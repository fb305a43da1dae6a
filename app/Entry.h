// The program's entry: --help and --version, the crash-report run, the
// crash handler, the toolkit (offscreen and speaking through the terminal
// when there is no display), the stored style, the three windows and the
// message loop. Returns the process exit code: 0, or for an unattended run
// that ends through the "c" switch the code of its job (app/ExitStatus.h).
#pragma once

#include <vector>

#include "foundation/XString.h"

int PackwrightMain(int argc, char** argv);
// The same with the words after the program name.
int PackwrightMain(const std::vector<XString>& arguments);

// The text of --help.
const char* UsageText();
