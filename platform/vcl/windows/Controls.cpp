/*
 * Implements the toolkit's basic controls on Win32 child windows, each TControl attached to its
 * window through ControlAccess. Properties keep a cached copy of their value, so getters and
 * setters still work when window creation failed; setters push the value to the window when there
 * is one. The Command, Notify, Message and KeyDown overrides return true when they handled an
 * event, and the base versions handle none. A TWinControl keeps lists of its aligned and anchored
 * children and places them with the layout helpers in Realign and FollowAnchors. Parent and child
 * each unlink from the other on destruction. The progress and status bars also echo to the
 * terminal when win::EchoToTerminal() says so.
 */
#include "platform/vcl/Controls.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Layout.h"
#include "platform/vcl/Terminal.h"
#include "platform/vcl/windows/Win32Internal.h"
#include "platform/vcl/windows/WindowClasses.h"

namespace vcl {

using win::Wide;

// Converts 96-DPI design pixels to the system DPI, rounding to the nearest pixel. At 144 DPI, 10
// becomes 15 and 7 becomes 10.5, which rounds to 11.
int Scaled(int pixels) {
    return static_cast<int>(std::lround(pixels * (win::SystemDpi() / 96.0)));
}

// --- TControl ---------------------------------------------------------------

TControl::TControl(HWND__* handle, TWinControl* parent) : handle_(handle), parent_(parent) {
    // Attaches only when the window was made; a control without a window keeps working on its
    // cached state.
    if (handle_) win::ControlAccess::Attach(handle_, *this);
}

TControl::~TControl() {
    // The control leaves both of its parent's layout lists first, so a later Realign or
    // FollowAnchors never reaches a destroyed control.
    if (parent_ && align_ != TAlign::None) std::erase(parent_->aligned_, this);
    if (parent_) std::erase(parent_->anchored_, this);
    win::ControlAccess::WatchDrops(*this, false);
    // The handle is read before Detach so the window can still be destroyed afterwards. IsWindow
    // skips a window that is already gone, for example one destroyed together with its parent.
    HWND window = handle_;
    win::ControlAccess::Detach(*this);
    if (window && IsWindow(window)) DestroyWindow(window);
}

// Takes physical pixels and records them in bounds_. A container without a window gets Resized
// instead, so its own children are still laid out.
void TControl::Place(int left, int top, int width, int height) {
    bounds_[0] = left;
    bounds_[1] = top;
    bounds_[2] = width;
    bounds_[3] = height;
    if (handle_) {
        SetWindowPos(handle_, nullptr, left, top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
    } else if (auto* container = dynamic_cast<TWinControl*>(this)) {
        win::ControlAccess::Resized(*container);
    }
}

// Takes design units and scales them to this control's DPI. An aligned control's size feeds its
// parent's layout, so the parent realigns afterwards.
void TControl::SetBounds(int left, int top, int width, int height) {
    const int dpi = win::DpiOf(this);
    setBounds_[0] = win::ScaledTo(left, dpi);
    setBounds_[1] = win::ScaledTo(top, dpi);
    setBounds_[2] = win::ScaledTo(width, dpi);
    setBounds_[3] = win::ScaledTo(height, dpi);
    Place(setBounds_[0], setBounds_[1], setBounds_[2], setBounds_[3]);
    if (parent_ && align_ != TAlign::None) parent_->Realign();
}

bool TControl::Enabled() const {
    // With a window, the window's own state is reported instead of the cached flag.
    return handle_ ? IsWindowEnabled(handle_) != FALSE : enabled_;
}
void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    if (handle_) EnableWindow(handle_, enabled);
}

bool TControl::Visible() const {
    // As the toolkit says it: shown, and its window too.
    return handle_ ? IsWindowVisible(handle_) != FALSE : visible_;
}
void TControl::SetVisible(bool visible) {
    visible_ = visible;
    // SW_SHOWNA shows the window without activating it.
    if (handle_) ShowWindow(handle_, visible ? SW_SHOWNA : SW_HIDE);
}

void TControl::SetHint(const XString& hint) {
    hint_ = hint;
    win::SetToolTip(handle_, hint);
}
XString TControl::Hint() const {
    return hint_;
}

void TControl::SetFocus() {
    // As on the platform the windows were written for: focusing a control
    // that cannot take the focus is an error the caller may catch.
    if (!Enabled() || !Visible()) throw Exception(u"Cannot focus a disabled or invisible window");
    // Without a window the checks above pass on the cached flags and nothing gets the focus.
    if (handle_) ::SetFocus(handle_);
}

bool TControl::Focused() const {
    return handle_ && GetFocus() == handle_;
}

void TControl::SetOnDropFiles(std::function<void(const XString& files)> onDrop,
                              std::function<bool()> accepting) {
    onDrop_ = std::move(onDrop);
    accepting_ = std::move(accepting);
    // Drops are watched only while there is a handler; passing an empty function stops watching.
    win::ControlAccess::WatchDrops(*this, static_cast<bool>(onDrop_));
}

bool TControl::Command(unsigned) {
    return false;
}
bool TControl::Notify(const void*, intptr_t&) {
    return false;
}
bool TControl::Message(unsigned, uintptr_t, intptr_t, intptr_t&) {
    return false;
}
bool TControl::KeyDown(uint16_t&, TShiftState) {
    return false;
}

// --- TWinControl ------------------------------------------------------------

TWinControl::TWinControl(HWND__* handle, TWinControl* parent) : TControl(handle, parent) {}

// Children can outlive their parent. Clearing their parent_ here means their destructors will not
// erase themselves from lists that no longer exist.
TWinControl::~TWinControl() {
    for (TControl* child : aligned_)
        child->parent_ = nullptr;
    for (TControl* child : anchored_)
        child->parent_ = nullptr;
}

void TWinControl::ClientSize(int& width, int& height) const {
    // Without a window, the client area falls back on the size last given to Place.
    RECT area{0, 0, bounds_[2], bounds_[3]};
    if (Handle()) GetClientRect(Handle(), &area);
    width = area.right - area.left;
    height = area.bottom - area.top;
}

// Each anchored child's design bounds and the parent's design size are combined with the current
// client size. The result goes through Place, so it is neither rescaled nor followed by a realign.
void TWinControl::FollowAnchors() {
    int width = 0;
    int height = 0;
    ClientSize(width, height);
    for (TControl* child : anchored_) {
        const int* d = child->designBounds_;
        const layout::Box box =
            layout::Anchored(child->anchors_, layout::Box{d[0], d[1], d[2], d[3]},
                             child->parentDesign_[0], child->parentDesign_[1], width, height);
        child->Place(box.left, box.top, box.width, box.height);
    }
}

// The free box starts as the client area minus padding_. For example, a 400 by 300 client area
// with padding 4 on every side gives {4, 4, 392, 292}. Children are taken from it in the order of
// kAlignOrder, and those with the same alignment go in list order. Each child's own width and
// height in bounds_ tell TakeAligned how much it wants.
void TWinControl::Realign() {
    int width = 0;
    int height = 0;
    ClientSize(width, height);
    layout::Box free{padding_[0], padding_[1], width - padding_[0] - padding_[2],
                     height - padding_[1] - padding_[3]};
    for (TAlign which : layout::kAlignOrder) {
        for (TControl* child : aligned_) {
            if (child->align_ != which) continue;
            const layout::Box box =
                layout::TakeAligned(which, child->bounds_[2], child->bounds_[3], free);
            child->Place(box.left, box.top, box.width, box.height);
        }
    }
}

// --- TButton ----------------------------------------------------------------

TButton::TButton(TWinControl* parent)
    : TControl(win::MakeChild(parent, WC_BUTTONW, WS_TABSTOP | BS_PUSHBUTTON), parent) {}

TButton::~TButton() {
    // The image list and font are made by this button, so it releases them.
    if (images_) ImageList_Destroy(static_cast<HIMAGELIST>(images_));
    if (font_) DeleteObject(font_);
}

void TButton::SetCaption(const XString& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
    // Whether the picture fits beside the caption depends on the caption's width, so the picture
    // is redone.
    ShowPicture();
}
XString TButton::Caption() const {
    return win::VisibleCaption(caption_);
}

void TButton::SetDefault(bool isDefault) {
    default_ = isDefault;
    if (Handle())
        SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void TButton::SetCancel(bool isCancel) {
    cancel_ = isCancel;
}

void TButton::SetPicture(TStockPicture picture, bool pictureBelowText) {
    picture_ = picture;
    pictureBelowText_ = pictureBelowText;
    ShowPicture();
}

// The old image list is detached from the button before it is destroyed, so the button never holds
// a destroyed list. The icon style and any icon are cleared before a new choice is made. The icon
// is 32 pixels (scaled) below the text and 16 beside it. With no icon the button shows text only.
void TButton::ShowPicture() {
    HWND button = Handle();
    if (!button) return;
    if (images_) {
        BUTTON_IMAGELIST none{};
        none.himl = nullptr;
        SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&none));
        ImageList_Destroy(static_cast<HIMAGELIST>(images_));
        images_ = nullptr;
    }
    const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE) & ~LONG_PTR{BS_ICON};
    SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, 0);
    const int size = Scaled(pictureBelowText_ ? 32 : 16);
    HICON icon = win::PictureIcon(picture_, size);
    if (!icon) {
        SetWindowLongPtrW(button, GWL_STYLE, style);
        InvalidateRect(button, nullptr, TRUE);
        return;
    }
    RECT area;
    GetClientRect(button, &area);
    // For example, text 60 wide plus a 16-pixel icon plus 12 of margin needs 88; a button 80 wide
    // then shows the icon alone.
    const LONG needed = win::TextExtent(button, Caption()).cx + size + Scaled(12);
    if (!pictureBelowText_ && needed > area.right - area.left) {
        // Too narrow for both: the picture alone (the caption stays its name).
        SetWindowLongPtrW(button, GWL_STYLE, style | BS_ICON);
        SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        InvalidateRect(button, nullptr, TRUE);
        return;
    }
    SetWindowLongPtrW(button, GWL_STYLE, style);
    // The list is kept in images_ until the next ShowPicture call or the destructor destroys it.
    HIMAGELIST list = ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 0);
    ImageList_AddIcon(list, icon);
    images_ = list;
    BUTTON_IMAGELIST images{};
    images.himl = list;
    images.uAlign = pictureBelowText_ ? BUTTON_IMAGELIST_ALIGN_BOTTOM : BUTTON_IMAGELIST_ALIGN_LEFT;
    images.margin = RECT{Scaled(4), Scaled(4), Scaled(4), Scaled(6)};
    SendMessageW(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
    InvalidateRect(button, nullptr, TRUE);
}

void TButton::Moved() {
    // A resize can change whether the caption fits beside the picture.
    if (picture_ != TStockPicture::None) ShowPicture();
}

// A size of zero or less goes back to the inherited font. Otherwise the inherited font's face is
// used at the given points and this control's DPI.
void TButton::SetFontSize(int points) {
    if (font_) DeleteObject(font_);
    font_ = nullptr;
    HFONT base = win::InheritedFont(Parent());
    if (points > 0) {
        LOGFONTW face{};
        GetObjectW(base, sizeof face, &face);
        font_ = win::MakeFont(win::FromWide(face.lfFaceName, wcslen(face.lfFaceName)), points,
                              win::DpiOf(this));
    }
    if (Handle())
        SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_ ? font_ : base), TRUE);
}

void TButton::Click() {
    // A call from code is ignored while disabled. Command needs no such check, because only a real
    // click on the button reaches it.
    if (!Enabled()) return;
    if (OnClick) Application().Guard(OnClick);
}

bool TButton::Command(unsigned code) {
    if (code != BN_CLICKED) return false;
    if (OnClick) Application().Guard(OnClick);
    return true;
}

bool TButton::KeyDown(uint16_t& key, TShiftState shift) {
    // A focused button always takes Enter.
    if (key != VK_RETURN || shift.ctrl || shift.alt) return false;
    Click();
    return true;
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TWinControl* parent)
    : TControl(win::MakeChild(parent, WC_EDITW, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE),
               parent) {}

TEdit::~TEdit() = default;

XString TEdit::Text() const {
    return text_;
}

void TEdit::SetText(const XString& text) {
    const bool changed = text != text_;
    text_ = text;
    if (Handle()) {
        // The flag makes Command ignore the EN_CHANGE this call causes, so OnChange fires once,
        // below, and only when the text really differed.
        settingText_ = true;
        SetWindowTextW(Handle(), Wide(text));
        settingText_ = false;
        // A long list set from code shows its beginning, not its end.
        SendMessageW(Handle(), EM_SETSEL, 0, 0);
        SendMessageW(Handle(), EM_SCROLLCARET, 0, 0);
    }
    if (changed && OnChange) Application().Guard(OnChange);
}

bool TEdit::Command(unsigned code) {
    // Every EN_CHANGE is reported as handled, including the one caused here. Other notification
    // codes are not.
    if (code != EN_CHANGE || settingText_) return code == EN_CHANGE;
    const XString now = win::WindowText(Handle());
    // Edits that end with the same text, for example an undo, fire no OnChange.
    if (now == text_) return true;
    text_ = now;
    if (OnChange) Application().Guard(OnChange);
    return true;
}

bool TEdit::Message(unsigned msg, uintptr_t, intptr_t, intptr_t&) {
    // Returning false lets the edit still process the click itself.
    if (msg == WM_LBUTTONUP && OnClick) Application().Guard(OnClick);
    return false;
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(TWinControl* parent)
    : TControl(win::MakeChild(parent, WC_STATICW, SS_LEFT), parent) {}

void TLabel::SetCaption(const XString& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
    FitToText();
}

void TLabel::FitToText() {
    if (!Handle()) return;
    // Labels size themselves to their text.
    const SIZE text = win::TextExtent(Handle(), win::VisibleCaption(caption_));
    RECT box;
    GetWindowRect(Handle(), &box);
    MapWindowPoints(nullptr, GetParent(Handle()), reinterpret_cast<POINT*>(&box), 2);
    // The width is exactly the text's width. The height never shrinks below the current height, so
    // a label given a taller box keeps it.
    SetWindowPos(Handle(), nullptr, 0, 0, text.cx, std::max<LONG>(box.bottom - box.top, text.cy),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

XString TLabel::Caption() const {
    return win::VisibleCaption(caption_);
}

void TLabel::SetFocusControl(TControl& control) {
    focusControl_ = &control;
}

TControl* TLabel::FocusControlFor(char16_t key) const {
    // A key of 0 never matches. The result is null if no focus control was set.
    return key != 0 && win::MnemonicOf(caption_) == key ? focusControl_ : nullptr;
}

// --- TCheckBox --------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl* parent)
    : TControl(win::MakeChild(parent, WC_BUTTONW, WS_TABSTOP | BS_AUTOCHECKBOX), parent) {}

void TCheckBox::SetCaption(const XString& caption) {
    caption_ = caption;
    if (Handle()) SetWindowTextW(Handle(), Wide(caption));
}
XString TCheckBox::Caption() const {
    return win::VisibleCaption(caption_);
}
bool TCheckBox::Checked() const {
    return checked_;
}

void TCheckBox::SetChecked(bool checked) {
    // Setting the same state does nothing and fires no event. A change from code fires OnClick
    // just as a click does.
    if (checked == checked_) return;
    checked_ = checked;
    if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    if (OnClick) Application().Guard(OnClick);
}

bool TCheckBox::Command(unsigned code) {
    if (code != BN_CLICKED) return false;
    // BS_AUTOCHECKBOX toggles itself before BN_CLICKED arrives, so the window's new state is read
    // and compared with the cache.
    const bool now = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (now != checked_) {
        checked_ = now;
        if (OnClick) Application().Guard(OnClick);
    }
    return true;
}

// --- TProgressBar -----------------------------------------------------------

TProgressBar::TProgressBar(TWinControl* parent)
    : TControl(win::MakeChild(parent, PROGRESS_CLASSW, PBS_SMOOTH), parent) {
    // The window starts with a range of 0 to 100.
    if (Handle()) SendMessageW(Handle(), PBM_SETRANGE32, 0, 100);
}

int TProgressBar::Min() const {
    return min_;
}
int TProgressBar::Max() const {
    return max_;
}

void TProgressBar::SetMax(int max) {
    // Any numeric update ends amount mode first.
    ShowPercentage();
    // The maximum is never below the minimum: with a minimum of 0, SetMax(-5) gives 0. The
    // position is then pulled into the new range.
    max_ = std::max(max, min_);
    position_ = std::clamp(position_, min_, max_);
    if (Handle()) {
        SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(min_), max_);
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
    }
}

int TProgressBar::Position() const {
    return position_;
}

void TProgressBar::SetPosition(int position) {
    ShowPercentage();
    position_ = std::clamp(position, min_, max_);
    if (Handle()) {
        SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
        // The overlay text depends on the position, so the whole bar is repainted.
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    Echo();
}

void TProgressBar::SetState(TProgressBarState state) {
    // The window hears only real state changes, but the terminal echo runs every time.
    if (state != state_) {
        state_ = state;
        if (Handle()) {
            const WPARAM shown = state == TProgressBarState::Error    ? PBST_ERROR
                                 : state == TProgressBarState::Paused ? PBST_PAUSED
                                                                      : PBST_NORMAL;
            SendMessageW(Handle(), PBM_SETSTATE, shown, 0);
        }
    }
    Echo();
}

// A range of 0 to 1 at position 0 leaves the bar empty, and Paint draws amount_ in place of a
// percentage.
void TProgressBar::ShowAmount(const XString& text) {
    amountShown_ = true;
    amount_ = text;
    min_ = 0;
    max_ = 1;
    position_ = 0;
    if (Handle()) {
        SendMessageW(Handle(), PBM_SETRANGE32, 0, 1);
        SendMessageW(Handle(), PBM_SETPOS, 0, 0);
        InvalidateRect(Handle(), nullptr, FALSE);
    }
    if (win::EchoToTerminal()) terminal::Amount(text);
}

void TProgressBar::ShowPercentage() {
    if (!amountShown_) return;
    amountShown_ = false;
    amount_ = XString();
}

void TProgressBar::Echo() {
    if (!win::EchoToTerminal()) return;
    const auto state = state_ == TProgressBarState::Error    ? terminal::ProgressState::Error
                       : state_ == TProgressBarState::Paused ? terminal::ProgressState::Paused
                                                             : terminal::ProgressState::Normal;
    // Both values are taken relative to the minimum and computed in 64 bits so the subtraction
    // cannot overflow. For min 10, max 110 and position 35, the terminal gets 25 of 100.
    terminal::Progress(int64_t{position_} - min_, int64_t{max_} - min_, state);
}

bool TProgressBar::Message(unsigned msg, uintptr_t, intptr_t, intptr_t& result) {
    // Every WM_PAINT is drawn by Paint, and 0 is returned as a handled paint.
    if (msg != WM_PAINT) return false;
    Paint();
    result = 0;
    return true;
}

namespace {

// Samples the pixel at the middle of the part and weighs its colour with 299/587/114 per thousand.
// Above a brightness of 150 out of 255 the text is black, otherwise white: white gives 255000, so
// the text is black. If the pixel cannot be read, the look's text colour is used.
COLORREF ContrastingText(HDC dc, const RECT& part) {
    const COLORREF under = GetPixel(dc, (part.left + part.right) / 2, part.bottom / 2);
    if (under == CLR_INVALID) return win::CurrentLook().text;
    const int light = GetRValue(under) * 299 + GetGValue(under) * 587 + GetBValue(under) * 114;
    return light > 150 * 1000 ? RGB(0, 0, 0) : RGB(255, 255, 255);
}

}  // namespace

void TProgressBar::Paint() {
    HWND bar = Handle();
    PAINTSTRUCT paint;
    HDC target = BeginPaint(bar, &paint);
    RECT area;
    GetClientRect(bar, &area);
    // The bar as its class draws it, then the percentage (or the amount) over it.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, area.right, area.bottom);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    FillRect(dc, &area, win::WindowBrush());
    DefSubclassProc(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
    XString text = amount_;
    // No percentage is shown at or below the minimum or for an empty range. For min 0, max 200 and
    // position 50, the text is 25%.
    if (!amountShown_ && position_ > min_ && max_ > min_)
        text = XString::Formatted(
            u"%d%%", static_cast<int>(int64_t{position_ - min_} * 100 / (int64_t{max_} - min_)));
    if (!text.empty()) {
        HGDIOBJ oldFont = SelectObject(dc, win::InheritedFont(Parent()));
        SetBkMode(dc, TRANSPARENT);
        // Each part's text contrasts with what the bar's theme drew there: the
        // theme's empty part stays light in a dark look.
        const LONG filled =
            max_ > min_ ? static_cast<LONG>(int64_t{area.right} * (int64_t{position_} - min_) /
                                            (int64_t{max_} - min_))
                        : 0;
        const RECT parts[2] = {{0, 0, filled, area.bottom}, {filled, 0, area.right, area.bottom}};
        // The text is drawn twice, each time clipped to one part, so each half takes the colour
        // that contrasts with what lies under it. A part with no width is skipped.
        for (int i = 0; i < 2; ++i) {
            if (parts[i].right <= parts[i].left) continue;
            HRGN clip = CreateRectRgnIndirect(&parts[i]);
            SelectClipRgn(dc, clip);
            SetTextColor(dc, ContrastingText(dc, parts[i]));
            DrawTextW(dc, Wide(text), static_cast<int>(text.length()), &area,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            SelectClipRgn(dc, nullptr);
            DeleteObject(clip);
        }
        SelectObject(dc, oldFont);
    }
    BitBlt(target, 0, 0, area.right, area.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    EndPaint(bar, &paint);
}

// --- TStatusBar -------------------------------------------------------------

TStatusBar::TStatusBar(TWinControl* parent)
    : TControl(win::MakeChild(parent, STATUSCLASSNAMEW, CCS_NOPARENTALIGN | CCS_NORESIZE), parent) {
    // SB_SIMPLE gives the bar a single part, which SB_SIMPLEID addresses in Fit.
    if (Handle()) SendMessageW(Handle(), SB_SIMPLE, TRUE, 0);
}

void TStatusBar::SetSimpleText(const XString& text) {
    text_ = text;
    Fit();
    // The tooltip keeps the full text while the bar may show a shortened one.
    win::SetToolTip(Handle(), text);
    if (win::EchoToTerminal()) terminal::StatusText(text);
}

XString TStatusBar::ShownText() const {
    return shown_;
}

void TStatusBar::Moved() {
    Fit();
}

// shown_ equals text_ unless the text is too wide. With no window the text is only stored, and
// with no room it is not shortened.
void TStatusBar::Fit() {
    shown_ = text_;
    HWND bar = Handle();
    if (!bar) return;
    RECT area;
    GetClientRect(bar, &area);
    // Room inside the panel's borders.
    const LONG room = area.right - area.left - Scaled(12);
    auto width = [&](const XString& s) { return win::TextExtent(bar, s).cx; };
    if (room > 0 && width(text_) > room) {
        // Shortened in the middle: as much of both ends as fits around the ellipsis.
        const std::u16string whole(text_.c_str(), text_.length());
        auto shortened = [&](size_t keep) {
            // Keeping 5 of "abcdefghij" gives a head of 3 and a tail of 2: "abc…ij".
            const size_t head = (keep + 1) / 2;
            return XString(std::u16string_view(whole.substr(0, head) + u"\u2026" +
                                               whole.substr(whole.size() - (keep - head))));
        };
        size_t fits = 0;  // the most characters kept that still fit
        size_t tooMany = whole.size();
        // The search keeps fits as a count that fits and tooMany as one that does not. It ends
        // when they are adjacent, with fits at the largest count that still fits. fits starts at
        // 0, so the ellipsis alone is the least that is shown.
        while (tooMany - fits > 1) {
            const size_t keep = (fits + tooMany) / 2;
            (width(shortened(keep)) <= room ? fits : tooMany) = keep;
        }
        shown_ = shortened(fits);
    }
    SendMessageW(bar, SB_SETTEXTW, SB_SIMPLEID | SBT_NOBORDERS,
                 reinterpret_cast<LPARAM>(Wide(shown_)));
}

}  // namespace vcl
