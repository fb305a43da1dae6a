// Small value types shared by the VCL-like layer: modal results, message box
// flags and answers, virtual key codes, shift states, window messages.
// The numbers are those the windows' code was written against.
#pragma once

#include <cstdint>

// The system's headers on Windows name the same numbers as macros: kept out of
// the way here, and back after.
#pragma push_macro("MB_OK")
#undef MB_OK
#pragma push_macro("MB_YESNO")
#undef MB_YESNO
#pragma push_macro("MB_ICONERROR")
#undef MB_ICONERROR
#pragma push_macro("MB_ICONQUESTION")
#undef MB_ICONQUESTION
#pragma push_macro("MB_ICONWARNING")
#undef MB_ICONWARNING
#pragma push_macro("MB_ICONEXCLAMATION")
#undef MB_ICONEXCLAMATION
#pragma push_macro("MB_ICONINFORMATION")
#undef MB_ICONINFORMATION
#pragma push_macro("MB_BUTTONMASK")
#undef MB_BUTTONMASK
#pragma push_macro("MB_ICONMASK")
#undef MB_ICONMASK
#pragma push_macro("IDOK")
#undef IDOK
#pragma push_macro("IDCANCEL")
#undef IDCANCEL
#pragma push_macro("IDYES")
#undef IDYES
#pragma push_macro("IDNO")
#undef IDNO
#pragma push_macro("VK_RETURN")
#undef VK_RETURN
#pragma push_macro("VK_ESCAPE")
#undef VK_ESCAPE
#pragma push_macro("VK_UP")
#undef VK_UP
#pragma push_macro("VK_DOWN")
#undef VK_DOWN
#pragma push_macro("VK_DELETE")
#undef VK_DELETE
#pragma push_macro("VK_F2")
#undef VK_F2
#pragma push_macro("WM_USER")
#undef WM_USER

namespace vcl {

using TModalResult = int;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

// Message box buttons and icons (combined with |) and the answers.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONERROR = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_BUTTONMASK = 0x0F;
inline constexpr unsigned MB_ICONMASK = 0xF0;
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Virtual key codes handed to key handlers.
inline constexpr uint16_t VK_RETURN = 0x0D;
inline constexpr uint16_t VK_ESCAPE = 0x1B;
inline constexpr uint16_t VK_UP = 0x26;
inline constexpr uint16_t VK_DOWN = 0x28;
inline constexpr uint16_t VK_DELETE = 0x2E;
inline constexpr uint16_t VK_F2 = 0x71;

struct TShiftState {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};

// Where a control sits inside its parent when the parent changes size.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

// Which edges of its parent a control keeps its distance to when the parent
// changes size: both of a pair stretch it, one moves it along, none keeps
// it centred where it was.
struct TAnchors {
    bool left = true;
    bool top = true;
    bool right = false;
    bool bottom = false;
};

// What closing a form does.
enum class TCloseAction { None, Hide, Free };

// A window message as a form's window procedure sees it.
struct TMessage {
    uint32_t Msg = 0;
    uintptr_t WParam = 0;
    intptr_t LParam = 0;
    intptr_t Result = 0;
};

// The first message number free for the program's own messages.
inline constexpr uint32_t WM_USER = 0x0400;

}  // namespace vcl

#pragma pop_macro("MB_OK")
#pragma pop_macro("MB_YESNO")
#pragma pop_macro("MB_ICONERROR")
#pragma pop_macro("MB_ICONQUESTION")
#pragma pop_macro("MB_ICONWARNING")
#pragma pop_macro("MB_ICONEXCLAMATION")
#pragma pop_macro("MB_ICONINFORMATION")
#pragma pop_macro("MB_BUTTONMASK")
#pragma pop_macro("MB_ICONMASK")
#pragma pop_macro("IDOK")
#pragma pop_macro("IDCANCEL")
#pragma pop_macro("IDYES")
#pragma pop_macro("IDNO")
#pragma pop_macro("VK_RETURN")
#pragma pop_macro("VK_ESCAPE")
#pragma pop_macro("VK_UP")
#pragma pop_macro("VK_DOWN")
#pragma pop_macro("VK_DELETE")
#pragma pop_macro("VK_F2")
#pragma pop_macro("WM_USER")
