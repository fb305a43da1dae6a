// The application object of the VCL-like layer: initialises the toolkit,
// runs the message loop until the main form closes, lets pending events run
// inside long handlers, calls the idle hook, and routes every exception that
// leaves an event handler to OnException or the standard error box.
//
// One per process (Instance()); everything here runs on the user-interface
// thread.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "foundation/XString.h"
#include "platform/vcl/VclException.h"

namespace vcl {

class TForm;

class TApplication {
  public:
    static TApplication& Instance();

    // Creates the toolkit's application object once; later calls do nothing.
    // argc and argv must stay valid as long as the process runs.
    void Initialize(int& argc, char** argv);
    // Initialize with the program name only, so that the toolkit takes none
    // of the program's arguments for its own.
    void InitializeDefault();
    bool Initialized() const;
    // Ends the toolkit's application object; forms must be gone by then.
    void Finish();

    // Before Initialize: without a display (neither DISPLAY nor
    // WAYLAND_DISPLAY) selects the toolkit's offscreen platform, unless
    // another was asked for, and switches terminal mode on. A display that
    // is named but cannot be opened counts as none (UnusableDisplay tells
    // why); a platform named in QT_QPA_PLATFORM is not checked.
    void SelectPlatform();
    // Why the named display cannot be used; empty when it can or none is named.
    const std::string& UnusableDisplay() const { return unusableDisplay_; }

    void SetTitle(const XString& title) { title_ = title; }
    const XString& Title() const { return title_; }
    // The main form owns the taskbar button (kept for the windows' code; the
    // desktop always shows top-level windows on the taskbar here).
    bool MainFormOnTaskBar = false;

    // The first form created becomes the main form; closing it ends Run().
    TForm* MainForm() const { return mainForm_; }
    // A new main form starts a new application life (a new Run()).
    void SetMainForm(TForm* form) {
        mainForm_ = form;
        if (form) terminated_ = false;
    }

    // Shows the main form and processes messages until it closes or
    // Terminate() is called.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // Lets every pending event run, then returns.
    void ProcessMessages();
    // Around a loop inside an event handler (ProcessMessages, a modal form):
    // the idle hook waits until it has ended.
    void BeginNestedLoop();
    void EndNestedLoop();

    // Called each time the main message loop has run out of events after
    // handling some (never inside ProcessMessages or a modal loop); an empty
    // function removes the hook.
    void SetOnIdle(std::function<void()> onIdle);

    // Ctrl+C, SIGTERM and SIGHUP: onStop runs in the event loop (also inside
    // ProcessMessages) once the first of them came; a second ends the process
    // at once. Call after Initialize.
    void SetOnStopSignal(std::function<void()> onStop);

    // The application event hook: receives every exception that leaves an
    // event handler. Without it ShowException shows the exception.
    std::function<void(const Exception&)> OnException;
    void HandleException(std::exception_ptr error);
    // The standard error box: the message, the application title, an error icon.
    void ShowException(const Exception& error);

    // Runs an event handler; what it throws goes to HandleException.
    template <class F>
    void Guard(F&& handler) noexcept {
        try {
            handler();
        } catch (...) {
            HandleException(std::current_exception());
        }
    }

    // Without a display the layer speaks through the terminal: status texts
    // and progress on standard error, message boxes as text, questions on
    // standard input when it is a terminal (answered No otherwise).
    bool TerminalMode() const { return terminalMode_; }
    void SetTerminalMode(bool on) { terminalMode_ = on; }

    // Turns any thrown object into the platform exception: itself, the text
    // of a standard exception, or an empty message.
    static Exception ToException(std::exception_ptr error);

  private:
    TApplication() = default;
    void RunIdle();

    XString title_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool terminalMode_ = false;
    std::string unusableDisplay_;
    bool inMainLoop_ = false;
    int nestedLoops_ = 0;
    std::function<void()> onIdle_;
    std::function<void()> onStop_;
    int programArgc_ = 1;
};

inline TApplication& Application() {
    return TApplication::Instance();
}

}  // namespace vcl
