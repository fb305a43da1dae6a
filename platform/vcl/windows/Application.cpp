#include "platform/vcl/Application.h"

#include <windows.h>

#include <commctrl.h>

#include <cstdio>
#include <utility>

#include "platform/os/StopSignals.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/StyleManager.h"
#include "platform/vcl/Terminal.h"
#include "platform/vcl/windows/MessageLoop.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

// The system's macro of the same name.
#undef MessageBox

namespace vcl {

namespace {

bool initialized = false;
// An event came since the idle function last ran (or the main loop started).
bool idleDue = false;
bool stopDelivered = false;
UINT_PTR stopTimer = 0;
std::function<void()> stopHandler;
// Handlers letting events run (a job), one inside the other.
int handlersRunning = 0;

void DeliverStop() {
    if (stopDelivered) return;
    stopDelivered = true;
    if (stopHandler) TApplication::Instance().Guard(stopHandler);
}

// Ctrl+C and closing the console come on a thread of the system's; they are
// looked at from the message loop a few times a second, also inside modal
// loops of the system's boxes.
void CALLBACK PollStopSignal(HWND, UINT, UINT_PTR, DWORD) {
    if (os::stopsignals::Take() != 0) DeliverStop();
}

// One message taken from the queue by any of the layer's loops.
void HandleOne(MSG& msg) {
    if (win::loop::Handle(msg)) idleDue = true;
}

}  // namespace

void TApplication::Initialize(int&, char**) {
    if (initialized) return;
    initialized = true;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    TStyleManager::RememberNativeLook();
}

void TApplication::InitializeDefault() {
    Initialize(programArgc_, nullptr);
}

bool TApplication::Initialized() const {
    return initialized;
}

void TApplication::Finish() {
    if (stopTimer) KillTimer(nullptr, stopTimer);
    stopTimer = 0;
    onStop_ = nullptr;
    stopHandler = nullptr;
    onIdle_ = nullptr;
    terminal::EndProgressLine();
    initialized = false;
}

void TApplication::SelectPlatform() {
    // No desktop (wine without a display): no windows, the terminal speaks.
    if (win::Headless()) terminalMode_ = true;
}

void TApplication::Run() {
    if (!mainForm_ || terminated_) return;
    mainForm_->Show();
    if (terminated_) return;
    inMainLoop_ = true;
    idleDue = true;
    while (!terminated_) {
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            HandleOne(msg);
            continue;
        }
        if (idleDue && onIdle_ && nestedLoops_ == 0) {
            idleDue = false;
            RunIdle();
            continue;
        }
        win::ControlAccess::RefreshDrops();
        WaitMessage();
    }
    inMainLoop_ = false;
    terminal::EndProgressLine();
}

void TApplication::Terminate() {
    terminated_ = true;
    win::forms::Wake();
}

void TApplication::ProcessMessages() {
    if (!Initialized()) return;
    BeginNestedLoop();
    ++handlersRunning;
    // A handler letting events run is busy: drops may be refused meanwhile.
    win::ControlAccess::RefreshDrops();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        HandleOne(msg);
    }
    // Without windows no timer may come between two calls: look here too.
    PollStopSignal(nullptr, 0, 0, 0);
    // A handler that let events run has changed what the window shows (without a
    // window too, where no repaint says so).
    idleDue = true;
    --handlersRunning;
    EndNestedLoop();
}

void TApplication::BeginNestedLoop() {
    ++nestedLoops_;
}

void TApplication::EndNestedLoop() {
    --nestedLoops_;
}

void TApplication::SetOnIdle(std::function<void()> onIdle) {
    onIdle_ = std::move(onIdle);
    if (onIdle_ && inMainLoop_) {
        idleDue = true;
        win::forms::Wake();
    }
}

void TApplication::SetOnStopSignal(std::function<void()> onStop) {
    onStop_ = onStop;
    stopHandler = std::move(onStop);
    if (stopTimer || !Initialized()) return;
    os::stopsignals::Install();
    stopTimer = SetTimer(nullptr, 0, 100, PollStopSignal);
}

void TApplication::RunIdle() {
    if (onIdle_) Guard(onIdle_);
}

void win::EndSession() {
    // The handler below this message (the job) sees the request at its next
    // look, right after the message returns: it runs on this thread.
    if (handlersRunning > 0) DeliverStop();
}

}  // namespace vcl
