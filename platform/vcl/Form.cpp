/*
 * Builds each form on a toolkit window: a FormWindow holds a ClientArea that TForm uses as its
 * control widget. The two point at each other through form_ and window_, and each clears the
 * other's pointer when it is destroyed. The window passes close requests, unclaimed Enter and
 * Escape, and posted MessageEvents to the form. TForm sizes the client area from its designed
 * size, places the window on the screen or over the main form, and runs a modal show in a nested
 * QEventLoop that SetModalResult or a close ends. The first form constructed while no main form is
 * set becomes the main form, and accepting its close terminates the application.
 */
#include "platform/vcl/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include "platform/vcl/Application.h"
#include "platform/vcl/PictureButton.h"
#include "platform/vcl/QtText.h"

namespace vcl {

namespace {

// A custom event type that carries a TMessage through the toolkit's event queue, so that
// PostMessage can hand the message to the window's event() later.
class MessageEvent : public QEvent {
  public:
    static QEvent::Type Kind() {
        // Registered once, on first use. Every later call returns the same type, so event() can
        // recognise these events by comparing against Kind().
        static const auto kind = static_cast<QEvent::Type>(QEvent::registerEventType());
        return kind;
    }
    explicit MessageEvent(const TMessage& message) : QEvent(Kind()), message_(message) {}
    const TMessage& Message() const { return message_; }

  private:
    TMessage message_;
};

// The client area reports its designed size, so the window opens at it.
class ClientArea : public QWidget {
  public:
    using QWidget::QWidget;
    // Stays an invalid QSize until ApplyClientSize sets designSize_, so until then the window gets
    // no designed size from its client.
    QSize sizeHint() const override { return designSize_.isValid() ? designSize_ : QSize(); }
    QSize designSize_;
};

}  // namespace

// The top-level window behind a TForm. It is created together with its ClientArea and is found
// again from the client through window().
class FormWindow : public QWidget {
  public:
    FormWindow() : client_(new ClientArea(this)) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(client_);
    }
    // When the window is deleted first, the form's window_ becomes null, and Showing() and
    // ShowModal() check for that.
    ~FormWindow() override {
        if (form_) form_->window_ = nullptr;
    }

    TForm* form_ = nullptr;
    ClientArea* client_;

  protected:
    // A window with no form closes without asking. When it has a form, HandleClose decides whether
    // to accept the close.
    void closeEvent(QCloseEvent* event) override {
        if (form_)
            form_->HandleClose(event);
        else
            event->accept();
    }
    // Enter and Escape that no control took: the default and cancel buttons.
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Keys pressed with any modifier, and all other keys, go to the base class unchanged.
        if ((enter || key == Qt::Key_Escape) && event->modifiers() == Qt::NoModifier) {
            // The first enabled, visible button that matches wins. Enter matches the default
            // button, and Escape matches a button that carries the kCancelProperty property.
            for (QPushButton* button : findChildren<QPushButton*>()) {
                const bool chosen =
                    enter ? button->isDefault() : button->property(kCancelProperty).toBool();
                if (chosen && button->isEnabled() && button->isVisible()) {
                    button->click();
                    return;
                }
            }
        }
        QWidget::keyPressEvent(event);
    }
    bool event(QEvent* event) override {
        // Only MessageEvents are handled here; every other event keeps the toolkit's own handling.
        if (event->type() != MessageEvent::Kind()) return QWidget::event(event);
        if (form_) {
            // Copied so that Dispatch can take a non-const reference.
            TMessage message = static_cast<MessageEvent*>(event)->Message();
            form_->Dispatch(message);
        }
        // Returns true even when there is no form, so the event counts as handled.
        return true;
    }
};

namespace {

// Creates the FormWindow and returns its client area. The window is reached again from the client
// through window(), and TForm's destructor deletes it.
QWidget* NewFormClient() {
    Application().InitializeDefault();  // forms need the toolkit
    return (new FormWindow)->client_;
}

}  // namespace

// Widget() is the client area, so its window() is the FormWindow that NewFormClient made; the
// static_cast depends on that.
TForm::TForm()
    : TWinControl(NewFormClient(), nullptr), window_(static_cast<FormWindow*>(Widget()->window())) {
    window_->form_ = this;
    // The first form constructed while no main form is set becomes the main form.
    if (!Application().MainForm()) Application().SetMainForm(this);
}

TForm::~TForm() {
    if (Application().MainForm() == this) Application().SetMainForm(nullptr);
    // The client area is a child of the window, so deleting the window below also deletes it;
    // ForgetWidget is called before that happens.
    ForgetWidget();
    if (window_) {
        // Cleared first, so that the window's destructor does not write back into this form.
        window_->form_ = nullptr;
        delete window_;
    }
}

QWidget* TForm::Window() const {
    return window_;
}

void TForm::SetCaption(const XString& caption) {
    window_->setWindowTitle(ToQt(caption));
}
XString TForm::Caption() const {
    return FromQt(window_->windowTitle());
}

// Both dimensions go through Scaled, as in ApplyClientSize, so the reported size and the client's
// size hint agree.
void TForm::DesignSize(int& width, int& height) const {
    width = Scaled(designWidth_);
    height = Scaled(designHeight_);
}

// Applies the design size and the border style. It sets the client's size hint, the window flags
// and the size constraints, then fits the window to them.
void TForm::ApplyClientSize() {
    ClientArea* client = window_->client_;
    client->designSize_ = QSize(Scaled(designWidth_), Scaled(designHeight_));
    // A window of fixed size has nothing to maximise.
    if (borderStyle_ == TBorderStyle::Single)
        window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
    else
        window_->setWindowFlags(Qt::Window);
    // Single fixes both the client size and the window size. Sizeable makes the design size the
    // minimum and lets the window grow.
    if (borderStyle_ == TBorderStyle::Single) {
        client->setFixedSize(client->designSize_);
        window_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        // The designed size is the smallest that shows everything.
        client->setMinimumSize(client->designSize_);
        // Clears any fixed size left over from an earlier Single style.
        client->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        client->resize(client->designSize_);
        window_->layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
    }
    // Makes the window take the new hint and constraints right away.
    window_->adjustSize();
}

void TForm::SetFont(const XString& family, int points) {
    QFont font;
    // The designed face where the desktop has it, else a close sans face.
    font.setFamilies({ToQt(family), QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPointSize(points);
    window_->setFont(font);
}

// Centres the window on the main form's frame under MainFormCenter, when the main form is another
// form that is showing. Otherwise it centres on the primary screen's available area, and Designed
// leaves the position alone. Example: a 400x300 frame in a 1920x1040 area at the origin has centre
// (959, 519) and moves to (759, 369).
void TForm::PlaceOnScreen() {
    window_->adjustSize();
    // Takes, for each dimension, the larger of the frame size and the widget size.
    const QSize size = window_->frameGeometry().size().expandedTo(window_->size());
    TForm* mainForm = Application().MainForm();
    QRect area;
    if (position_ == TPosition::MainFormCenter && mainForm && mainForm != this &&
        mainForm->Showing()) {
        area = mainForm->Window()->frameGeometry();
    } else if (position_ != TPosition::Designed) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (screen) area = screen->availableGeometry();
    }
    // With no area to centre on, the window stays where it is. This covers Designed and the case
    // of no primary screen.
    if (!area.isValid()) return;
    window_->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

// Any form other than the main form becomes a dialog that is transient to the main form, so it
// stays above it.
void TForm::Show() {
    TForm* mainForm = Application().MainForm();
    if (mainForm && mainForm != this) {
        window_->setWindowFlag(Qt::Dialog);
        window_->winId();  // creates the native window, so it can be given a parent
        if (window_->windowHandle() && mainForm->Window()->windowHandle())
            window_->windowHandle()->setTransientParent(mainForm->Window()->windowHandle());
    }
    // Placement happens on the first show only, except under MainFormCenter, which centres again
    // on every show.
    if (!placed_ || position_ == TPosition::MainFormCenter) PlaceOnScreen();
    placed_ = true;
    window_->show();
    // Without a screen there is nothing to raise (the platform would say so).
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
        window_->raise();
        window_->activateWindow();
    }
}

void TForm::Hide() {
    window_->hide();
}
bool TForm::Showing() const {
    return window_ && window_->isVisible();
}
void TForm::Close() {
    window_->close();
}

// Resets the result, shows the form as application-modal and runs a nested loop until
// SetModalResult or HandleClose exits it.
TModalResult TForm::ShowModal() {
    modalResult_ = mrNone;
    window_->setWindowModality(Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    modalLoop_ = &loop;
    Application().BeginNestedLoop();
    // If a result was already set during Show, the loop is skipped entirely.
    if (modalResult_ == mrNone) loop.exec(QEventLoop::DialogExec);
    Application().EndNestedLoop();
    modalLoop_ = nullptr;
    // window_ is null if the window was destroyed while the loop ran.
    if (window_) {
        window_->hide();
        window_->setWindowModality(Qt::NonModal);
    }
    return modalResult_;
}

void TForm::SetModalResult(TModalResult result) {
    modalResult_ = result;
    // Setting mrNone does not end the loop; only a real result does.
    if (modalLoop_ && result != mrNone) modalLoop_->exit();
}

// The main form defaults to Free and any other form to Hide. OnClose may change the action, and
// None refuses the close.
void TForm::HandleClose(QCloseEvent* event) {
    const bool isMain = Application().MainForm() == this;
    TCloseAction action = isMain ? TCloseAction::Free : TCloseAction::Hide;
    if (OnClose) Application().Guard([&] { OnClose(action); });
    if (action == TCloseAction::None) {
        event->ignore();
        return;
    }
    event->accept();
    if (modalLoop_) {
        // Closing a modal form without a result reports mrCancel.
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        modalLoop_->exit();
    }
    // Accepting the close of the main form ends the application.
    if (isMain) Application().Terminate();
}

void TForm::PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    TMessage message;
    message.Msg = msg;
    message.WParam = wParam;
    message.LParam = lParam;
    // postEvent takes ownership of the event. The window's event() unpacks it when the loop
    // reaches it.
    QCoreApplication::postEvent(window_, new MessageEvent(message));
}

}  // namespace vcl
