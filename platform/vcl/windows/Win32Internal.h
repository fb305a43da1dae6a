// What the pieces of the Win32 window backend ask of each other: the forms and
// the message loop (Application.cpp, Form.cpp, Controls.cpp) on one side, the
// menus, looks, pictures, message boxes and file dialogs on the other.
// Internal to platform/vcl on Windows. Main (user-interface) thread only.
#pragma once

#include <windows.h>

#include "platform/vcl/Pictures.h"

namespace vcl {
class TForm;
}

namespace vcl::win {

// --- Forms and the message loop (Form.cpp, Application.cpp) -----------------

// The module the window classes are registered with.
HINSTANCE Instance();
// The form's top-level window; null for a null form or before it exists.
HWND FormHandle(const TForm* form);
// Puts a menu bar on the form's window, keeping the client area's size.
void AttachMenuBar(TForm& form, HMENU bar);
// True when no window can be made here (no desktop, e.g. wine without a display).
bool Headless();
// The session ends (log-off, shut-down), and the process may go any time
// after: a handler that lets events run (a job) gets the stop request of
// Ctrl+C; at rest nothing happens.
void EndSession();

// --- Menus (Menus.cpp) -------------------------------------------------------

// Called by the message loop for each message before TranslateMessage: runs the
// command whose shortcut the key is, in the form the message is for; true when
// the message was consumed.
bool TranslateShortcut(MSG& msg);
// Called by a form's window procedure for WM_COMMAND from a menu or an
// accelerator (lParam 0): runs the command with that id; true when it had one.
bool DispatchMenuCommand(HWND form, WORD id);
// Called by the looks after a switch: menus draw themselves in the new look
// (owner-drawn in a dark one, where the system's menus stay light).
void RestyleMenus();

// --- Looks (StyleManager.cpp) -----------------------------------------------

// The colours the controls paint with in the look in use.
struct Look {
    bool dark = false;
    COLORREF window = RGB(240, 240, 240);  // form and panel background
    COLORREF text = RGB(0, 0, 0);
    COLORREF field = RGB(255, 255, 255);  // edit fields and the list view
    COLORREF fieldText = RGB(0, 0, 0);
    COLORREF accent = RGB(0, 120, 215);  // the default button, the bar
    // The list's selected row, with and without the focus; drawn by the
    // list itself in the dark look only (the system's would be unreadable).
    COLORREF selection = RGB(0, 120, 215);
    COLORREF selectionIdle = RGB(204, 204, 204);
    COLORREF selectionText = RGB(255, 255, 255);
};
const Look& CurrentLook();
// Brushes of the look's window and field colours; owned by the looks, valid
// until the next switch of look.
HBRUSH WindowBrush();
HBRUSH FieldBrush();
// Gives a new top-level window and its controls the look in use (title bar,
// control themes); called by Form.cpp once a form's window exists.
void ApplyLook(HWND topLevel);

// --- Pictures (PictureIcons.cpp) --------------------------------------------

// The picture as an icon of size x size pixels; owned by a cache that lives
// as long as the process. Null for TStockPicture::None.
HICON PictureIcon(TStockPicture picture, int size);
// The program's icon (the resource "IDI_APP" when linked in, else drawn).
HICON ProgramIcon(int size);

}  // namespace vcl::win
