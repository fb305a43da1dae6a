// The crash-report run: the program started again by the crash handler with
// /MiniDump:"PATH" tells the user where the dump lies and whom to send it
// to, writes a readme beside the dump (the message and the program's
// version; UTF-8, or UTF-16 with a byte order mark in a Windows build) and
// shows the dump in the file manager, then ends without a window.
//
// The message box and the file manager belong to the windows layer: the
// application fills in the hooks before calling HandleMiniDumpSwitch. Set
// them up on the thread that calls it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/XString.h"

inline constexpr uint32_t kReportShowMessage = 1;
inline constexpr uint32_t kReportShowInFileManager = 2;
inline constexpr uint32_t kReportWriteReadme = 4;
inline constexpr uint32_t kReportAll = 7;

struct CrashReportHooks {
    // A modal warning box with an OK button; returns once it is closed.
    std::function<void(const XString& text, const XString& caption)> showMessage;
    // The file manager with the file selected.
    std::function<void(const XString& path)> showInFileManager;
};

// Replaces the hooks. Without a message hook the text goes to standard
// error; without a file-manager hook nothing is shown.
void SetCrashReportHooks(CrashReportHooks hooks);

// The message template, with the support address of the build.
XString CrashReportTemplate();

// The command line as one text: the arguments after the program name,
// joined by single spaces.
XString CommandLineText(const std::vector<XString>& arguments);

// The path after the first "/MiniDump:" (quoted up to the next double quote,
// else the rest of the line); empty when there is none.
XString ParseMiniDumpSwitch(const XString& commandLine);

// The template with every "%DMPFILENAME%" and then every "%DMPFOLDER%"
// replaced by the dump's file name and folder.
XString BuildCrashReportMessage(const XString& messageTemplate, const XString& dumpPath);

// The dump path without a final ".dmp" (exactly so), followed by ".readme.txt".
XString CrashReadmePath(const XString& dumpPath);

// Acts on a report switch and returns true, after which the caller ends the
// process. Returns false (the program starts normally) when there is no
// switch, or the path is not an existing dump inside the dump folder.
bool HandleMiniDumpSwitch(const XString& commandLine, const XString& caption,
                          const XString& messageTemplate, uint32_t flags);
