// The forms' side of the Win32 message loop: the live forms, the program's
// posted messages, modal loops, focus, and how one message taken from the
// queue is handled (shortcuts, the controls' keys, the dialog keys). Internal
// to platform/vcl on Windows. Main (user-interface) thread only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/VclTypes.h"

namespace vcl {
class TForm;
}

namespace vcl::win::forms {

void Register(TForm& form);
void Unregister(TForm& form);

// Where no window can be made, whether the form counts as shown.
void SetShowing(TForm& form, bool showing);
bool IsShowing(const TForm& form);

// Gives every control of the form the font (buttons with their own keep theirs).
void SpreadFont(TForm& form, HFONT font);
// Focuses the form's first control that takes the focus, or the one it had.
void FocusFirst(TForm& form);
// Remembers the focused control when the form goes inactive and gives the
// focus back when it comes back; true when the message was handled.
bool Activation(TForm& form, WPARAM wParam);

// Disables the other top-level windows of the program, for a modal form.
std::vector<HWND> DisableOthers(const TForm& form);
void Enable(const std::vector<HWND>& windows);
// Handles messages until done() holds (asked after each) or the application
// ends; a WM_QUIT is left in the queue for the main loop.
void RunModal(const std::function<bool()>& done);
// Makes a waiting loop look at its condition again.
void Wake();

// Queues the message for the form's WindowProc, in posting order.
void Post(TForm& form, const TMessage& message);
// The message number the queued messages arrive with.
UINT PostedMessage();
// Hands the form's oldest queued message to its WindowProc.
void DeliverPosted(TForm& form);
// The same for the form a thread message names (a form without a window).
void DeliverPosted(uint64_t serial);

}  // namespace vcl::win::forms

namespace vcl::win::loop {

// Handles one message taken from the queue. True when it counts as an event
// for the idle hook (timers and wake-ups do not).
bool Handle(MSG& msg);

}  // namespace vcl::win::loop
