/*
 * Gives each TForm a top-level Win32 window made by NewFormWindow; in headless mode Handle() is
 * null and win::forms keeps the shown state instead. The first form constructed becomes the
 * application's main form, and later forms are created owned by its window. Show places and
 * reveals the window. ShowModal disables the other windows and runs a nested loop until
 * SetModalResult or HandleClose ends it, then re-enables them before hiding. Message handles
 * closing, menu commands, the minimum size, DPI changes, session end and posted messages, and
 * returns false to leave a message to default processing.
 */
#include "platform/vcl/Form.h"

#include <windows.h>

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/windows/MessageLoop.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

// The system's macro of the same name.
#undef PostMessage

namespace vcl {

using win::Wide;

namespace {

// Windows are created Sizeable; ApplyClientSize later rewrites the style from the form's own
// border style through this function.
DWORD StyleFor(TBorderStyle border) {
    // A window of fixed size has nothing to maximise.
    return border == TBorderStyle::Single
               ? WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN
               : WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

// Returns null in headless mode so the form works without a window, and throws with the system
// error code when creation fails.
HWND NewFormWindow() {
    Application().InitializeDefault();
    if (win::Headless()) return nullptr;
    win::RegisterClasses();
    // Forms after the main form are its dialogs: above it, on its taskbar button.
    const TForm* mainForm = Application().MainForm();
    HWND owner = mainForm ? mainForm->Handle() : nullptr;
    // Without an owner, WS_EX_APPWINDOW gives the window its own taskbar button;
    // WS_EX_CONTROLPARENT lets dialog keys move through the child controls.
    HWND window =
        CreateWindowExW(WS_EX_CONTROLPARENT | (owner ? 0 : WS_EX_APPWINDOW), win::kFormClass, L"",
                        StyleFor(TBorderStyle::Sizeable), CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, win::Instance(), nullptr);
    if (!window)
        throw Exception(XString::Formatted(u"The window cannot be made (error %u)",
                                           static_cast<unsigned>(GetLastError())));
    // The big and small icons are sized from the system's icon metrics.
    const auto icon = [](int metric) {
        return reinterpret_cast<LPARAM>(win::ProgramIcon(GetSystemMetrics(metric)));
    };
    SendMessageW(window, WM_SETICON, ICON_BIG, icon(SM_CXICON));
    SendMessageW(window, WM_SETICON, ICON_SMALL, icon(SM_CXSMICON));
    // At this point the look reaches only the bare window; Show applies it again once the controls
    // exist.
    win::ApplyLook(window);
    return window;
}

// The window rectangle around a client area of width x height.
SIZE FrameAround(HWND window, int width, int height) {
    // AdjustWindowRectEx grows the client box by the frame and caption of the current style, and
    // by the menu bar if one is attached.
    RECT box{0, 0, width, height};
    AdjustWindowRectEx(&box, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                       GetMenu(window) != nullptr,
                       static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
    return SIZE{box.right - box.left, box.bottom - box.top};
}

}  // namespace

// The window exists before the base class takes it, and the form registers before it can become
// the main form.
TForm::TForm() : TWinControl(NewFormWindow(), nullptr) {
    win::forms::Register(*this);
    if (!Application().MainForm()) Application().SetMainForm(this);
}

TForm::~TForm() {
    if (Application().MainForm() == this) Application().SetMainForm(nullptr);
    win::forms::Unregister(*this);
    // The handle is read before Detach unlinks it from the control, and the window is destroyed
    // only if it still exists; the form's font goes last.
    HWND window = Handle();
    win::ControlAccess::Detach(*this);
    if (window && IsWindow(window)) DestroyWindow(window);
    if (font_) DeleteObject(font_);
}

void TForm::SetCaption(const XString& caption) {
    caption_ = caption;
    // The caption is stored even without a window, so Caption never reads the window text.
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
}
XString TForm::Caption() const {
    return caption_;
}

void TForm::ClientSize(int& width, int& height) const {
    if (!Handle()) {
        DesignSize(width, height);
        return;
    }
    RECT area;
    GetClientRect(Handle(), &area);
    // The client rectangle always starts at 0,0, so right and bottom are the width and height.
    width = area.right;
    height = area.bottom;
}

void TForm::ApplyClientSize() {
    if (!Handle()) {
        win::ControlAccess::Resized(*this);
        return;
    }
    // The style is rebuilt from the border style with only WS_VISIBLE kept, so a shown form stays
    // shown; SWP_FRAMECHANGED makes the system use the new frame before the designed client size
    // is applied.
    SetWindowLongPtrW(Handle(), GWL_STYLE,
                      static_cast<LONG_PTR>(StyleFor(borderStyle_) |
                                            (GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE)));
    int width = 0;
    int height = 0;
    DesignSize(width, height);
    const SIZE frame = FrameAround(Handle(), width, height);
    SetWindowPos(Handle(), nullptr, 0, 0, frame.cx, frame.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TForm::DesignSize(int& width, int& height) const {
    const int dpi = win::ControlAccess::DpiOf(*this);
    width = win::ScaledTo(designWidth_, dpi);
    height = win::ScaledTo(designHeight_, dpi);
}

void TForm::SetFont(const XString& family, int points) {
    HFONT old = font_;
    // The new font is made and spread to the controls before the old one is deleted, so no control
    // is left holding a deleted font.
    font_ = win::MakeFont(family, points, win::ControlAccess::DpiOf(*this));
    win::forms::SpreadFont(*this, font_);
    if (old) DeleteObject(old);
}

void TForm::PlaceOnScreen() {
    if (!Handle()) return;
    RECT frame;
    GetWindowRect(Handle(), &frame);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    TForm* mainForm = Application().MainForm();
    RECT area{0, 0, 0, 0};
    // MainFormCenter falls back to the work area when there is no main form, when this form is the
    // main form, or when the main form is hidden.
    if (position_ == TPosition::MainFormCenter && mainForm && mainForm != this &&
        mainForm->Showing()) {
        GetWindowRect(mainForm->Handle(), &area);
    } else if (position_ != TPosition::Designed) {
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    }
    // An area left empty, as for Designed, keeps the window where it is.
    if (area.right <= area.left) return;
    // For example, a work area from 0 to 1920 and a width of 800 give left = 960 - 400 = 560.
    int left = (area.left + area.right) / 2 - width / 2;
    int top = (area.top + area.bottom) / 2 - height / 2;
    // Centred over the main form, but whole on its screen.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromRect(&area, MONITOR_DEFAULTTONEAREST), &monitor)) {
        const RECT& work = monitor.rcWork;
        // Clamped to the nearest monitor's work area: left lies between work.left and work.right -
        // width, and top likewise.
        left = std::max<int>(work.left, std::min<int>(left, work.right - width));
        top = std::max<int>(work.top, std::min<int>(top, work.bottom - height));
    }
    SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::Show() {
    // The flag is cleared so that a form closed earlier does not end its next modal loop at once.
    closed_ = false;
    if (!Handle()) {
        win::forms::SetShowing(*this, true);
        return;
    }
    // Only the first Show places the form, so a form the user moved keeps its place;
    // MainFormCenter recentres it on every show.
    if (!placed_ || position_ == TPosition::MainFormCenter) PlaceOnScreen();
    placed_ = true;
    // Its controls came after the window: they take the look now.
    win::ApplyLook(Handle());
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    win::forms::FocusFirst(*this);
}

void TForm::Hide() {
    if (Handle())
        ShowWindow(Handle(), SW_HIDE);
    else
        win::forms::SetShowing(*this, false);
}

bool TForm::Showing() const {
    // Without a window, the shown state recorded by win::forms stands in for visibility.
    return Handle() ? IsWindowVisible(Handle()) != FALSE : win::forms::IsShowing(*this);
}

void TForm::Close() {
    // Goes through the same OnClose handling as WM_CLOSE.
    if (HandleClose()) Hide();
}

TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    // modalLoops_ counts the nested modal loops so HandleClose knows it must end one; the loop
    // stops once a result is set or the form is closed.
    const std::vector<HWND> disabled = win::forms::DisableOthers(*this);
    Show();
    ++modalLoops_;
    Application().BeginNestedLoop();
    win::forms::RunModal([this] { return modalResult_ != mrNone || closed_; });
    Application().EndNestedLoop();
    --modalLoops_;
    // A loop that ended without a result reports mrCancel.
    if (modalResult_ == mrNone) modalResult_ = mrCancel;
    // The others come back before this one goes, so that the focus returns to them.
    win::forms::Enable(disabled);
    Hide();
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // Wake lets the modal loop check its condition again; mrNone does not wake it.
    if (result != mrNone) win::forms::Wake();
}

bool TForm::HandleClose() {
    const bool isMain = Application().MainForm() == this;
    // The main form is freed by default and the others are hidden; OnClose may change the action,
    // and None cancels the close so the caller leaves the form shown.
    TCloseAction action = isMain ? TCloseAction::Free : TCloseAction::Hide;
    if (OnClose) Application().Guard([&] { OnClose(action); });
    if (action == TCloseAction::None) return false;
    if (modalLoops_ > 0) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        closed_ = true;
    }
    // Closing the main form ends the application.
    if (isMain) Application().Terminate();
    return true;
}

bool TForm::Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) {
    // The message id that win::forms uses for PostMessage makes it deliver the form's queued
    // messages.
    if (msg == win::forms::PostedMessage()) {
        win::forms::DeliverPosted(*this);
        result = 0;
        return true;
    }
    switch (msg) {
        case WM_CLOSE:
            if (HandleClose()) Hide();
            result = 0;
            return true;
        case WM_COMMAND:
            // Menus and accelerators; the controls' notifications carry their window.
            if (lParam != 0) return false;
            result = 0;
            // The result of the dispatch decides whether default processing still runs.
            return win::DispatchMenuCommand(Handle(), LOWORD(wParam));
        case WM_GETMINMAXINFO: {
            // Only sizeable forms with a designed width get a minimum size: the frame around the
            // designed client size at the current DPI.
            if (borderStyle_ != TBorderStyle::Sizeable || designWidth_ <= 0) return false;
            // The designed size is the smallest that shows everything.
            int width = 0;
            int height = 0;
            DesignSize(width, height);
            const SIZE frame = FrameAround(Handle(), width, height);
            auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
            limits->ptMinTrackSize.x = frame.cx;
            limits->ptMinTrackSize.y = frame.cy;
            result = 0;
            return true;
        }
        case WM_DPICHANGED: {
            // Moved to a screen of another scale: everything grows or shrinks
            // by the ratio, in the frame the system suggests.
            win::ControlAccess::Rescale(*this, LOWORD(wParam));
            const auto* frame = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(Handle(), nullptr, frame->left, frame->top, frame->right - frame->left,
                         frame->bottom - frame->top, SWP_NOZORDER | SWP_NOACTIVATE);
            result = 0;
            return true;
        }
        case WM_ENDSESSION:
            // A nonzero wParam means that the session really ends.
            if (wParam) win::EndSession();
            result = 0;
            return true;
        case WM_ACTIVATE:
            if (!win::forms::Activation(*this, wParam)) return false;
            result = 0;
            return true;
        default:
            return false;
    }
}

// The message is queued by win::forms and later delivered through Message on its posted message
// id.
void TForm::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    win::forms::Post(*this, message);
}

}  // namespace vcl

namespace vcl::win {

HWND FormHandle(const TForm* form) {
    return form ? form->Handle() : nullptr;
}

// Without a window there is nothing to attach; the client size is kept because the bar takes
// height from the client area.
void AttachMenuBar(TForm& form, HMENU bar) {
    if (!form.Handle()) return;
    SetMenu(form.Handle(), bar);
    ControlAccess::KeepClientSize(form);
}

}  // namespace vcl::win
