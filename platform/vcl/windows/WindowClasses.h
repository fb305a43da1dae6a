// What the Win32 forms and controls share: texts between XString and the
// system's UTF-16, the window classes, making a control's window, fonts,
// tooltips, and the access the window procedures need to the controls.
// Internal to platform/vcl on Windows. Main (user-interface) thread only.
#pragma once

#include <windows.h>

#include <cstdint>

#include "foundation/XString.h"
#include "platform/vcl/Controls.h"

namespace vcl {
class TForm;
class TButton;
class TLabel;
}  // namespace vcl

namespace vcl::win {

// XString and wchar_t are both UTF-16 here.
inline const wchar_t* Wide(const XString& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}
XString FromWide(const wchar_t* text, size_t length);
XString WindowText(HWND window);
// A caption as shown: "&" marks the next letter as the Alt key, "&&" is one "&".
XString VisibleCaption(const XString& caption);
// The letter a caption marks with "&", lower case; 0 when none.
char16_t MnemonicOf(const XString& caption);

// Registers the window classes and loads the common controls, once.
void RegisterClasses();
// The class of the forms' windows and of panels.
extern const wchar_t kFormClass[];
extern const wchar_t kPanelClass[];

// A child window of the parent's window for a control; null when the parent
// has none (no desktop). Child windows carry the font of their form.
HWND MakeChild(TWinControl* parent, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0);

// Dots per inch of the screen the program started on.
int SystemDpi();
// Dots per inch of the screen the control's form is on (forms move between screens).
int DpiOf(const TControl* control);
// Pixels at 96 DPI to pixels at `dpi`.
int ScaledTo(int pixels, int dpi);
// The face where the system has it, else a close one, at `points` for `dpi` (0: this screen).
HFONT MakeFont(const XString& face, int points, int dpi = 0);
// The font at `to` DPI that `font` is at `from`; the caller owns it.
HFONT RescaledFont(HFONT font, int to, int from);
// The font a new child of `parent` gets: its form's, else the system's message font.
HFONT InheritedFont(const TWinControl* parent);
// The pixel size of `text` in the window's font.
SIZE TextExtent(HWND window, const XString& text);

// Shows `text` as the window's tooltip (an empty text removes it).
void SetToolTip(HWND window, const XString& text);

// Status texts and progress also go to the terminal: in terminal mode, or
// when the program was started from a console.
bool EchoToTerminal();

// The access the window procedures and the message loop have to the controls.
struct ControlAccess {
    // Ties the window to its control (the reverse of Handle()).
    static void Attach(HWND window, TControl& control);
    static void Detach(TControl& control);
    static TControl* Of(HWND window);
    // The form the window sits in.
    static TForm* FormOf(HWND window);

    // The message loop's part before dispatching a message: the keys of the
    // controls (the list's OnKeyDown, Enter on a button, Enter and Escape for
    // the default and cancel buttons, Alt with a label's letter). True when
    // the message was consumed.
    static bool PreTranslate(MSG& msg);

    static HFONT FontOf(const TForm& form);
    static void Dispatch(TForm& form, TMessage& message);
    // Sizes the form's window to its designed client area again (after a menu bar came).
    static void KeepClientSize(TForm& form);
    // A button with a font of its own size.
    static bool HasOwnFont(const TControl& control);
    static void FitLabel(TControl& control);
    static void Resized(TWinControl& control);
    // Drops of files: the controls that take them accept them only while their
    // `accepting` says so, so that the pointer tells before the drop.
    static void WatchDrops(TControl& control, bool watch);
    static void RefreshDrops();
    static void SetBoundsNow(TControl& control, int left, int top, int width, int height);
    static int DpiOf(const TForm& form);
    // The form moved to a screen of `dpi`: its controls' bounds, the bounds
    // their anchors keep to, paddings and fonts grow or shrink by the ratio.
    // The form's window is sized by the caller.
    static void Rescale(TForm& form, int dpi);

    // The procedure every control's window is subclassed with.
    static LRESULT CALLBACK Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR control);
};

}  // namespace vcl::win
