// Small value types shared by the VCL-like layer: modal results, message box
// flags and answers, virtual key codes, shift states, window messages.
// The numbers are those the windows' code was written against.
#pragma once

#include <cstdint>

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
