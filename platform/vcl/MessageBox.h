// Message boxes. In a window the toolkit's modal box; in terminal mode the
// text on standard error, with a question asked on standard input when that
// is a terminal and answered No otherwise. A hook installed by tests answers
// in place of both.
#pragma once

#include <functional>

#include "foundation/XString.h"
#include "platform/vcl/VclTypes.h"

namespace vcl {

class TForm;

struct MessageBoxRequest {
    XString text;
    XString caption;
    unsigned flags = MB_OK;
    // A check box below the text, when checkText is not empty; it starts
    // unchecked and *checked is how the user left it.
    XString checkText;
    bool* checked = nullptr;
};

using MessageBoxHook = std::function<int(const MessageBoxRequest&)>;

// Installs (or with an empty function removes) the hook; returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The name is a macro of the system's headers on Windows.
#pragma push_macro("MessageBox")
#undef MessageBox

// Shows the box modally over owner (or the main form when owner is null)
// and returns IDOK, IDYES or IDNO.
int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags);
// The same with a check box below the text (terminal mode leaves it unchecked).
int MessageBox(TForm* owner, const XString& text, const XString& caption, unsigned flags,
               const XString& checkText, bool& checked);

#pragma pop_macro("MessageBox")

}  // namespace vcl
