// The terminal side of the layer, used in terminal mode (no display): status
// texts as lines on standard error, a single updating progress line when
// standard error is a terminal, message boxes as text and questions asked
// on standard input. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/XString.h"

namespace vcl::terminal {

enum class ProgressState { Normal, Paused, Error };

// Writes the text as one line unless it equals the last one written.
void StatusText(const XString& text);

// Redraws the progress line when its percentage or state changed; nothing
// when standard error is not a terminal.
void Progress(int64_t position, int64_t maximum, ProgressState state);

// Ends an open progress line so that the next output starts on a new line.
// A progress line that is a text (the bytes done of an input without a known size).
void Amount(const XString& text);
void EndProgressLine();

// Writes "caption: text"; for a question asks Yes or No on standard input
// when it is a terminal and answers No otherwise. Returns IDOK, IDYES or IDNO.
int Ask(const XString& text, const XString& caption, bool question);

// Writes one line of the program's own on standard error.
void Line(const XString& text);

}  // namespace vcl::terminal
