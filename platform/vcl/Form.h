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

#ifndef _WIN32
class QEventLoop;
class QCloseEvent;
#endif

namespace vcl {

enum class TPosition { Designed, ScreenCenter, MainFormCenter };
enum class TBorderStyle { Single, Sizeable };

class FormWindow;

class TForm : public TWinControl {
  public:
    TForm();
    ~TForm() override;

#ifndef _WIN32
    // The top-level window; Widget() is the client area.
    QWidget* Window() const;
#endif

    void SetCaption(const XString& caption);
    XString Caption() const;
    // The client area in pixels at 96 DPI.
    void SetClientSize(int width, int height);
    void SetFont(const XString& family, int points);
    void SetPosition(TPosition position) {
        position_ = position;
    }
    void SetBorderStyle(TBorderStyle style);

    void Show();
    void Hide();
    bool Showing() const;
    // Closes as the title bar's close button does: OnClose decides.
    void Close();

    // Shows the form and runs a modal loop until ModalResult is set or the
    // form is closed (mrCancel).
    virtual TModalResult ShowModal();
    TModalResult ModalResult() const {
        return modalResult_;
    }
    void SetModalResult(TModalResult result);
#ifdef _WIN32
    bool Modal() const {
        return modalLoops_ > 0;
    }
#else
    bool Modal() const {
        return modalLoop_ != nullptr;
    }
#endif

    // Called when the form is about to close; Action may be changed to
    // TCloseAction::None to keep it open.
    std::function<void(TCloseAction& action)> OnClose;

    using TWndMethod = std::function<void(TMessage& message)>;
    // Receives every posted message; the default handles none.
    TWndMethod WindowProc;
    // Queues a message for WindowProc; it runs when the event loop next
    // processes events. (The name is a macro of the system's headers on Windows.)
#pragma push_macro("PostMessage")
#undef PostMessage
    void PostMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);
#pragma pop_macro("PostMessage")

  protected:
    void DesignSize(int& width, int& height) const override;
#ifdef _WIN32
    void ClientSize(int& width, int& height) const override;
#endif

  private:
    friend class FormWindow;
#ifdef _WIN32
    friend struct win::ControlAccess;
    // Asks OnClose; false when the form stays open.
    bool HandleClose();
    bool Message(unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t& result) override;
#else
    void HandleClose(QCloseEvent* event);
#endif
    void Dispatch(TMessage& message);
    void PlaceOnScreen();
    void ApplyClientSize();

#ifdef _WIN32
    XString caption_;
    HFONT__* font_ = nullptr;
    int dpi_ = 0;  // of the screen the window is on; 0: the system's
    int modalLoops_ = 0;
    bool closed_ = false;  // by the user or Close(), while a modal loop runs
#else
    FormWindow* window_;
#endif
    TPosition position_ = TPosition::Designed;
    TBorderStyle borderStyle_ = TBorderStyle::Sizeable;
    TModalResult modalResult_ = mrNone;
#ifndef _WIN32
    QEventLoop* modalLoop_ = nullptr;
#endif
    bool placed_ = false;
    int designWidth_ = 0;
    int designHeight_ = 0;
};

}  // namespace vcl
