/*
 * Connects the program's control objects to Win32 windows. Attach stores a TControl pointer as a
 * window property and subclasses the window, so Procedure sees its messages first. Procedure asks
 * the control, then routes notifications a child sends to its parent back to that child's control,
 * and answers colour, erase, drop and size messages. PreTranslate runs in the message loop before
 * translation, for default and cancel buttons and label mnemonics. Also holds the font, DPI, text
 * and tooltip helpers that control creation and Rescale share.
 */
#include "platform/vcl/windows/WindowClasses.h"

#include <commctrl.h>
#include <shellapi.h>

#include <vector>

#include "platform/os/Console.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/windows/MessageLoop.h"
#include "platform/vcl/windows/Win32Internal.h"

namespace vcl::win {

// Both classes use DefWindowProcW; forms and panels get their behaviour only from the subclass
// Attach installs.
const wchar_t kFormClass[] = L"PackwrightForm";
const wchar_t kPanelClass[] = L"PackwrightPanel";

namespace {

// Property on each attached window holding its TControl pointer, read by Of.
const wchar_t kControlProperty[] = L"PackwrightControl";
// Property on a top-level window holding the one tooltip window shared by its controls.
const wchar_t kToolTipProperty[] = L"PackwrightToolTips";

}  // namespace

void RegisterClasses() {
    // The static initialiser runs once per process, so MakeChild can call RegisterClasses before
    // each child it creates.
    static const bool registered = [] {
        INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES |
                                                           ICC_PROGRESS_CLASS | ICC_BAR_CLASSES |
                                                           ICC_LISTVIEW_CLASSES | ICC_UPDOWN_CLASS};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = Instance();
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.lpszClassName = kFormClass;
        RegisterClassExW(&windowClass);
        windowClass.lpszClassName = kPanelClass;
        RegisterClassExW(&windowClass);
        return true;
    }();
    (void)registered;
}

namespace {

TShiftState CurrentShift() {
    // The high bit of GetKeyState is set while the key is down.
    return TShiftState{(GetKeyState(VK_SHIFT) & 0x8000) != 0,
                       (GetKeyState(VK_CONTROL) & 0x8000) != 0,
                       (GetKeyState(VK_MENU) & 0x8000) != 0};
}

// Every control below a form's window, in creation order.
std::vector<TControl*> ControlsOf(HWND form) {
    // EnumChildWindows walks nested children too; windows without an attached control are skipped.
    std::vector<TControl*> controls;
    EnumChildWindows(
        form,
        [](HWND child, LPARAM list) -> BOOL {
            if (TControl* control = ControlAccess::Of(child))
                reinterpret_cast<std::vector<TControl*>*>(list)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

bool Usable(HWND window) {
    return window && IsWindowVisible(window) && IsWindowEnabled(window);
}

// Edit fields and list boxes get the field colours; static, button and dialog requests get the
// window colours. The returned brush paints the control's background.
LRESULT Colours(UINT msg, HDC dc) {
    const Look& look = CurrentLook();
    if (msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX) {
        SetTextColor(dc, look.fieldText);
        SetBkColor(dc, look.field);
        return reinterpret_cast<LRESULT>(FieldBrush());
    }
    SetTextColor(dc, look.text);
    SetBkColor(dc, look.window);
    return reinterpret_cast<LRESULT>(WindowBrush());
}

}  // namespace

XString FromWide(const wchar_t* text, size_t length) {
    // wchar_t is 16 bits on Windows, so the text is taken as UTF-16 in place.
    return XString(reinterpret_cast<const char16_t*>(text), static_cast<uint32_t>(length));
}

XString WindowText(HWND window) {
    if (!window) return XString();
    // One extra element for the terminator; a failed read yields an empty string.
    std::vector<wchar_t> buffer(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
    const int length = GetWindowTextW(window, buffer.data(), static_cast<int>(buffer.size()));
    return FromWide(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

// Drops each '&' that precedes another character, so "Save &As" shows "Save As" and "R&&D" shows
// "R&D"; a trailing lone '&' stays.
XString VisibleCaption(const XString& caption) {
    std::u16string text;
    for (uint32_t i = 0; i < caption.length(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.length()) ++i;
        text += caption[i];
    }
    return XString(std::u16string_view(text));
}

// Returns the character after the first single '&', lowered if ASCII upper case, or 0 when there
// is none. For "R&&D &Go" the "&&" is skipped and the result is 'g'.
char16_t MnemonicOf(const XString& caption) {
    for (uint32_t i = 0; i + 1 < caption.length(); ++i) {
        if (caption[i] != u'&') continue;
        const char16_t next = caption[i + 1];
        if (next != u'&') return next >= u'A' && next <= u'Z' ? char16_t(next - u'A' + u'a') : next;
        ++i;
    }
    return 0;
}

HWND MakeChild(TWinControl* parent, const wchar_t* windowClass, DWORD style, DWORD exStyle) {
    // Null when the parent has no window yet, since a child needs its parent's handle.
    if (!parent || !parent->Handle()) return nullptr;
    RegisterClasses();
    // Child ids start at 1000 and keep rising for the whole process, so no two children share one.
    static int nextId = 1000;
    HWND window = CreateWindowExW(
        exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent->Handle(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nextId++)), Instance(), nullptr);
    if (window)
        SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(InheritedFont(parent)), 0);
    return window;
}

int SystemDpi() {
    // Read once; 96 when no screen DC can be had or the value is not positive.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

int DpiOf(const TControl* control) {
    // The DPI belongs to the top-level form; a control not under a form uses the system DPI.
    while (control && control->Parent())
        control = control->Parent();
    const auto* form = dynamic_cast<const TForm*>(control);
    return form ? ControlAccess::DpiOf(*form) : SystemDpi();
}

int ScaledTo(int pixels, int dpi) {
    // 96 DPI is the design scale: 10 pixels at 144 DPI give 15.
    return MulDiv(pixels, dpi, 96);
}

// Makes a new font the caller owns, scaled from the old one's metrics. An lfHeight of -12 from 96
// to 144 DPI becomes -18. Null when the font cannot be read.
HFONT RescaledFont(HFONT font, int to, int from) {
    LOGFONTW face{};
    if (!GetObjectW(font, sizeof face, &face)) return nullptr;
    face.lfHeight = MulDiv(face.lfHeight, to, from);
    face.lfWidth = MulDiv(face.lfWidth, to, from);
    return CreateFontIndirectW(&face);
}

HFONT MakeFont(const XString& face, int points, int dpi) {
    auto installed = [](const wchar_t* name) {
        LOGFONTW wanted{};
        wanted.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(wanted.lfFaceName, name, LF_FACESIZE);
        bool found = false;
        HDC screen = GetDC(nullptr);
        if (!screen) return false;
        EnumFontFamiliesExW(
            screen, &wanted,
            [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) -> int {
                *reinterpret_cast<bool*>(seen) = true;
                // Stops enumerating at the first match; one is enough to know the face exists.
                return 0;
            },
            reinterpret_cast<LPARAM>(&found), 0);
        ReleaseDC(nullptr, screen);
        return found;
    };
    // The designed face where the system has it, else a close sans face.
    const wchar_t* chosen = L"MS Shell Dlg 2";
    // The first installed name in this order wins; an empty face name is skipped.
    for (const wchar_t* candidate : {Wide(face), L"Tahoma", L"Segoe UI", L"Arial"}) {
        if (*candidate && installed(candidate)) {
            chosen = candidate;
            break;
        }
    }
    // A negative height asks for the character height: 9 points at 96 DPI give -12 pixels. A
    // non-positive dpi falls back to the system DPI.
    return CreateFontW(-MulDiv(points, dpi > 0 ? dpi : SystemDpi(), 72), 0, 0, 0, FW_NORMAL, FALSE,
                       FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, chosen);
}

HFONT InheritedFont(const TWinControl* parent) {
    const TControl* top = parent;
    while (top && top->Parent())
        top = top->Parent();
    // The form's own font wins; otherwise the system's message font, created once and kept for the
    // process, or the stock GUI font when the metrics cannot be read.
    if (const auto* form = dynamic_cast<const TForm*>(top)) {
        if (HFONT font = ControlAccess::FontOf(*form)) return font;
    }
    static HFONT messageFont = [] {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            return CreateFontIndirectW(&metrics.lfMessageFont);
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }();
    return messageFont;
}

// Measures single-line text in the window's own font. The height is at least the font's line
// height, so empty text still measures one line. The old font is restored before the DC is
// released.
SIZE TextExtent(HWND window, const XString& text) {
    SIZE size{0, 0};
    HDC dc = GetDC(window);
    if (!dc) return size;
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0)));
    RECT box{0, 0, 0, 0};
    DrawTextW(dc, Wide(text), static_cast<int>(text.length()), &box, DT_CALCRECT | DT_SINGLELINE);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    size.cx = box.right - box.left;
    size.cy = std::max<LONG>(box.bottom - box.top, metrics.tmHeight);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    return size;
}

void SetToolTip(HWND window, const XString& text) {
    if (!window) return;
    HWND top = GetAncestor(window, GA_ROOT);
    auto tips = static_cast<HWND>(GetPropW(top, kToolTipProperty));
    if (!tips) {
        // Clearing a tip on a window that has no tooltip window yet creates nothing.
        if (text.empty()) return;
        tips =
            CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, top, nullptr, Instance(), nullptr);
        if (!tips) return;
        // Wraps tips at 600 pixels at 96 DPI, scaled to the system DPI.
        SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, MulDiv(600, SystemDpi(), 96));
        SetPropW(top, kToolTipProperty, tips);
    }
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // The tool is keyed by the control's handle, and the tooltip subclasses it to see its mouse
    // messages.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(window) ? GetParent(window) : window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    // Removing first makes a new text replace the old; empty text ends here with the tip removed.
    SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (text.empty()) return;
    std::u16string copy(text.c_str(), text.length());
    // lpszText is a non-const pointer, so a writable copy of the text is handed over.
    tool.lpszText = reinterpret_cast<wchar_t*>(copy.data());
    SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool EchoToTerminal() {
    return Application().TerminalMode() || os::console::Attached();
}

// --- ControlAccess ----------------------------------------------------------

void ControlAccess::Attach(HWND window, TControl& control) {
    // The property lets Of find the control from a handle; the subclass with id 1 carries the
    // control pointer as the data Procedure reads.
    if (!window) return;
    SetPropW(window, kControlProperty, &control);
    SetWindowSubclass(window, Procedure, 1, reinterpret_cast<DWORD_PTR>(&control));
}

void ControlAccess::Detach(TControl& control) {
    // Undoes Attach and clears the control's handle; Procedure calls it on WM_NCDESTROY.
    HWND window = control.handle_;
    if (!window) return;
    RemoveWindowSubclass(window, Procedure, 1);
    RemovePropW(window, kControlProperty);
    control.handle_ = nullptr;
}

TControl* ControlAccess::Of(HWND window) {
    return window ? static_cast<TControl*>(GetPropW(window, kControlProperty)) : nullptr;
}

TForm* ControlAccess::FormOf(HWND window) {
    // Null when the root window's control is not a form.
    return window ? dynamic_cast<TForm*>(Of(GetAncestor(window, GA_ROOT))) : nullptr;
}

HFONT ControlAccess::FontOf(const TForm& form) {
    return form.font_;
}

void ControlAccess::Dispatch(TForm& form, TMessage& message) {
    form.Dispatch(message);
}

void ControlAccess::KeepClientSize(TForm& form) {
    if (form.designWidth_ > 0) form.ApplyClientSize();
}

bool ControlAccess::HasOwnFont(const TControl& control) {
    // Only buttons may carry a font of their own.
    const auto* button = dynamic_cast<const TButton*>(&control);
    return button && button->font_;
}

void ControlAccess::FitLabel(TControl& control) {
    if (auto* label = dynamic_cast<TLabel*>(&control)) label->FitToText();
}

namespace {

std::vector<TControl*>& DropTargets() {
    // Process-wide list of controls watching for dropped files.
    static std::vector<TControl*> targets;
    return targets;
}

}  // namespace

void ControlAccess::WatchDrops(TControl& control, bool watch) {
    // Removing first keeps a control from being listed twice when it is watched again.
    std::erase(DropTargets(), &control);
    if (watch) DropTargets().push_back(&control);
    if (control.handle_) DragAcceptFiles(control.handle_, watch ? TRUE : FALSE);
    // Applies the accepting callback at once rather than at the next refresh.
    if (watch) RefreshDrops();
}

namespace {

// A drag may be over the window: the button that drags is down and the
// pointer over it. Only then is `accepting` asked, as when a drag enters
// (the program may say why in its status bar, so not at every wait).
bool DragMayBeOver(HWND window) {
    // With swapped mouse buttons the primary button is the right one.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    if (!(GetAsyncKeyState(button) & 0x8000)) return false;
    POINT pointer;
    if (!GetCursorPos(&pointer)) return false;
    HWND under = WindowFromPoint(pointer);
    return under && (under == window || IsChild(window, under));
}

}  // namespace

void ControlAccess::RefreshDrops() {
    // Changes WS_EX_ACCEPTFILES only when the answer differs from the window's current style.
    for (TControl* control : DropTargets()) {
        if (!control->handle_) continue;
        // No drag over it: taking drops again, for when one comes while the loop sleeps (a
        // drop is asked about once more when it arrives).
        bool take = true;
        if (control->accepting_ && DragMayBeOver(control->handle_))
            Application().Guard([&] { take = control->accepting_(); });
        const bool now =
            (GetWindowLongPtrW(control->handle_, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
        if (take != now) DragAcceptFiles(control->handle_, take ? TRUE : FALSE);
    }
}

void ControlAccess::Resized(TWinControl& control) {
    // Children are aligned before anchors are followed.
    control.Realign();
    control.FollowAnchors();
}

void ControlAccess::SetBoundsNow(TControl& control, int left, int top, int width, int height) {
    control.Place(left, top, width, height);
}

int ControlAccess::DpiOf(const TForm& form) {
    return form.dpi_ > 0 ? form.dpi_ : SystemDpi();
}

void ControlAccess::Rescale(TForm& form, int dpi) {
    const int from = DpiOf(form);
    // The new DPI is stored even when unchanged; nothing is rescaled then. From 96 to 144 DPI a
    // width of 80 becomes 120.
    form.dpi_ = dpi;
    if (dpi == from) return;
    const auto scale = [&](int* values, size_t count) {
        for (size_t i = 0; i < count; ++i)
            values[i] = MulDiv(values[i], dpi, from);
    };
    const std::vector<TControl*> controls = ControlsOf(form.Handle());
    // Every number first, then the windows: a panel placed lays out its
    // children with what they have by then.
    scale(form.padding_, 4);
    for (TControl* control : controls) {
        scale(control->setBounds_, 4);
        scale(control->designBounds_, 4);
        scale(control->parentDesign_, 2);
        scale(control->bounds_, 4);
        if (auto* container = dynamic_cast<TWinControl*>(control)) scale(container->padding_, 4);
    }
    for (TControl* control : controls) {
        const int* b = control->bounds_;
        control->Place(b[0], b[1], b[2], b[3]);
    }
    // The form's own font, or a scaled copy of the inherited one when it has none. The old font is
    // deleted only after SpreadFont has handed out the new one; the shared inherited font is never
    // deleted here.
    HFONT old = form.font_;
    form.font_ = RescaledFont(old ? old : InheritedFont(&form), dpi, from);
    forms::SpreadFont(form, form.font_);
    if (old) DeleteObject(old);
    // Buttons with their own font get a scaled copy, and their old font is deleted once the button
    // uses the new one.
    for (TControl* control : controls) {
        auto* button = dynamic_cast<TButton*>(control);
        if (!button || !button->font_) continue;
        HFONT own = button->font_;
        button->font_ = RescaledFont(own, dpi, from);
        SendMessageW(button->handle_, WM_SETFONT, reinterpret_cast<WPARAM>(button->font_), TRUE);
        DeleteObject(own);
    }
}

bool ControlAccess::PreTranslate(MSG& msg) {
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        TControl* target = Of(msg.hwnd);
        TForm* form = FormOf(msg.hwnd);
        if (!form) return false;
        const TShiftState shift = CurrentShift();
        auto key = static_cast<uint16_t>(msg.wParam);
        // The focused control sees the key first; its answer, or a key of 0, ends the message.
        if (target) {
            bool consumed = false;
            Application().Guard([&] { consumed = target->KeyDown(key, shift); });
            if (consumed || key == 0) return true;
        }
        // Enter and Escape that no control took: the default and cancel buttons. Windows of
        // a control's own (a list's edit field) keep them.
        const bool enter = key == VK_RETURN;
        // Only plain Enter and Escape, and only in windows attached to a control, reach the
        // buttons.
        if ((!enter && key != VK_ESCAPE) || !target || shift.ctrl || shift.alt) return false;
        // The first visible, enabled button in creation order with the matching default or cancel
        // flag is clicked.
        for (TControl* control : ControlsOf(form->Handle())) {
            auto* button = dynamic_cast<TButton*>(control);
            if (!button || !Usable(button->Handle())) continue;
            if (enter ? button->default_ : button->cancel_) {
                button->Click();
                return true;
            }
        }
        return false;
    }
    if (msg.message == WM_SYSCHAR) {
        // Alt with a label's letter focuses the label's control.
        TForm* form = FormOf(msg.hwnd);
        if (!form) return false;
        char16_t letter = static_cast<char16_t>(msg.wParam);
        // Lowered so it matches the lower-case letter MnemonicOf gives.
        if (letter >= u'A' && letter <= u'Z') letter = static_cast<char16_t>(letter - u'A' + u'a');
        for (TControl* control : ControlsOf(form->Handle())) {
            auto* label = dynamic_cast<TLabel*>(control);
            if (!label || !IsWindowVisible(label->Handle())) continue;
            TControl* focus = label->FocusControlFor(letter);
            if (focus && Usable(focus->Handle())) {
                SetFocus(focus->Handle());
                // Selects the whole text of the focused field.
                SendMessageW(focus->Handle(), EM_SETSEL, 0, -1);
                return true;
            }
        }
    }
    return false;
}

namespace {

// Joins the dropped paths with '|' and releases the drop handle before any program code runs. The
// accepting callback is asked again at the drop, and onDrop runs only when there are files, a
// handler and a yes.
void Drop(TControl& control, HDROP drop, const std::function<void(const XString&)>& onDrop,
          const std::function<bool()>& accepting) {
    XString joined;
    // An index of 0xFFFFFFFF asks for the number of files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // One more element than the path's length for the terminator.
        std::vector<wchar_t> name(length + 1);
        DragQueryFileW(drop, i, name.data(), length + 1);
        if (!joined.empty()) joined += u'|';
        joined += FromWide(name.data(), length);
    }
    DragFinish(drop);
    (void)control;
    bool take = count > 0 && static_cast<bool>(onDrop);
    if (take && accepting) Application().Guard([&] { take = accepting(); });
    if (take) Application().Guard([&] { onDrop(joined); });
}

}  // namespace

LRESULT CALLBACK ControlAccess::Procedure(HWND window, UINT msg, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
    auto& control = *reinterpret_cast<TControl*>(data);
    // The window is going away, so the property and subclass are removed and the control forgets
    // its handle.
    if (msg == WM_NCDESTROY) {
        Detach(control);
        return DefSubclassProc(window, msg, wParam, lParam);
    }
    intptr_t result = 0;
    // Nothing thrown may cross the system's code between here and the loop.
    bool handled = false;
    // The control's own Message handler comes first; the cases below apply only when it declines.
    Application().Guard([&] { handled = control.Message(msg, wParam, lParam, result); });
    if (handled) return result;
    switch (msg) {
        case WM_COMMAND:
            // A control's WM_COMMAND reaches its parent with the control's handle in lParam, so
            // the sender's control runs it with the notification code. Menu commands carry no
            // handle and fall through.
            if (TControl* child = Of(reinterpret_cast<HWND>(lParam))) {
                if (child != &control) {
                    Application().Guard([&] { child->Command(HIWORD(wParam)); });
                    return 0;
                }
            }
            break;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            TControl* child = header ? Of(header->hwndFrom) : nullptr;
            if (child && child != &control) {
                Application().Guard([&] { handled = child->Notify(header, result); });
                if (handled) return result;
            }
            break;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
            // Colours apply only to window controls and radio groups; other controls leave the
            // request to the default.
            if (dynamic_cast<TWinControl*>(&control) || dynamic_cast<TRadioGroup*>(&control))
                return Colours(msg, reinterpret_cast<HDC>(wParam));
            break;
        case WM_ERASEBKGND:
            if (dynamic_cast<TWinControl*>(&control) || dynamic_cast<TRadioGroup*>(&control)) {
                RECT area;
                GetClientRect(window, &area);
                // Returning 1 tells the system the background is erased, in the look's window
                // colour.
                FillRect(reinterpret_cast<HDC>(wParam), &area, WindowBrush());
                return 1;
            }
            break;
        case WM_DROPFILES:
            Drop(control, reinterpret_cast<HDROP>(wParam), control.onDrop_, control.accepting_);
            return 0;
        case WM_SIZE: {
            // The default handling runs first, so the window has its new size before children are
            // realigned and the control is told it moved.
            const LRESULT done = DefSubclassProc(window, msg, wParam, lParam);
            if (auto* container = dynamic_cast<TWinControl*>(&control)) Resized(*container);
            control.Moved();
            return done;
        }
        default:
            break;
    }
    return DefSubclassProc(window, msg, wParam, lParam);
}

}  // namespace vcl::win
