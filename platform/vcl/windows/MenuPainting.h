// Menu items drawn by the program. Win32 draws menus only in the system's
// colours, so in a dark look the items are owner-drawn in the look's colours:
// the caption with its "&" key, the picture, and the shortcut at the right.
// In the other looks the system draws the items and the program only their
// pictures, blended into whatever is behind them.
#pragma once

#include "foundation/XString.h"
#include "platform/vcl/windows/Win32Internal.h"

namespace vcl::win {

struct MenuItemFace {
    const XString& caption;  // with its "&" marks
    const XString& shortCut;
    HICON picture;  // may be null
    bool onBar;
};

// The size the item needs.
SIZE MeasureMenuItem(const MenuItemFace& face);
void DrawMenuItem(const DRAWITEMSTRUCT& draw, const MenuItemFace& face);
// Only the picture, in the place the system keeps for it (HBMMENU_CALLBACK).
void DrawMenuPicture(const DRAWITEMSTRUCT& draw, HICON picture);
// The background of a menu bar or of a menu that opens from it.
HBRUSH MenuBackground(bool onBar);

}  // namespace vcl::win
