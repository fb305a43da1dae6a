// What the portable parts of the message boxes, file dialogs and styles ask
// of the toolkit they run on (the Qt widgets or the Win32 backend). The tests'
// hooks and the terminal mode are handled before any of these is called.
// Internal to platform/vcl. Main thread only.
#pragma once

#include <vector>

#include "foundation/XString.h"

namespace vcl {

class TForm;
class TOpenDialog;
struct MessageBoxRequest;

namespace native {

// Shows the box modally over owner (the main form when null) and returns
// IDOK, IDYES or IDNO; sets *request.checked when the request has a check box.
int ShowMessageBox(TForm* owner, const MessageBoxRequest& request);

// Shows the dialog as configured; on confirmation the chosen files, in the
// dialog's order, and the 1-based filter the user ended with.
bool RunFileDialog(const TOpenDialog& dialog, std::vector<XString>& files, int& filterIndex);

// Whether looks can be switched yet (the toolkit is up).
bool CanSwitchStyle();
// Makes the named look (one of TStyleManager::StyleNames) the one in use;
// false when the toolkit cannot provide it.
bool SwitchStyle(const XString& name);

}  // namespace native
}  // namespace vcl
