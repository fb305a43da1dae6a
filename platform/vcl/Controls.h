// The standard controls of the VCL-like layer: Qt widgets on Linux, native
// controls on Windows. Positions and sizes are pixels at 96 DPI, scaled for
// the screen. Setting a text or a
// check state from code fires the same events as the user's change does.
//
// Captions of buttons, check boxes and labels mark the letter that goes with
// Alt by an "&" before it ("&&" is one "&"); Caption() is the text as shown.
//
// Ownership: each control creates its widget (window) as a child of its
// parent's; the toolkit destroys the widgets with the window, and on Windows
// a control destroys its own window. Where no window can be made (Windows
// without a desktop) the controls keep their state without one. The control
// objects themselves are members of their form and must be destroyed before
// the form's window (members are, as the form is their base). Every event
// handler runs through Application().Guard. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/XString.h"
#include "platform/vcl/Pictures.h"
#include "platform/vcl/VclTypes.h"

#ifdef _WIN32
struct HWND__;
struct HFONT__;
#else
class QWidget;
class QObject;
class QPushButton;
class QLineEdit;
class QLabel;
class QCheckBox;
class QProgressBar;
class QStatusBar;
class QGroupBox;
class QButtonGroup;
class QTreeWidget;
class QToolButton;
#endif

namespace vcl {

class TWinControl;
#ifdef _WIN32
namespace win {
struct ControlAccess;
}
#endif

// Pixels at 96 DPI to pixels on this screen.
int Scaled(int pixels);

class TControl {
  public:
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;
    virtual ~TControl();

#ifdef _WIN32
    // The control's window; null where no window can be made.
    HWND__* Handle() const {
        return handle_;
    }
#else
    QWidget* Widget() const {
        return widget_;
    }
#endif
    TWinControl* Parent() const {
        return parent_;
    }

    void SetBounds(int left, int top, int width, int height);
    void SetAlign(TAlign align);
    TAlign Align() const {
        return align_;
    }
    // Ties the control to edges of its parent from now on: its bounds and
    // the parent's size as they are now are the design it keeps to.
    void SetAnchors(TAnchors anchors);

    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    void SetHint(const XString& hint);
    XString Hint() const;
    void SetFocus();
    bool Focused() const;

    // Files dropped onto the control arrive joined with "|" (full paths, in
    // the order of the drop); an empty function stops accepting drops. Other
    // addresses (web pages) are refused, never pasted as text. While
    // `accepting` returns false every drop is refused (the pointer says so);
    // it is asked when a drag enters the control.
    void SetOnDropFiles(std::function<void(const XString& files)> onDrop,
                        std::function<bool()> accepting = {});

    intptr_t Tag = 0;

  protected:
#ifdef _WIN32
    // Takes over the window: it carries a pointer back to this control.
    TControl(HWND__* handle, TWinControl* parent);
    // For a form whose window goes before its control base does.
    void ForgetHandle() {
        handle_ = nullptr;
    }
    // The parent's window reports the control's WM_COMMAND notification code
    // and its WM_NOTIFY header; true when handled (result for WM_NOTIFY).
    virtual bool Command(unsigned code);
    virtual bool Notify(const void* header, intptr_t& result);
    // Every message to the control's own window before its class sees it;
    // true when handled.
    virtual bool Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result);
    // A key press for this control, before the message loop dispatches it;
    // true when it was consumed.
    virtual bool KeyDown(uint16_t& key, TShiftState shift);
    // The window's position and size changed.
    virtual void Moved() {}
#else
    TControl(QWidget* widget, TWinControl* parent);
    // For a form whose window goes before its control base does.
    void ForgetWidget() {
        widget_ = nullptr;
    }
#endif

  private:
    friend class TWinControl;
#ifdef _WIN32
    friend struct win::ControlAccess;
    void Place(int left, int top, int width, int height);
    HWND__* handle_;
    bool enabled_ = true;
    bool visible_ = true;
    XString hint_;
    std::function<void(const XString& files)> onDrop_;
    std::function<bool()> accepting_;
#else
    QWidget* widget_;
#endif
    TWinControl* parent_;
    TAlign align_ = TAlign::None;
    TAnchors anchors_;
    int setBounds_[4] = {0, 0, 0, 0};     // as last set, on this screen
    int designBounds_[4] = {0, 0, 0, 0};  // left, top, width, height when anchored
    int parentDesign_[2] = {0, 0};
#ifdef _WIN32
    int bounds_[4] = {0, 0, 0, 0};  // where it is now
#else
    std::unique_ptr<QObject> dropFilter_;
#endif
};

// A control that holds others and places its aligned children when it
// changes size (top, bottom, left, right, then the one filling the rest).
class TWinControl : public TControl {
  public:
    ~TWinControl() override;
    void Realign();
    // Room kept free inside the edges for aligned children.
    void SetPadding(int left, int top, int right, int bottom);

  protected:
#ifdef _WIN32
    TWinControl(HWND__* handle, TWinControl* parent);
    // The size of the area the children sit in (pixels on this screen).
    virtual void ClientSize(int& width, int& height) const;
#else
    TWinControl(QWidget* widget, TWinControl* parent);
#endif
    // The size the children's bounds were designed in (pixels on this screen).
    virtual void DesignSize(int& width, int& height) const;

  private:
    friend class TControl;
#ifdef _WIN32
    friend struct win::ControlAccess;
#endif
    void FollowAnchors();
    std::vector<TControl*> aligned_;
    std::vector<TControl*> anchored_;
    int padding_[4] = {0, 0, 0, 0};
#ifndef _WIN32
    std::unique_ptr<QObject> resizeFilter_;
#endif
};

class TButton : public TControl {
  public:
    explicit TButton(TWinControl* parent);
    ~TButton() override;
    void SetCaption(const XString& caption);
    XString Caption() const;
    // A picture beside the text, or below it when pictureBelowText.
    void SetPicture(TStockPicture picture, bool pictureBelowText = false);
    // Caption font size in points (0: the form's).
    void SetFontSize(int points);
    // Presses the button as a click would.
    void Click();
    // The default button takes Enter anywhere in its window (but on another
    // button) and shows the accent colour; the cancel button takes Escape.
    // A focused button always takes Enter.
    void SetDefault(bool isDefault);
    void SetCancel(bool isCancel);
    std::function<void()> OnClick;

  private:
#ifdef _WIN32
    friend struct win::ControlAccess;
    bool Command(unsigned code) override;
    bool KeyDown(uint16_t& key, TShiftState shift) override;
    void Moved() override;
    void ShowPicture();
    XString caption_;
    TStockPicture picture_{};
    bool pictureBelowText_ = false;
    bool default_ = false;
    bool cancel_ = false;
    HFONT__* font_ = nullptr;
    void* images_ = nullptr;  // the picture's image list
#else
    QPushButton* button_;
    std::unique_ptr<QObject> keyFilter_;
#endif
};

class TEdit : public TControl {
  public:
    explicit TEdit(TWinControl* parent);
    ~TEdit() override;
    XString Text() const;
    void SetText(const XString& text);
    std::function<void()> OnChange;
    std::function<void()> OnClick;

  private:
#ifdef _WIN32
    bool Command(unsigned code) override;
    bool Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;
    XString text_;
    bool settingText_ = false;
#else
    QLineEdit* edit_;
    std::unique_ptr<QObject> clickFilter_;
#endif
};

// Sizes itself to its caption.
class TLabel : public TControl {
  public:
    explicit TLabel(TWinControl* parent);
    void SetCaption(const XString& caption);
    XString Caption() const;
    // The control that its Alt key focuses.
    void SetFocusControl(TControl& control);

#ifdef _WIN32
    // The control its Alt key focuses, when the key is that of its caption.
    TControl* FocusControlFor(char16_t key) const;
#endif

  private:
#ifdef _WIN32
    friend struct win::ControlAccess;
    void FitToText();
    XString caption_;
    TControl* focusControl_ = nullptr;
#else
    QLabel* label_;
#endif
};

class TCheckBox : public TControl {
  public:
    explicit TCheckBox(TWinControl* parent);
    void SetCaption(const XString& caption);
    XString Caption() const;
    bool Checked() const;
    // A change fires OnClick, as a click does.
    void SetChecked(bool checked);
    std::function<void()> OnClick;

  private:
#ifdef _WIN32
    bool Command(unsigned code) override;
    XString caption_;
    bool checked_ = false;
#else
    QCheckBox* box_;
#endif
};

enum class TProgressBarState { Normal, Error, Paused };

class TProgressBar : public TControl {
  public:
    explicit TProgressBar(TWinControl* parent);
    int Min() const;
    int Max() const;
    void SetMax(int max);
    int Position() const;
    void SetPosition(int position);
    TProgressBarState State() const { return state_; }
    void SetState(TProgressBarState state);
    // An empty bar carrying a text instead of its percentage (bytes done where no total is
    // known); the next SetMax or SetPosition brings the percentage back.
    void ShowAmount(const XString& text);

  private:
    void Echo();
    void ShowPercentage();
#ifdef _WIN32
    bool Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;
    void Paint();
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    XString amount_;
#else
    QProgressBar* bar_;
#endif
    bool amountShown_ = false;
    TProgressBarState state_ = TProgressBarState::Normal;
};

// A status bar with one simple panel. A text too long for it is shortened in
// the middle, so that a path keeps its file name; the whole text is its tooltip.
class TStatusBar : public TControl {
  public:
    explicit TStatusBar(TWinControl* parent);
    XString SimpleText() const { return text_; }
    void SetSimpleText(const XString& text);
    // The text as it is shown now.
    XString ShownText() const;

  private:
#ifdef _WIN32
    void Moved() override;
    void Fit();
    XString shown_;
#else
    QLabel* label_;
#endif
    XString text_;
};

class TPanel : public TWinControl {
  public:
    explicit TPanel(TWinControl* parent);
};

class TGroupBox : public TWinControl {
  public:
    explicit TGroupBox(TWinControl* parent);
    void SetCaption(const XString& caption);
    XString Caption() const;

  private:
#ifdef _WIN32
    XString caption_;
#else
    QGroupBox* box_;
#endif
};

class TRadioGroup : public TControl {
  public:
    explicit TRadioGroup(TWinControl* parent);
    ~TRadioGroup() override;
    void SetCaption(const XString& caption);
    XString Caption() const;
    void SetItems(const std::vector<XString>& items);
    int ItemCount() const;
    // -1 when no item is selected.
    int ItemIndex() const;
    // Indexes outside the items select none.
    void SetItemIndex(int index);
    // The user chose an item.
    std::function<void()> OnClick;
#ifdef _WIN32
    HWND__* ItemHandle(int index) const;
#else
    QWidget* ItemWidget(int index) const;
#endif

  private:
#ifdef _WIN32
    bool Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;
    void Moved() override;
    void PlaceItems();
    XString caption_;
    std::vector<XString> items_;
    std::vector<HWND__*> buttons_;
    int itemIndex_ = -1;
#else
    QGroupBox* box_;
    QButtonGroup* group_;
#endif
};

// A list view in report style with one column: rows of text, one selected
// at most, texts editable in place.
class TListView : public TControl {
  public:
    explicit TListView(TWinControl* parent);
    ~TListView() override;
    void SetColumnCaption(const XString& caption);
    int Count() const;
    void Add(const XString& text);
    void Clear();
    void Delete(int index);
    XString ItemText(int index) const;
    void SetItemText(int index, const XString& text);
    // -1 when no row is selected.
    int Selected() const;
    void SetSelected(int index);
    // Starts editing the selected row's text in place.
    void EditSelected();
    bool Editing() const;
    // Groups changes into one repaint.
    void BeginUpdate();
    void EndUpdate();
    // Key presses while the list has the focus. Setting key to 0 keeps the
    // key from the list; otherwise it does what the platform's list does.
    std::function<void(uint16_t& key, TShiftState shift)> OnKeyDown;

  private:
#ifdef _WIN32
    bool Notify(const void* header, intptr_t& result) override;
    bool KeyDown(uint16_t& key, TShiftState shift) override;
    void Moved() override;
    std::vector<XString> items_;
    XString column_;
    int selected_ = -1;
    bool editing_ = false;
#else
    QTreeWidget* tree_;
    std::unique_ptr<QObject> keyFilter_;
#endif
};

enum class TUDBtnType { Next, Prev };  // Next is the upper arrow

class TUpDown : public TControl {
  public:
    explicit TUpDown(TWinControl* parent);
    ~TUpDown() override;
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int position);
    void Click(TUDBtnType button);
    std::function<void(TUDBtnType button)> OnClick;
#ifndef _WIN32
    QToolButton* UpButton() const {
        return up_;
    }
    QToolButton* DownButton() const {
        return down_;
    }
#endif

  private:
#ifdef _WIN32
    bool Notify(const void* header, intptr_t& result) override;
#else
    QToolButton* up_;
    QToolButton* down_;
#endif
    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
};

}  // namespace vcl
