/*
 * Wraps Qt widgets in the VCL-like control classes. Each control holds the widget it creates under
 * its parent's widget, forwards its properties to it, and turns Qt signals and filtered events
 * into calls of std::function handlers through Application().Guard, so anything a handler throws
 * reaches the application's exception hook. A TWinControl keeps lists of its aligned and anchored
 * children and lays them out again on every resize of its widget, using the layout helpers. Sizes
 * given in design pixels are scaled to the primary screen's logical DPI. In terminal mode the
 * progress bar and status bar also echo their state through the terminal helpers.
 */
#include "platform/vcl/Controls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/vcl/Application.h"
#include "platform/vcl/Layout.h"
#include "platform/vcl/PictureButton.h"
#include "platform/vcl/PictureIcons.h"
#include "platform/vcl/QtText.h"
#include "platform/vcl/Terminal.h"

namespace vcl {

namespace {

// A null parent gives a null Qt parent, so the widget becomes a top-level window.
QWidget* WidgetOf(TWinControl* parent) {
    return parent ? parent->Widget() : nullptr;
}

// Calls a function for the events of one kind that reach a widget.
class EventTap : public QObject {
  public:
    using Handler = std::function<bool(QEvent*)>;  // true: the event is consumed
    // The tap lives as long as the unique_ptr that holds it; deleting a QObject that filters
    // events also takes it out of the widget's filter list, which is how SetOnDropFiles replaces
    // an earlier tap.
    EventTap(QWidget* widget, Handler handler) : handler_(std::move(handler)) {
        widget->installEventFilter(this);
    }
    // Returning true keeps the event from the widget; false lets the widget handle it as well.
    bool eventFilter(QObject*, QEvent* event) override { return handler_(event); }

  private:
    Handler handler_;
};

// Either all dropped addresses as local paths or an empty list: one address that is not a local
// file, such as an http link next to a file, rejects the whole drop.
QStringList LocalFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return {};
        files << url.toLocalFile();
    }
    return files;
}

// Maps only the keys the list view reacts to; every other key gives 0, which the list's key filter
// treats as not its own.
uint16_t VirtualKey(int key) {
    switch (key) {
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_F2:
            return VK_F2;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        default:
            return 0;
    }
}

// A label that shortens its text in the middle to the width it has.
class MiddleElidedLabel : public QLabel {
  public:
    // The whole text is kept for later re-elision and shown whole as the tooltip, while the label
    // itself shows the shortened form.
    void SetWholeText(const QString& text) {
        whole_ = text;
        setToolTip(text);
        Fit();
    }

  protected:
    // The base handler runs first so that contentsRect already has the new width when the text is
    // shortened again.
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

  private:
    void Fit() {
        // Middle elision keeps the start and the end of the text, so a long path keeps both its
        // first folders and its file name.
        setText(fontMetrics().elidedText(whole_, Qt::ElideMiddle, contentsRect().width()));
    }
    QString whole_;
};

// The tree's state tells whether a row is being edited.
class ListTree : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;
    // state() is protected in Qt's item views, so this subclass exists to read it from
    // TListView::Editing.
    bool IsEditing() const { return state() == EditingState; }
};

}  // namespace

// The factor is worked out once, on the first call, and later DPI changes are not seen; without a
// primary screen 96 dpi is assumed, giving 1.0. At 144 dpi the factor is 1.5 and Scaled(75) =
// lround(112.5) = 113.
int Scaled(int pixels) {
    static const double factor = [] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
        return dpi > 0 ? dpi / 96.0 : 1.0;
    }();
    return static_cast<int>(std::lround(pixels * factor));
}

// --- TControl ---------------------------------------------------------------

TControl::TControl(QWidget* widget, TWinControl* parent) : widget_(widget), parent_(parent) {}

// Blocking signals keeps the lambdas that capture this from running after it is gone. Leaving the
// parent's lists keeps Realign and FollowAnchors off a dead pointer; parent_ is null when the
// parent's destructor ran first.
TControl::~TControl() {
    // The widget outlives this object until its window goes: no more events.
    if (widget_) widget_->blockSignals(true);
    if (parent_ && align_ != TAlign::None) std::erase(parent_->aligned_, this);
    if (parent_) std::erase(parent_->anchored_, this);
}

// The scaled bounds are stored in setBounds_ and applied at once. With a factor of 1.5,
// SetBounds(10, 20, 100, 30) gives 15, 30, 150, 45. For an aligned control the parent's Realign
// then runs and may override the position and size along the aligned edge.
void TControl::SetBounds(int left, int top, int width, int height) {
    setBounds_[0] = Scaled(left);
    setBounds_[1] = Scaled(top);
    setBounds_[2] = Scaled(width);
    setBounds_[3] = Scaled(height);
    widget_->setGeometry(setBounds_[0], setBounds_[1], setBounds_[2], setBounds_[3]);
    if (parent_ && align_ != TAlign::None) parent_->Realign();
}

bool TControl::Enabled() const {
    return widget_->isEnabled();
}
void TControl::SetEnabled(bool enabled) {
    widget_->setEnabled(enabled);
}
bool TControl::Visible() const {
    return widget_->isVisible();
}
void TControl::SetVisible(bool visible) {
    widget_->setVisible(visible);
}
void TControl::SetHint(const XString& hint) {
    widget_->setToolTip(ToQt(hint));
}

XString TControl::Hint() const {
    return FromQt(widget_->toolTip());
}

// isVisible is false until the control and every ancestor are shown, so calling this before the
// form is shown throws.
void TControl::SetFocus() {
    // As on the platform the windows were written for: focusing a control
    // that cannot take the focus is an error the caller may catch.
    if (!widget_->isEnabled() || !widget_->isVisible())
        throw Exception(u"Cannot focus a disabled or invisible window");
    widget_->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const {
    return widget_->hasFocus();
}

// Any earlier drop tap is removed first; an empty onDrop only switches drops off. accepting is
// asked on DragEnter and on Drop, not on every DragMove.
void TControl::SetOnDropFiles(std::function<void(const XString& files)> onDrop,
                              std::function<bool()> accepting) {
    dropFilter_.reset();
    widget_->setAcceptDrops(static_cast<bool>(onDrop));
    if (!onDrop) return;
    // The tap's lambda holds its own copies of both functions.
    dropFilter_ = std::make_unique<EventTap>(widget_, [onDrop, accepting](QEvent* event) {
        switch (event->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* drag = static_cast<QDragMoveEvent*>(event);
                // Plain text is the widget's own business; addresses are ours.
                if (!drag->mimeData() || !drag->mimeData()->hasUrls()) return false;
                // A drag with any non-local address is refused here, even if it also carries
                // files.
                bool take = !LocalFiles(drag->mimeData()).isEmpty();
                // When DragEnter is ignored, Qt sends the widget no further DragMove or Drop for
                // that drag, so asking once at entry decides the whole hover.
                if (take && accepting && event->type() == QEvent::DragEnter)
                    Application().Guard([&] { take = accepting(); });
                if (take)
                    drag->acceptProposedAction();
                else
                    drag->ignore();
                // Consuming URL drags keeps widgets such as a line edit from inserting the
                // addresses as text themselves.
                return true;
            }
            case QEvent::Drop: {
                auto* drop = static_cast<QDropEvent*>(event);
                if (!drop->mimeData() || !drop->mimeData()->hasUrls()) return false;
                const QStringList files = LocalFiles(drop->mimeData());
                bool take = !files.isEmpty();
                if (take && accepting) Application().Guard([&] { take = accepting(); });
                if (!take) {
                    drop->ignore();
                    return true;
                }
                drop->acceptProposedAction();
                // The paths are joined with '|': dropping /a/x.txt and /b/y.txt passes
                // "/a/x.txt|/b/y.txt". The drop is accepted before the handler runs, and the
                // handler's exceptions go to HandleException.
                Application().Guard([&] { onDrop(FromQt(files.join(QLatin1Char('|')))); });
                return true;
            }
            default:
                return false;
        }
    });
}

// --- TWinControl ------------------------------------------------------------

TWinControl::TWinControl(QWidget* widget, TWinControl* parent) : TControl(widget, parent) {
    // Every resize of the container first lays out its aligned children, then its anchored ones;
    // returning false lets the widget handle the resize too.
    resizeFilter_ = std::make_unique<EventTap>(widget, [this](QEvent* event) {
        if (event->type() == QEvent::Resize) {
            Realign();
            FollowAnchors();
        }
        return false;
    });
}

// Children may outlive their container; clearing their parent_ keeps their destructors from
// erasing themselves from lists that are gone.
TWinControl::~TWinControl() {
    for (TControl* child : aligned_)
        child->parent_ = nullptr;
    for (TControl* child : anchored_)
        child->parent_ = nullptr;
}

// Each anchored child is placed from its own design bounds and the parent's design size against
// the parent's current size, so every pass starts from design values rather than from the child's
// present geometry.
void TWinControl::FollowAnchors() {
    for (TControl* child : anchored_) {
        const int* d = child->designBounds_;
        const layout::Box box = layout::Anchored(
            child->anchors_, layout::Box{d[0], d[1], d[2], d[3]}, child->parentDesign_[0],
            child->parentDesign_[1], Widget()->width(), Widget()->height());
        child->widget_->setGeometry(box.left, box.top, box.width, box.height);
    }
}

// The free area is the contents rect shrunk by padding in the order left, top, right, bottom: a
// 400x300 contents rect with padding 4 on every side gives a box at 4,4 of 392x292. Children are
// placed alignment by alignment in kAlignOrder, and within one alignment in list order, each with
// its current width and height.
void TWinControl::Realign() {
    const QRect area =
        Widget()->contentsRect().adjusted(padding_[0], padding_[1], -padding_[2], -padding_[3]);
    layout::Box free{area.left(), area.top(), area.width(), area.height()};
    for (TAlign which : layout::kAlignOrder) {
        for (TControl* child : aligned_) {
            if (child->align_ != which) continue;
            QWidget* w = child->widget_;
            // The same free box goes to every TakeAligned call in turn, so the order of the loops
            // decides which child gets the outer edge.
            const layout::Box box = layout::TakeAligned(which, w->width(), w->height(), free);
            w->setGeometry(box.left, box.top, box.width, box.height);
        }
    }
}

// --- TButton ----------------------------------------------------------------

TButton::TButton(TWinControl* parent)
    : TControl(new PictureButton(WidgetOf(parent)), parent),
      button_(static_cast<QPushButton*>(Widget())) {
    // With auto-default off, Qt would hand Return to the dialog's default button instead of this
    // one, so the key filter below clicks the focused button itself.
    button_->setAutoDefault(false);
    // clicked also fires for Click() from code, so OnClick runs for programmatic clicks as well.
    QObject::connect(button_, &QPushButton::clicked, [this] {
        if (OnClick) Application().Guard(OnClick);
    });
    keyFilter_ = std::make_unique<EventTap>(button_, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        // The key is consumed after the click, so it does not reach the window's default button as
        // well.
        button_->click();
        return true;
    });
}

TButton::~TButton() = default;

void TButton::SetCaption(const XString& caption) {
    button_->setText(ToQt(caption));
}
XString TButton::Caption() const {
    return FromQt(VisibleCaption(button_->text()));
}

void TButton::SetDefault(bool isDefault) {
    button_->setDefault(isDefault);
    button_->update();
}

void TButton::SetCancel(bool isCancel) {
    // The cancel mark is only stored as a dynamic Qt property on the button; nothing here acts on
    // it.
    button_->setProperty(kCancelProperty, isCancel);
}

void TButton::SetPicture(TStockPicture picture, bool pictureBelowText) {
    auto* button = static_cast<PictureButton*>(button_);
    button->setIcon(PictureIcon(picture));
    button->SetPictureBelowText(pictureBelowText);
}

// A size of zero or less keeps the current point size and sets the font back unchanged.
void TButton::SetFontSize(int points) {
    QFont font = button_->font();
    if (points > 0) font.setPointSize(points);
    button_->setFont(font);
}

void TButton::Click() {
    button_->click();
}

// --- TEdit ------------------------------------------------------------------

TEdit::TEdit(TWinControl* parent)
    : TControl(new QLineEdit(WidgetOf(parent)), parent), edit_(static_cast<QLineEdit*>(Widget())) {
    // textChanged also fires for SetText, unlike textEdited, so OnChange runs for changes made
    // from code too.
    QObject::connect(edit_, &QLineEdit::textChanged, [this] {
        if (OnChange) Application().Guard(OnChange);
    });
    // Any mouse button release counts as a click; the event still reaches the edit, so placing the
    // cursor works as usual.
    clickFilter_ = std::make_unique<EventTap>(edit_, [this](QEvent* event) {
        if (event->type() == QEvent::MouseButtonRelease && OnClick) Application().Guard(OnClick);
        return false;
    });
}

TEdit::~TEdit() = default;

XString TEdit::Text() const {
    return FromQt(edit_->text());
}
void TEdit::SetText(const XString& text) {
    edit_->setText(ToQt(text));
    // A long list set from code shows its beginning, not its end.
    edit_->setCursorPosition(0);
}

// --- TLabel -----------------------------------------------------------------

TLabel::TLabel(TWinControl* parent)
    : TControl(new QLabel(WidgetOf(parent)), parent), label_(static_cast<QLabel*>(Widget())) {}

// The width follows the text exactly, while the height only grows, so a label made taller by
// SetBounds keeps its height.
void TLabel::SetCaption(const XString& caption) {
    label_->setText(ToQt(caption));
    // Labels size themselves to their text.
    label_->resize(label_->sizeHint().width(),
                   std::max(label_->height(), label_->sizeHint().height()));
}
XString TLabel::Caption() const {
    return FromQt(VisibleCaption(label_->text()));
}

void TLabel::SetFocusControl(TControl& control) {
    // A mnemonic in the label's caption then moves the focus to that control's widget.
    label_->setBuddy(control.Widget());
}

// --- TCheckBox --------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl* parent)
    : TControl(new QCheckBox(WidgetOf(parent)), parent), box_(static_cast<QCheckBox*>(Widget())) {
    // toggled fires in both directions and also for SetChecked, but only when the state really
    // changes, so setting the current state again runs no OnClick.
    QObject::connect(box_, &QCheckBox::toggled, [this] {
        if (OnClick) Application().Guard(OnClick);
    });
}

void TCheckBox::SetCaption(const XString& caption) {
    box_->setText(ToQt(caption));
}
XString TCheckBox::Caption() const {
    return FromQt(VisibleCaption(box_->text()));
}
bool TCheckBox::Checked() const {
    return box_->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
    box_->setChecked(checked);
}

// --- TProgressBar -----------------------------------------------------------

TProgressBar::TProgressBar(TWinControl* parent)
    : TControl(new QProgressBar(WidgetOf(parent)), parent),
      bar_(static_cast<QProgressBar*>(Widget())) {
    // A fresh bar spans 0..100 with its percentage hidden until there is progress.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setFormat(QStringLiteral("%p%"));
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setTextVisible(false);
}

int TProgressBar::Min() const {
    return bar_->minimum();
}
int TProgressBar::Max() const {
    return bar_->maximum();
}
// Leaves amount mode first, which had set the range to 0..1; after ShowAmount, SetMax(500) gives
// 0..500 with the minimum untouched.
void TProgressBar::SetMax(int max) {
    ShowPercentage();
    bar_->setMaximum(max);
}
int TProgressBar::Position() const {
    return bar_->value();
}

void TProgressBar::SetPosition(int position) {
    ShowPercentage();
    // Out-of-range positions are clamped: with 0..100, 150 becomes 100 and -5 becomes 0, and the
    // text shows from a value of 1 onward.
    bar_->setValue(std::clamp(position, bar_->minimum(), bar_->maximum()));
    // The percentage once there is progress; an empty bar stays plain.
    bar_->setTextVisible(bar_->value() > bar_->minimum());
    Echo();
}

// The palette changes only when the state does; the Highlight colour is the filled part of the
// bar. The terminal echo happens on every call.
void TProgressBar::SetState(TProgressBarState state) {
    if (state != state_) {
        state_ = state;
        if (state == TProgressBarState::Normal) {
            bar_->setPalette(QPalette());
        } else {
            QPalette palette = bar_->palette();
            const QColor color = state == TProgressBarState::Error ? QColor(0xc4, 0x2b, 0x1c)
                                                                   : QColor(0xd8, 0xa1, 0x00);
            palette.setColor(QPalette::Highlight, color);
            bar_->setPalette(palette);
        }
    }
    Echo();
}

// Amount mode shows a fixed text instead of a percentage on an empty 0..1 bar; it lasts until
// SetMax or SetPosition switches back.
void TProgressBar::ShowAmount(const XString& text) {
    amountShown_ = true;
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bar_->setFormat(ToQt(text));
    bar_->setTextVisible(true);
    if (Application().TerminalMode()) terminal::Amount(text);
}

void TProgressBar::ShowPercentage() {
    if (!amountShown_) return;
    amountShown_ = false;
    bar_->setFormat(QStringLiteral("%p%"));
}

// Value and span are reported relative to the minimum in 64 bits, so the int subtractions cannot
// overflow: with 0..100 at 40 the terminal gets 40 of 100.
void TProgressBar::Echo() {
    if (!Application().TerminalMode()) return;
    const auto state = state_ == TProgressBarState::Error    ? terminal::ProgressState::Error
                       : state_ == TProgressBarState::Paused ? terminal::ProgressState::Paused
                                                             : terminal::ProgressState::Normal;
    terminal::Progress(int64_t{bar_->value()} - bar_->minimum(),
                       int64_t{bar_->maximum()} - bar_->minimum(), state);
}

// --- TStatusBar -------------------------------------------------------------

TStatusBar::TStatusBar(TWinControl* parent)
    : TControl(new QStatusBar(WidgetOf(parent)), parent), label_(new MiddleElidedLabel) {
    // The status bar's one label gets all the stretch, and no size grip is drawn.
    auto* bar = static_cast<QStatusBar*>(Widget());
    bar->setSizeGripEnabled(false);
    // The label must not ask for the room of its whole text.
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bar->addWidget(label_, 1);
}

void TStatusBar::SetSimpleText(const XString& text) {
    // text_ keeps the whole text, while ShownText returns what the label shows, which may be
    // elided.
    text_ = text;
    static_cast<MiddleElidedLabel*>(label_)->SetWholeText(ToQt(text));
    if (Application().TerminalMode()) terminal::StatusText(text);
}

XString TStatusBar::ShownText() const {
    return FromQt(label_->text());
}

// --- TPanel, TGroupBox ------------------------------------------------------

TPanel::TPanel(TWinControl* parent) : TWinControl(new QWidget(WidgetOf(parent)), parent) {}

TGroupBox::TGroupBox(TWinControl* parent)
    : TWinControl(new QGroupBox(WidgetOf(parent)), parent),
      box_(static_cast<QGroupBox*>(Widget())) {}

void TGroupBox::SetCaption(const XString& caption) {
    box_->setTitle(ToQt(caption));
}
XString TGroupBox::Caption() const {
    return FromQt(box_->title());
}

// --- TRadioGroup ------------------------------------------------------------

TRadioGroup::TRadioGroup(TWinControl* parent)
    : TControl(new QGroupBox(WidgetOf(parent)), parent),
      box_(static_cast<QGroupBox*>(Widget())),
      group_(new QButtonGroup(box_)) {
    // The layout belongs to the box; SetItems stacks the radio buttons in it.
    new QVBoxLayout(box_);
    // idToggled fires for both the button that loses the check and the one that gets it; keeping
    // only checked runs OnClick once per change, also for SetItemIndex from code.
    QObject::connect(group_, &QButtonGroup::idToggled, [this](int, bool checked) {
        if (checked && OnClick) Application().Guard(OnClick);
    });
}

// The button group is a child of the box and lives until the widget goes, so its signal must not
// reach this object afterwards.
TRadioGroup::~TRadioGroup() {
    group_->blockSignals(true);
}

void TRadioGroup::SetCaption(const XString& caption) {
    box_->setTitle(ToQt(caption));
}
XString TRadioGroup::Caption() const {
    return FromQt(box_->title());
}

// All old buttons go first; the new ones get ids 0, 1, 2... equal to their item indices, so
// checkedId is the item index, and -1 while no item is checked, as right after this call.
void TRadioGroup::SetItems(const std::vector<XString>& items) {
    for (QAbstractButton* button : group_->buttons()) {
        group_->removeButton(button);
        delete button;
    }
    int id = 0;
    for (const XString& item : items) {
        auto* button = new QRadioButton(ToQt(item), box_);
        group_->addButton(button, id++);
        box_->layout()->addWidget(button);
    }
}

int TRadioGroup::ItemCount() const {
    return static_cast<int>(group_->buttons().size());
}
int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

// An index with no button, such as -1 or one past the end, clears the check instead.
void TRadioGroup::SetItemIndex(int index) {
    if (QAbstractButton* button = group_->button(index)) {
        button->setChecked(true);
        return;
    }
    // No item: an exclusive group cannot uncheck its last button.
    if (QAbstractButton* checked = group_->checkedButton()) {
        // Exclusivity is switched off only for the moment of unchecking; the idToggled that
        // follows carries checked false and runs no OnClick.
        group_->setExclusive(false);
        checked->setChecked(false);
        group_->setExclusive(true);
    }
}

// Null for an index with no item.
QWidget* TRadioGroup::ItemWidget(int index) const {
    return group_->button(index);
}

// --- TListView --------------------------------------------------------------

TListView::TListView(TWinControl* parent)
    : TControl(new ListTree(WidgetOf(parent)), parent), tree_(static_cast<QTreeWidget*>(Widget())) {
    // One column with no root decoration makes the tree a flat list; clicking a row that is
    // already selected starts renaming it.
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked);
    tree_->header()->setStretchLastSection(true);
    // Only keys VirtualKey knows reach OnKeyDown; if key is 0 after the handler, the press is
    // consumed and the list does nothing with it.
    keyFilter_ = std::make_unique<EventTap>(tree_, [this](QEvent* event) {
        if (event->type() != QEvent::KeyPress) return false;
        auto* press = static_cast<QKeyEvent*>(event);
        uint16_t key = VirtualKey(press->key());
        if (key == 0) return false;
        const Qt::KeyboardModifiers mods = press->modifiers();
        const TShiftState shift{(mods & Qt::ShiftModifier) != 0, (mods & Qt::ControlModifier) != 0,
                                (mods & Qt::AltModifier) != 0};
        if (OnKeyDown) Application().Guard([&] { OnKeyDown(key, shift); });
        if (key == 0) return true;
        if (key == VK_RETURN || key == VK_ESCAPE) {
            // Not the list's: on to the window (its default or cancel button).
            event->ignore();
            return true;
        }
        if ((key == VK_UP || key == VK_DOWN) && shift.ctrl) {
            // Ctrl with an arrow moves the focus mark, not the selection.
            const QModelIndex current = tree_->currentIndex();
            // The new row is the current row plus or minus one, or row 0 without a current row; at
            // row 0, Ctrl+Up gives -1, nothing moves, yet the key is still consumed.
            const int row = current.isValid() ? current.row() + (key == VK_UP ? -1 : 1) : 0;
            if (row >= 0 && row < tree_->topLevelItemCount())
                tree_->selectionModel()->setCurrentIndex(tree_->model()->index(row, 0),
                                                         QItemSelectionModel::NoUpdate);
            return true;
        }
        return false;
    });
}

TListView::~TListView() = default;

void TListView::SetColumnCaption(const XString& caption) {
    tree_->setHeaderLabel(ToQt(caption));
}
int TListView::Count() const {
    return tree_->topLevelItemCount();
}

void TListView::Add(const XString& text) {
    // Every added row can be renamed in place.
    auto* item = new QTreeWidgetItem(tree_, QStringList{ToQt(text)});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void TListView::Clear() {
    tree_->clear();
}

void TListView::Delete(int index) {
    // An out-of-range index is ignored; takeTopLevelItem hands the item over, so it is deleted
    // here.
    if (index >= 0 && index < Count()) delete tree_->takeTopLevelItem(index);
}

XString TListView::ItemText(int index) const {
    const QTreeWidgetItem* item = tree_->topLevelItem(index);
    return item ? FromQt(item->text(0)) : XString();
}

void TListView::SetItemText(int index, const XString& text) {
    if (QTreeWidgetItem* item = tree_->topLevelItem(index)) item->setText(0, ToQt(text));
}

int TListView::Selected() const {
    const QList<QTreeWidgetItem*> selected = tree_->selectedItems();
    return selected.isEmpty() ? -1 : tree_->indexOfTopLevelItem(selected.first());
}

// In single selection, making an item current also selects it; an index with no item clears both
// selection and current item.
void TListView::SetSelected(int index) {
    if (QTreeWidgetItem* item = tree_->topLevelItem(index)) {
        tree_->setCurrentItem(item);
        return;
    }
    tree_->clearSelection();
    tree_->setCurrentItem(nullptr);
}

void TListView::EditSelected() {
    const int index = Selected();
    // The editor opens on the selected row; Editing reports it through the tree's state until the
    // edit ends.
    if (index >= 0) tree_->editItem(tree_->topLevelItem(index), 0);
}

bool TListView::Editing() const {
    return static_cast<ListTree*>(tree_)->IsEditing();
}

// These calls do not nest: a single EndUpdate turns painting on again whatever number of
// BeginUpdate calls came before.
void TListView::BeginUpdate() {
    tree_->setUpdatesEnabled(false);
}
void TListView::EndUpdate() {
    tree_->setUpdatesEnabled(true);
}

// --- TUpDown ----------------------------------------------------------------

TUpDown::TUpDown(TWinControl* parent)
    : TControl(new QWidget(WidgetOf(parent)), parent),
      up_(new QToolButton(Widget())),
      down_(new QToolButton(Widget())) {
    // The two arrow buttons share the widget's height without margins or spacing; the Ignored
    // policy lets them shrink to any size, and NoFocus keeps the focus where it was when they are
    // clicked.
    auto* layout = new QVBoxLayout(Widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        button->setArrowType(button == up_ ? Qt::UpArrow : Qt::DownArrow);
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    // The upper arrow reports Next and the lower one Prev.
    QObject::connect(up_, &QToolButton::clicked, [this] { Click(TUDBtnType::Next); });
    QObject::connect(down_, &QToolButton::clicked, [this] { Click(TUDBtnType::Prev); });
}

// The arrow buttons are children of the widget and may outlive this object, so their clicks must
// no longer call Click.
TUpDown::~TUpDown() {
    up_->blockSignals(true);
    down_->blockSignals(true);
}

}  // namespace vcl
