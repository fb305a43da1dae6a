/*
 * Keeps a registry of live forms, keyed by address, each holding a serial, a queue of posted
 * TMessages, the control that last had the focus and a shown flag. Post appends to a form's queue
 * and sends one PostedMessage per entry, either to the form's window or, when it has none, as a
 * thread message carrying the serial. loop::Handle routes those thread messages back to
 * DeliverPosted(serial), and each delivery pops one message in posting order. Every function here
 * ignores a form that is not registered, so Register must come first. A modal form disables the
 * other windows with DisableOthers, runs RunModal until its condition holds, then passes the saved
 * list to Enable.
 */
#include "platform/vcl/windows/MessageLoop.h"

#include <deque>
#include <map>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

namespace vcl::win::forms {

namespace {

struct FormState {
    uint64_t serial = 0;  // names the form in thread messages, never reused
    std::deque<TMessage> posted;
    HWND focus = nullptr;  // the control that had the focus when the form went inactive
    bool showing = false;  // without a window
};

// A function-local static, so the map is built on first use.
std::map<const TForm*, FormState>& Forms() {
    static std::map<const TForm*, FormState> forms;
    return forms;
}

FormState* StateOf(const TForm* form) {
    const auto it = Forms().find(form);
    return it == Forms().end() ? nullptr : &it->second;
}

}  // namespace

void Register(TForm& form) {
    // Serials start at 1. Registering the same form again keeps its queue and focus but gives it a
    // new serial, so thread messages naming the old serial find nothing.
    static uint64_t lastSerial = 0;
    Forms()[&form].serial = ++lastSerial;
}

void Unregister(TForm& form) {
    Forms().erase(&form);
}

void SetShowing(TForm& form, bool showing) {
    if (FormState* state = StateOf(&form)) state->showing = showing;
}

bool IsShowing(const TForm& form) {
    const FormState* state = StateOf(&form);
    return state && state->showing;
}

void SpreadFont(TForm& form, HFONT font) {
    if (!form.Handle()) return;
    EnumChildWindows(
        form.Handle(),
        [](HWND child, LPARAM shared) -> BOOL {
            TControl* control = ControlAccess::Of(child);
            // Controls with their own font are skipped; child windows that map to no control
            // always get the font.
            if (control && ControlAccess::HasOwnFont(*control)) return TRUE;
            SendMessageW(child, WM_SETFONT, static_cast<WPARAM>(shared), TRUE);
            if (control) ControlAccess::FitLabel(*control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(font));
}

void FocusFirst(TForm& form) {
    HWND window = form.Handle();
    if (!window) return;
    const FormState* state = StateOf(&form);
    // The saved control is used only while it is still a child of the form; otherwise the first
    // tab stop is taken, found by starting the search from null.
    HWND focus = state && state->focus && IsChild(window, state->focus)
                     ? state->focus
                     : GetNextDlgTabItem(window, nullptr, FALSE);
    if (focus) SetFocus(focus);
}

bool Activation(TForm& form, WPARAM wParam) {
    FormState* state = StateOf(&form);
    if (!state || !form.Handle()) return false;
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(form.Handle(), focus)) state->focus = focus;
        return false;
    }
    // For WM_ACTIVATE a non-zero high word means the window is minimised, so the focus is not
    // moved.
    if (HIWORD(wParam)) return false;  // minimised
    FocusFirst(form);
    return true;
}

std::vector<HWND> DisableOthers(const TForm& form) {
    struct Search {
        HWND self;
        std::vector<HWND> found;
    } search{form.Handle(), {}};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (window != s.self && IsWindowVisible(window) && IsWindowEnabled(window))
                s.found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    // Windows are collected first and disabled only after the enumeration. Only those found
    // enabled are returned, so Enable never enables a window that was already disabled.
    for (HWND window : search.found)
        EnableWindow(window, FALSE);
    return search.found;
}

void Enable(const std::vector<HWND>& windows) {
    // IsWindow skips windows destroyed while the modal form was up.
    for (HWND window : windows)
        if (IsWindow(window)) EnableWindow(window, TRUE);
}

void RunModal(const std::function<bool()>& done) {
    while (!done() && !Application().Terminated()) {
        MSG msg;
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // GetMessageW returns 0 when it removes WM_QUIT, and msg.wParam then holds the exit code.
        if (got == 0) {
            // For the main loop, which ends on it.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        // -1 means GetMessageW failed; the loop stops rather than spinning.
        if (got < 0) return;
        loop::Handle(msg);
    }
}

void Wake() {
    PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

UINT PostedMessage() {
    static const UINT number = RegisterWindowMessageW(L"Packwright.PostedMessage");
    return number;
}

void Post(TForm& form, const TMessage& message) {
    FormState* state = StateOf(&form);
    if (!state) return;
    state->posted.push_back(message);
    // One notification per queued entry, so deliveries and entries stay equal in number.
    if (form.Handle())
        PostMessageW(form.Handle(), PostedMessage(), 0, 0);
    else
        PostThreadMessageW(GetCurrentThreadId(), PostedMessage(), 0,
                           static_cast<LPARAM>(state->serial));
}

void DeliverPosted(uint64_t serial) {
    for (auto& [form, state] : Forms()) {
        // This is a linear search; a serial that no registered form has delivers nothing.
        if (state.serial != serial) continue;
        DeliverPosted(*const_cast<TForm*>(form));
        return;
    }
}

void DeliverPosted(TForm& form) {
    FormState* state = StateOf(&form);
    if (!state || state->posted.empty()) return;
    // The message is copied and popped before Dispatch, so state is not touched afterwards even if
    // Dispatch posts again or unregisters the form.
    TMessage message = state->posted.front();
    state->posted.pop_front();
    ControlAccess::Dispatch(form, message);
}

}  // namespace vcl::win::forms

namespace vcl::win::loop {

bool Handle(MSG& msg) {
    if (msg.hwnd == nullptr) {
        // Thread messages: a form without a window gets its posted messages so.
        if (msg.message == forms::PostedMessage()) {
            // A form gone meanwhile is no longer registered: nothing is delivered.
            forms::DeliverPosted(static_cast<uint64_t>(msg.lParam));
            return true;
        }
        // The wake-up from Wake is not dispatched and does not count as an event.
        if (msg.message == WM_NULL) return false;
    }
    // Timers are dispatched directly and skip shortcuts and dialog-key handling.
    if (msg.message == WM_TIMER) {
        DispatchMessageW(&msg);
        return false;
    }
    if (TranslateShortcut(msg)) return true;
    if (ControlAccess::PreTranslate(msg)) return true;
    // Tab, the arrows between radio items and the letters of buttons, where the
    // window is a form; Enter and Escape without a button to take them go on
    // as they are (the dialog manager would send them as commands).
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    const bool enterOrEscape =
        msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE);
    if (top && !enterOrEscape && ControlAccess::FormOf(top) && IsDialogMessageW(top, &msg))
        return true;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

}  // namespace vcl::win::loop
