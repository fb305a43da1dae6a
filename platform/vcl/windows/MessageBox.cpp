// Message boxes on Windows. (A first cut: the system's box, no check box.)
#include "platform/vcl/MessageBox.h"

#include <windows.h>

#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Terminal.h"
#include "platform/vcl/windows/Win32Internal.h"

// The system's macro of the same name.
#undef MessageBox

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
    const bool question = (flags & MB_BUTTONMASK) == MB_YESNO;
    checked = false;
    if (installedHook)
        return installedHook(MessageBoxRequest{text, caption, flags, checkText,
                                               checkText.empty() ? nullptr : &checked});
    if (Application().TerminalMode() || !Application().Initialized())
        return terminal::Ask(text, caption, question);
    if (!owner) owner = Application().MainForm();
    HWND parent = owner && owner->Showing() ? win::FormHandle(owner) : nullptr;
    Application().BeginNestedLoop();
    const int answer = ::MessageBoxW(parent, reinterpret_cast<const wchar_t*>(text.c_str()),
                                     reinterpret_cast<const wchar_t*>(caption.c_str()), flags);
    Application().EndNestedLoop();
    if (!question) return IDOK;
    return answer == IDYES ? IDYES : IDNO;
}

}  // namespace vcl
