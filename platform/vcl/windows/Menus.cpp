// The main menu on Windows: a menu bar of popup menus. (A first cut: no
// pictures, no accelerators yet.)
#include "platform/vcl/Menus.h"

#include <windows.h>

#include <map>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/windows/Win32Internal.h"

namespace vcl {

namespace {

std::map<WORD, TMenuItem*>& Commands() {
    static std::map<WORD, TMenuItem*> commands;
    return commands;
}

unsigned short NextId() {
    static unsigned short next = 100;
    return next++;
}

}  // namespace

void TImageList::Add(const XString& name, TStockPicture picture) {
    pictures_.emplace_back(name, picture);
}

TStockPicture TImageList::At(int index) const {
    if (index < 0 || index >= Count()) return TStockPicture::None;
    return pictures_[static_cast<size_t>(index)].second;
}

TMenuItem::TMenuItem(TMainMenu& menu, XString name, HMENU__* owner, HMENU__* submenu,
                     unsigned short id)
    : menu_(menu), name_(std::move(name)), owner_(owner), submenu_(submenu), id_(id) {
    if (id_) Commands()[id_] = this;
}

TMenuItem::~TMenuItem() {
    if (id_) Commands().erase(id_);
}

void TMenuItem::SetCaption(const XString& caption) {
    caption_ = caption;
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(caption_.c_str()));
    if (owner_)
        SetMenuItemInfoW(owner_,
                         submenu_ ? static_cast<UINT>(reinterpret_cast<UINT_PTR>(submenu_)) : id_,
                         FALSE, &info);
    if (HWND form = win::FormHandle(&menu_.Form())) DrawMenuBar(form);
}

XString TMenuItem::Caption() const {
    std::u16string text;
    for (uint32_t i = 0; i < caption_.length(); ++i) {
        if (caption_[i] == u'&' && i + 1 < caption_.length()) ++i;
        text += caption_[i];
    }
    return XString(std::u16string_view(text));
}

void TMenuItem::SetShortCut(const XString& keys) {
    shortCut_ = keys;
}

void TMenuItem::SetImageIndex(int index) {
    imageIndex_ = index;
}

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (owner_ && id_)
        EnableMenuItem(owner_, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

bool TMenuItem::Enabled() const {
    return enabled_;
}

TMenuItem& TMenuItem::Add(const XString& name) {
    const unsigned short id = NextId();
    if (submenu_) AppendMenuW(submenu_, MF_STRING, id, L"");
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(menu_, name, submenu_, nullptr, id)));
    return *items_.back();
}

void TMenuItem::Click() {
    if (enabled_ && OnClick) Application().Guard(OnClick);
}

TMainMenu::TMainMenu(TForm& form) : form_(form), bar_(CreateMenu()) {
    win::AttachMenuBar(form, bar_);
}

TMainMenu::~TMainMenu() {
    items_.clear();
    HWND window = win::FormHandle(&form_);
    if (window && GetMenu(window) == bar_) SetMenu(window, nullptr);
    DestroyMenu(bar_);
}

TMenuItem& TMainMenu::Add(const XString& name) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(bar_, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup), L"");
    items_.push_back(std::unique_ptr<TMenuItem>(new TMenuItem(*this, name, bar_, popup, 0)));
    return *items_.back();
}

namespace win {

bool TranslateShortcut(MSG&) {
    return false;
}

bool DispatchMenuCommand(HWND, WORD id) {
    const auto it = Commands().find(id);
    if (it == Commands().end()) return false;
    it->second->Click();
    return true;
}

}  // namespace win

}  // namespace vcl
