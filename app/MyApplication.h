// The application object: where the program runs from, its title, its
// install path and its main window (on whose taskbar button the progress
// shows), and the visual styles. At most one per process, created by the
// main window; it lives until the process ends.
#pragma once

#include <cstdint>

#include "foundation/XString.h"

namespace vcl {
class TForm;
}

class MyApplication {
  public:
    virtual ~MyApplication();
    MyApplication(const MyApplication&) = delete;
    MyApplication& operator=(const MyApplication&) = delete;

    // The one object, or null before the main window made it.
    static MyApplication* Instance();

    XString exeFolder;    // the executable's path without its last component
    XString exeFileName;  // the executable's last path component
    XString title;
    XString installPath;  // the "InstallPath" setting

  protected:
    // Throws vcl::Exception("Issue") when an object exists already.
    MyApplication(const XString& exePath, const XString& appTitle, const XString& install);
};

class MyVCLApplication : public MyApplication {
  public:
    MyVCLApplication(const XString& exePath, const XString& appTitle, vcl::TForm* mainWindow,
                     const XString& install);
    ~MyVCLApplication() override;

    // The desktop's high-contrast setting, asked once (or again when forced)
    // and logged; a failed query keeps the last value (false at first).
    static bool GetHighContrast(bool force);

    static bool highContrast;
    static vcl::TForm* taskbarWindow;
};

// Style indexes of the "Style" setting: 0 Auto, 1 Light, 2 Dark, 3 Windows.
// Switches to the chosen style unless it is in use already.
void ApplyStyle(int32_t index);

// The style name for an index (Auto asks the desktop).
XString StyleNameForIndex(int32_t index);

// True when the desktop prefers dark colours; no answer means light.
bool SystemUsesDarkTheme();

// The running program's own path (for the application object and reports).
XString ExecutablePath();
