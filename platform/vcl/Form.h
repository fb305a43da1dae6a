// Forms: top-level windows with a client area of a designed size, an
// optional main menu, a modal show with a modal result, a close event, and a
// window procedure that receives posted messages (replace WindowProc to hook
// it, keeping the previous one to pass other messages on).
//
// The first form created becomes the application's main form; closing it
// ends the application. Other forms are dialogs above the main form.
// A form owns its window; the controls that are its members must be
// declared after it (they are: it is their base). Main thread only.
#pragma once

#include <functional>

#include "platform/vcl/Controls.h"

class QEventLoop;
class QCloseEvent;

namespace vcl {

enum class TPosition { Designed, ScreenCenter, MainFormCenter };
enum class TBorderStyle { Single, Sizeable };

class FormWindow;

class TForm : public TWinControl {
  public:
    TForm();
    ~TForm() override;

    // The top-level window; Widget() is the client area.
    QWidget* Window() const;

    void SetCaption(const XString& caption);
    XString Caption() const;
    // The client area in pixels at 96 DPI.
    void SetClientSize(int width, int height);
    void SetFont(const XString& family, int points);
    void SetPosition(TPosition position) { position_ = position; }
    void SetBorderStyle(TBorderStyle style);

    void Show();
    void Hide();
    bool Showing() const;
    // Closes as the title bar's close button does: OnClose decides.
    void Close();

    // Shows the form and runs a modal loop until ModalResult is set or the
    // form is closed (mrCancel).
    virtual TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result);
    bool Modal() const { return modalLoop_ != nullptr; }

    // Called when the form is about to close; Action may be changed to
    // TCloseAction::None to keep it open.
    std::function<void(TCloseAction& action)> OnClose;

    using TWndMethod = std::function<void(TMessage& message)>;
    // Receives every posted message; the default handles none.
    TWndMethod WindowProc;
    // Queues a message for WindowProc; it runs when the event loop next
    // processes events.
    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

  protected:
    void DesignSize(int& width, int& height) const override;

  private:
    friend class FormWindow;
    void HandleClose(QCloseEvent* event);
    void Dispatch(TMessage& message);
    void PlaceOnScreen();
    void ApplyClientSize();

    FormWindow* window_;
    TPosition position_ = TPosition::Designed;
    TBorderStyle borderStyle_ = TBorderStyle::Sizeable;
    TModalResult modalResult_ = mrNone;
    QEventLoop* modalLoop_ = nullptr;
    bool placed_ = false;
    int designWidth_ = 0;
    int designHeight_ = 0;
};

}  // namespace vcl
