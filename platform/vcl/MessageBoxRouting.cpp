// Where a message box goes: to the tests' hook, to the terminal, or to the
// toolkit's modal box. Shared by every toolkit.
#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/MessageBox.h"
#include "platform/vcl/NativeUi.h"
#include "platform/vcl/Terminal.h"

namespace vcl {

namespace {

MessageBoxHook installedHook;

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(installedHook, std::move(hook));
}

int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags) {
    bool unused = false;
    return MessageBox(owner, text, caption, flags, XString(), unused);
}

int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags,
               const XString& checkText, bool& checked) {
    checked = false;
    const MessageBoxRequest request{text, caption, flags, checkText,
                                    checkText.empty() ? nullptr : &checked};
    if (installedHook) return installedHook(request);
    if (Application().TerminalMode() || !Application().Initialized())
        return terminal::Ask(text, caption, (flags & MB_BUTTONMASK) == MB_YESNO);
    return native::ShowMessageBox(owner, request);
}

}  // namespace vcl
