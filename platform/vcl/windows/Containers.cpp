// Panels, group boxes and radio groups on Windows. Panels are windows of the
// program's own class; a group box is the system's, subclassed like every
// control's window so that it passes its children's notifications on.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/windows/WindowClasses.h"

namespace vcl {

using win::Wide;

// A panel's window uses the program's own panel class; WS_CLIPCHILDREN keeps its painting off its
// children, and WS_EX_CONTROLPARENT lets dialog-style Tab navigation go on into the controls
// inside it.
TPanel::TPanel(TWinControl* parent)
    : TWinControl(win::MakeChild(parent, win::kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT),
                  parent) {}

TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(
          win::MakeChild(parent, WC_BUTTONW, BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT),
          parent) {}

void TGroupBox::SetCaption(const XString& caption) {
    // The caption is kept even before a window exists, so Caption() always returns the last value
    // set.
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
}
XString TGroupBox::Caption() const {
    return caption_;
}

// --- TRadioGroup ------------------------------------------------------------

TRadioGroup::TRadioGroup(TWinControl* parent)
    : TControl(
          win::MakeChild(parent, WC_BUTTONW, BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT),
          parent) {}

TRadioGroup::~TRadioGroup() = default;

void TRadioGroup::SetCaption(const XString& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
}
XString TRadioGroup::Caption() const {
    return caption_;
}

// Rebuilds every button from scratch, so the choice goes back to -1 even when the new items equal
// the old ones, and no OnClick fires. Buttons are made only when the group has a window. Their
// control IDs are i + 1, so none gets ID 0. They are plain BS_RADIOBUTTONs and do not check
// themselves; SetItemIndex sets the check marks. An item whose button cannot be made gets none,
// and the later buttons move up a place in buttons_.
void TRadioGroup::SetItems(const std::vector<XString>& items) {
    for (HWND button : buttons_)
        DestroyWindow(button);
    buttons_.clear();
    items_ = items;
    itemIndex_ = -1;
    if (!Handle()) return;
    // Each button gets the group box's own font, so the items match its caption.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Handle(), WM_GETFONT, 0, 0));
    for (size_t i = 0; i < items_.size(); ++i) {
        const DWORD style =
            WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        HWND button = CreateWindowExW(0, WC_BUTTONW, Wide(items_[i]), style, 0, 0, 0, 0, Handle(),
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
                                      GetModuleHandleW(nullptr), nullptr);
        if (!button) continue;
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        buttons_.push_back(button);
    }
    PlaceItems();
}

// Lays out the buttons only; the caption is drawn by the group box itself. For example, at 96 DPI
// in a client area 200 high with 4 buttons: the height is 200 - 18 - 6 = 176 and each band is 44.
// Each button is 20 high and sits at 18 + 44*i + 12, and its width is the client width minus 16.
void TRadioGroup::PlaceItems() {
    if (!Handle() || buttons_.empty()) return;
    RECT area;
    GetClientRect(Handle(), &area);
    // Below the caption, the items share the height, as the toolkit's column does.
    const int top = Scaled(18);
    const int left = Scaled(10);
    const int height = std::max<int>(0, area.bottom - top - Scaled(6));
    // buttons_ is known to be non-empty here, so this division cannot be by zero.
    const int each = height / static_cast<int>(buttons_.size());
    const int itemHeight = std::min(each, Scaled(20));
    for (size_t i = 0; i < buttons_.size(); ++i)
        SetWindowPos(buttons_[i], nullptr, left,
                     top + each * static_cast<int>(i) + (each - itemHeight) / 2,
                     std::max<int>(0, area.right - left - Scaled(6)), itemHeight,
                     SWP_NOZORDER | SWP_NOACTIVATE);
}

void TRadioGroup::Moved() {
    PlaceItems();
}

int TRadioGroup::ItemCount() const {
    return static_cast<int>(items_.size());
}
int TRadioGroup::ItemIndex() const {
    return itemIndex_;
}

void TRadioGroup::SetItemIndex(int index) {
    // Any index outside 0..ItemCount()-1 becomes -1, which clears every check mark.
    const int chosen = index >= 0 && index < ItemCount() ? index : -1;
    const bool changed = chosen != itemIndex_;
    itemIndex_ = chosen;
    for (size_t i = 0; i < buttons_.size(); ++i)
        SendMessageW(buttons_[i], BM_SETCHECK,
                     static_cast<int>(i) == chosen ? BST_CHECKED : BST_UNCHECKED, 0);
    // Checking an item fires OnClick, as choosing it does.
    if (changed && chosen >= 0 && OnClick) Application().Guard(OnClick);
}

HWND__* TRadioGroup::ItemHandle(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size())
               ? buttons_[static_cast<size_t>(index)]
               : nullptr;
}

// The buttons report clicks to this group box as WM_COMMAND, with the button's handle in lParam. A
// click from a window that is not one of these buttons is left unhandled, so it can be passed on.
bool TRadioGroup::Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t&) {
    if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return false;
    const auto it = std::find(buttons_.begin(), buttons_.end(), reinterpret_cast<HWND>(lParam));
    if (it == buttons_.end()) return false;
    SetItemIndex(static_cast<int>(it - buttons_.begin()));
    return true;
}

}  // namespace vcl
