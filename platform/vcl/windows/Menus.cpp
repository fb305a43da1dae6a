// The main menu on a Win32 menu bar. Commands get ids of their own; the
// form's window procedure hands WM_COMMAND to DispatchMenuCommand, and the
// message loop offers every key to TranslateShortcut, which runs the command
// whose shortcut it is in the form the key went to.
#include "platform/vcl/Menus.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/windows/MenuPainting.h"
#include "platform/vcl/windows/ShortcutKeys.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>

namespace vcl {

namespace {

std::vector<TMainMenu*> liveMenus;
uint16_t nextCommand = 0x4000;

uint16_t NewCommand() {
    if (nextCommand == 0xFFFF) nextCommand = 0x4000;
    return nextCommand++;
}

// The window procedures the forms had before their owner-drawn menus needed one.
std::map<HWND, WNDPROC> formProcedures;

void SetMenuBackground(HMENU menu, bool onBar) {
    MENUINFO info{};
    info.cbSize = sizeof info;
    info.fMask = MIM_BACKGROUND;
    info.hbrBack = win::MenuBackground(onBar);
    SetMenuInfo(menu, &info);
}

LRESULT CALLBACK OwnerDrawnMenus(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The form's window draws the pictures of its menus (the system blends no
// alpha channel into menus everywhere), and in a dark look whole items.
void DrawMenusOf(HWND form) {
    if (!form || formProcedures.count(form)) return;
    formProcedures[form] = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(form, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OwnerDrawnMenus)));
}

int PictureSize() {
    return GetSystemMetrics(SM_CXSMICON);
}

}  // namespace

// Looks commands up by id, shortcut and menu in the menus of one form, and
// draws them.
struct MenuCommands {
    using Items = std::vector<std::unique_ptr<TMenuItem>>;

    static TMenuItem* ByLetter(const Items& items, HMENU menu, char16_t letter) {
        for (const auto& item : items) {
            if (item->parent_ == menu && item->enabled_ &&
                win::MnemonicOf(item->caption_) == letter)
                return item.get();
            if (TMenuItem* found = ByLetter(item->items_, menu, letter)) return found;
        }
        return nullptr;
    }

    static win::MenuItemFace Face(const TMenuItem& item) {
        const TImageList* images = item.menu_.Images();
        return {item.caption_, item.shortCut_,
                images ? win::PictureIcon(images->At(item.imageIndex_), PictureSize()) : nullptr,
                item.parent_ == item.menu_.Bar()};
    }

    // Owner-drawn items in a dark look, otherwise only their pictures.
    static std::optional<LRESULT> Paint(HWND form, UINT message, WPARAM wParam, LPARAM lParam) {
        const bool wholeItems = win::CurrentLook().dark;
        if (message == WM_MEASUREITEM && wParam == 0) {
            auto& measure = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            if (measure.CtlType != ODT_MENU || !Live(form, measure.itemData)) return {};
            const SIZE size = wholeItems ? win::MeasureMenuItem(Face(*Item(measure.itemData)))
                                         : SIZE{PictureSize(), PictureSize()};
            measure.itemWidth = static_cast<UINT>(size.cx);
            measure.itemHeight = static_cast<UINT>(size.cy);
            return TRUE;
        }
        if (message == WM_DRAWITEM && wParam == 0) {
            const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (draw.CtlType != ODT_MENU || !Live(form, draw.itemData)) return {};
            const win::MenuItemFace face = Face(*Item(draw.itemData));
            if (wholeItems)
                win::DrawMenuItem(draw, face);
            else if (face.picture)
                win::DrawMenuPicture(draw, face.picture);
            return TRUE;
        }
        if (message == WM_MENUCHAR && HIWORD(wParam) != MF_SYSMENU) {
            // Owner-drawn items have no text for the system to find their key in.
            const auto letter = static_cast<char16_t>(std::towlower(LOWORD(wParam)));
            for (TMainMenu* menu : liveMenus)
                if (win::FormHandle(&menu->form_) == form)
                    if (TMenuItem* item =
                            ByLetter(menu->items_, reinterpret_cast<HMENU>(lParam), letter))
                        return MAKELRESULT(item->position_, MNC_EXECUTE);
        }
        return {};
    }

    static TMenuItem* Item(ULONG_PTR data) { return reinterpret_cast<TMenuItem*>(data); }

    // Whether the data is an item of a menu of this form that still exists.
    static bool Live(HWND form, ULONG_PTR data) {
        for (TMainMenu* menu : liveMenus)
            if (win::FormHandle(&menu->form_) == form && Contains(menu->items_, Item(data)))
                return true;
        return false;
    }

    static bool Contains(const Items& items, const TMenuItem* wanted) {
        for (const auto& item : items)
            if (item.get() == wanted || Contains(item->items_, wanted)) return true;
        return false;
    }

    static void RestyleAll() {
        for (TMainMenu* menu : liveMenus) {
            SetMenuBackground(menu->bar_, true);
            Restyle(menu->items_);
            if (HWND form = win::FormHandle(&menu->form_)) DrawMenuBar(form);
        }
    }

    static void Restyle(const Items& items) {
        for (const auto& item : items) {
            item->Update();
            if (item->submenu_) SetMenuBackground(item->submenu_, false);
            Restyle(item->items_);
        }
    }

    static TMenuItem* ById(const Items& items, uint16_t command) {
        for (const auto& item : items) {
            if (item->command_ == command) return item.get();
            if (TMenuItem* found = ById(item->items_, command)) return found;
        }
        return nullptr;
    }

    // The enabled command with this shortcut; disabled menus hide theirs.
    static TMenuItem* ByShortcut(const Items& items, const win::ShortcutKey& key) {
        for (const auto& item : items) {
            if (!item->enabled_) continue;
            if (!item->shortCut_.empty() && win::ParseShortcut(item->shortCut_) == key)
                return item.get();
            if (TMenuItem* found = ByShortcut(item->items_, key)) return found;
        }
        return nullptr;
    }

    // Runs the command found in the menus of the form; false when none is.
    template <class Find>
    static bool Run(HWND form, const Find& find) {
        if (!form) return false;
        for (TMainMenu* menu : liveMenus) {
            if (win::FormHandle(&menu->form_) != form) continue;
            if (TMenuItem* item = find(menu->items_)) {
                item->Click();
                return true;
            }
        }
        return false;
    }
};

TMenuItem::TMenuItem(TMainMenu& menu, XString name, HMENU parent, int position, uint16_t command)
    : menu_(menu), name_(std::move(name)), parent_(parent), position_(position), command_(command) {
    AppendMenuW(parent_, MF_STRING, command_, L"");
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::Update() {
    XString text = caption_;
    if (!shortCut_.empty()) text += u'\t' + shortCut_;
    const TImageList* images = menu_.Images();
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_BITMAP | MIIM_SUBMENU | MIIM_DATA;
    info.fType = MFT_STRING;
    info.dwTypeData = reinterpret_cast<wchar_t*>(text.data());
    info.fState = enabled_ ? MFS_ENABLED : MFS_DISABLED;
    info.hSubMenu = submenu_;
    const bool picture = images && images->At(imageIndex_) != TStockPicture::None;
    info.hbmpItem = picture ? HBMMENU_CALLBACK : nullptr;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
    SetMenuItemInfoW(parent_, static_cast<UINT>(position_), TRUE, &info);
    if (win::CurrentLook().dark) {
        // The text stays for the system's use; the program draws it.
        info.fMask = MIIM_FTYPE | MIIM_BITMAP;
        info.fType = MFT_OWNERDRAW;
        info.hbmpItem = nullptr;
        SetMenuItemInfoW(parent_, static_cast<UINT>(position_), TRUE, &info);
    }
    if (picture || win::CurrentLook().dark) DrawMenusOf(win::FormHandle(&menu_.Form()));
    if (parent_ == menu_.Bar())
        if (HWND form = win::FormHandle(&menu_.Form())) DrawMenuBar(form);
}

void TMenuItem::SetCaption(const XString& caption) {
    caption_ = caption;
    Update();
}

XString TMenuItem::Caption() const {
    return win::VisibleCaption(caption_);
}

void TMenuItem::SetShortCut(const XString& keys) {
    shortCut_ = win::ParseShortcut(keys).Valid() ? keys : XString();
    Update();
}

void TMenuItem::SetImageIndex(int index) {
    imageIndex_ = index;
    Update();
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Update();
}

bool TMenuItem::Enabled() const {
    return enabled_;
}

TMenuItem& TMenuItem::Add(const XString& name) {
    if (!submenu_) {
        submenu_ = CreatePopupMenu();
        SetMenuBackground(submenu_, false);
        Update();
    }
    const int position = GetMenuItemCount(submenu_);
    items_.push_back(
        std::unique_ptr<TMenuItem>(new TMenuItem(menu_, name, submenu_, position, NewCommand())));
    return *items_.back();
}

void TMenuItem::Click() {
    if (enabled_ && OnClick) Application().Guard(OnClick);
}

TMainMenu::TMainMenu(TForm& form) : form_(form), bar_(CreateMenu()) {
    SetMenuBackground(bar_, true);
    win::AttachMenuBar(form_, bar_);
    liveMenus.push_back(this);
}

TMainMenu::~TMainMenu() {
    liveMenus.erase(std::remove(liveMenus.begin(), liveMenus.end(), this), liveMenus.end());
    // A bar on a window goes with the window; taking it off now would resize
    // a form whose controls are being destroyed.
    HWND form = win::FormHandle(&form_);
    if (!form || GetMenu(form) != bar_) DestroyMenu(bar_);
}

TMenuItem& TMainMenu::Add(const XString& name) {
    const int position = GetMenuItemCount(bar_);
    items_.push_back(
        std::unique_ptr<TMenuItem>(new TMenuItem(*this, name, bar_, position, NewCommand())));
    // A menu on the bar opens, also before it has commands.
    TMenuItem& item = *items_.back();
    item.submenu_ = CreatePopupMenu();
    SetMenuBackground(item.submenu_, false);
    item.Update();
    return item;
}

bool win::TranslateShortcut(MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
    ShortcutKey key;
    key.key = static_cast<uint16_t>(msg.wParam);
    key.ctrl = GetKeyState(VK_CONTROL) < 0;
    key.shift = GetKeyState(VK_SHIFT) < 0;
    key.alt = GetKeyState(VK_MENU) < 0;
    return MenuCommands::Run(GetAncestor(msg.hwnd, GA_ROOT), [&](const MenuCommands::Items& items) {
        return MenuCommands::ByShortcut(items, key);
    });
}

void win::RestyleMenus() {
    MenuCommands::RestyleAll();
}

bool win::DispatchMenuCommand(HWND form, WORD id) {
    return MenuCommands::Run(
        form, [&](const MenuCommands::Items& items) { return MenuCommands::ById(items, id); });
}

namespace {

LRESULT CALLBACK OwnerDrawnMenus(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const WNDPROC previous = formProcedures[window];
    if (const std::optional<LRESULT> result = MenuCommands::Paint(window, message, wParam, lParam))
        return *result;
    if (message == WM_NCDESTROY) formProcedures.erase(window);
    return CallWindowProcW(previous, window, message, wParam, lParam);
}

}  // namespace

}  // namespace vcl
