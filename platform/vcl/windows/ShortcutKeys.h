// Key combinations as menus write them: modifiers and one key joined by
// '+', in any case ("Ctrl+O", "Shift+Ctrl+F3", "Del").
#pragma once

#include <cstdint>

#include "foundation/XString.h"

namespace vcl::win {

struct ShortcutKey {
    uint16_t key = 0;  // virtual key code; 0 when the text names no key
    bool ctrl = false;
    bool shift = false;
    bool alt = false;

    bool Valid() const { return key != 0; }
    bool operator==(const ShortcutKey&) const = default;
};

// Modifiers: Ctrl (Control), Shift, Alt. Keys: A-Z, 0-9, F1-F24, Del
// (Delete), Ins (Insert), Esc (Escape), Enter (Return), Space, Tab,
// Backspace (BkSp), Home, End, PgUp (PageUp), PgDn (PageDown), Up, Down,
// Left, Right. Anything else, or not exactly one key, gives an invalid key.
ShortcutKey ParseShortcut(const XString& text);

}  // namespace vcl::win
