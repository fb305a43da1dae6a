/*
 * Measures and draws menu items in the current look's colours, and draws item pictures centred in
 * the space the system gives them. MeasureMenuItem and DrawMenuItem share the layout constants, so
 * the picture column, caption and shortcut are drawn where the measured width left room for them.
 * Both use one menu font that is created once and never deleted.
 */
#include "platform/vcl/windows/MenuPainting.h"

#include "platform/vcl/windows/WindowClasses.h"

#include <algorithm>

namespace vcl::win {

namespace {

// The picture column and the gaps are added in MeasureMenuItem and subtracted again in
// DrawMenuItem.
constexpr int kPictureColumn = 28;  // the picture's column at the left of a menu
constexpr int kGap = 24;            // between caption and shortcut, and after it
constexpr int kBarPadding = 8;
constexpr int kRowHeight = 22;

// The system's menu font, made once.
HFONT MenuFont() {
    // The static is initialised once, on first use; the font lasts for the life of the process.
    static HFONT font = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
        return CreateFontIndirectW(&metrics.lfMenuFont);
    }();
    return font;
}

SIZE TextSize(HDC dc, const XString& text) {
    RECT rect{};
    // DT_CALCRECT only measures the text into rect and draws nothing.
    DrawTextW(dc, Wide(text), -1, &rect, DT_SINGLELINE | DT_CALCRECT);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

COLORREF Mix(COLORREF a, COLORREF b) {
    // Each channel is averaged; white and black give 127 per channel. This dims disabled text
    // towards the background.
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}

}  // namespace

SIZE MeasureMenuItem(const MenuItemFace& face) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, MenuFont());
    const SIZE caption = TextSize(dc, face.caption);
    const SIZE shortCut = face.shortCut.empty() ? SIZE{0, 0} : TextSize(dc, face.shortCut);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // A bar item is its caption plus 8 pixels each side, at the system menu bar height.
    if (face.onBar) return {caption.cx + 2 * kBarPadding, GetSystemMetrics(SM_CYMENU)};
    // For example, a caption 60 wide and a shortcut 40 wide give 28 + 60 + 24 + 40 + 24 = 176, and
    // the height is at least 22.
    return {kPictureColumn + caption.cx + kGap + shortCut.cx + kGap,
            std::max<LONG>(kRowHeight, caption.cy + 8)};
}

void DrawMenuItem(const DRAWITEMSTRUCT& draw, const MenuItemFace& face) {
    const Look& look = CurrentLook();
    // Hot-tracked bar items count as selected.
    const bool selected = draw.itemState & (ODS_SELECTED | ODS_HOTLIGHT);
    const bool disabled = draw.itemState & (ODS_DISABLED | ODS_GRAYED);
    const COLORREF background = face.onBar ? look.window : look.field;
    RECT rect = draw.rcItem;
    // Items are drawn by the program only in a dark look.
    HBRUSH brush = CreateSolidBrush(selected ? RGB(0x45, 0x45, 0x45) : background);
    FillRect(draw.hDC, &rect, brush);
    DeleteObject(brush);

    HGDIOBJ old = SelectObject(draw.hDC, MenuFont());
    SetBkMode(draw.hDC, TRANSPARENT);
    SetTextColor(draw.hDC, disabled ? Mix(look.text, background) : look.text);
    // DT_HIDEPREFIX hides the key underline while keyboard cues are off.
    const UINT prefix = (draw.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    if (face.onBar) {
        DrawTextW(draw.hDC, Wide(face.caption), -1, &rect,
                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | prefix);
    } else {
        if (face.picture) {
            // A copy of draw narrowed to the picture column, so the picture centres within it.
            DRAWITEMSTRUCT column = draw;
            column.rcItem.right = rect.left + kPictureColumn;
            DrawMenuPicture(column, face.picture);
        }
        RECT text = rect;
        text.left += kPictureColumn;
        // Caption and shortcut share one rectangle: the caption left-aligned, the shortcut
        // right-aligned kGap from the edge, with DT_NOPREFIX so an "&" in it stays literal.
        text.right -= kGap;
        DrawTextW(draw.hDC, Wide(face.caption), -1, &text, DT_SINGLELINE | DT_VCENTER | prefix);
        if (!face.shortCut.empty())
            DrawTextW(draw.hDC, Wide(face.shortCut), -1, &text,
                      DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    }
    // The previous font goes back into the device context.
    SelectObject(draw.hDC, old);
}

void DrawMenuPicture(const DRAWITEMSTRUCT& draw, HICON picture) {
    const int size = GetSystemMetrics(SM_CXSMICON);
    const RECT& box = draw.rcItem;
    // For example, a box 28 wide and an icon of 16 leave 6 pixels on each side.
    const int x = box.left + (box.right - box.left - size) / 2;
    const int y = box.top + (box.bottom - box.top - size) / 2;
    // Disabled items get the icon drawn greyed by DrawStateW.
    if (draw.itemState & (ODS_DISABLED | ODS_GRAYED))
        DrawStateW(draw.hDC, nullptr, nullptr, reinterpret_cast<LPARAM>(picture), 0, x, y, size,
                   size, DST_ICON | DSS_DISABLED);
    else
        DrawIconEx(draw.hDC, x, y, picture, size, size, 0, nullptr, DI_NORMAL);
}

HBRUSH MenuBackground(bool onBar) {
    // Null in the light look; the dark look gives bar and dropdown menus their own brushes.
    return CurrentLook().dark ? (onBar ? WindowBrush() : FieldBrush()) : nullptr;
}

}  // namespace vcl::win
