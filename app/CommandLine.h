// The command line of the main window, as the actions it asks for, in the
// order they are applied: first the input list (the first "i:" switch, or,
// when an argument naming an existing file comes before it, every such
// argument in order, joined by '|'), then every switch in argument order. Switches start with '/',
// '\' or '-' and compare with case:
//   i:LIST  inputs (LIST: names joined by '|')   o:LIST  outputs
//   1  join the inputs into one output   run  convert once started
//   c  close when idle   npy / npn  overwrite without asking / never
// An argument naming an existing regular file is made absolute against the
// current folder. Arguments too short for their
// test, an empty "i:" and an empty "o:" are ignored.
#pragma once

#include <vector>

#include "foundation/XString.h"

struct CommandAction {
    enum class Kind { Inputs, Outputs, Join, Run, Close, OverwriteYes, OverwriteNo };
    Kind kind;
    XString text;  // the list for Inputs and Outputs

    friend bool operator==(const CommandAction&, const CommandAction&) = default;
};

// arguments: the words after the program name.
std::vector<CommandAction> ParseCommandLine(const std::vector<XString>& arguments,
                                            const XString& currentFolder);

// The words after the program name, from main's arguments.
std::vector<XString> ArgumentsOf(int argc, char** argv);
// The same for the running program: as the system keeps them where that is not
// main's bytes (UTF-16 on Windows, so that every file name comes through).
std::vector<XString> ProgramArguments(int argc, char** argv);

// name made absolute against currentFolder (unchanged when either is empty), normalised.
XString AbsolutePath(const XString& name, const XString& currentFolder);

// The process's current folder, empty when it cannot be told.
XString CurrentFolder();
