// The main menu on a Win32 menu bar. Commands get ids of their own; the
// form's window procedure hands WM_COMMAND to DispatchMenuCommand, and the
// message loop offers every key to TranslateShortcut, which runs the command
// whose shortcut it is in the form the key went to.
#include "platform/vcl/Menus.h"

#include "platform/vcl/Application.h"
#include "platform/vcl/windows/ShortcutKeys.h"
#include "platform/vcl/windows/Win32Internal.h"

#include <algorithm>

namespace vcl {

namespace {

std::vector<TMainMenu*> liveMenus;
uint16_t nextCommand = 0x4000;

uint16_t NewCommand() {
    if (nextCommand == 0xFFFF) nextCommand = 0x4000;
    return nextCommand++;
}

// The caption without its "&" marks ("&&" shows one "&").
XString VisibleText(const XString& caption) {
    XString text;
    for (uint32_t i = 0; i < caption.length(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.length()) ++i;
        text += caption[i];
    }
    return text;
}

}  // namespace

// Looks commands up by id and by shortcut in the menus of one form.
struct MenuCommands {
    using Items = std::vector<std::unique_ptr<TMenuItem>>;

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
    info.fMask = MIIM_STRING | MIIM_STATE | MIIM_BITMAP | MIIM_SUBMENU;
    info.dwTypeData = reinterpret_cast<wchar_t*>(text.data());
    info.fState = enabled_ ? MFS_ENABLED : MFS_DISABLED;
    info.hSubMenu = submenu_;
    info.hbmpItem = images && imageIndex_ >= 0
                        ? win::PictureBitmap(images->At(imageIndex_), GetSystemMetrics(SM_CXSMICON))
                        : nullptr;
    SetMenuItemInfoW(parent_, static_cast<UINT>(position_), TRUE, &info);
    if (parent_ == menu_.Bar())
        if (HWND form = win::FormHandle(&menu_.Form())) DrawMenuBar(form);
}

void TMenuItem::SetCaption(const XString& caption) {
    caption_ = caption;
    Update();
}

XString TMenuItem::Caption() const {
    return VisibleText(caption_);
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

bool win::DispatchMenuCommand(HWND form, WORD id) {
    return MenuCommands::Run(
        form, [&](const MenuCommands::Items& items) { return MenuCommands::ById(items, id); });
}

}  // namespace vcl
