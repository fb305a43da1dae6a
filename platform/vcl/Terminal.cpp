/*
 * Writes the program's terminal output on standard error, keeping at most one progress line open
 * at the end of the output. Line erases an open progress line before its text and draws it again
 * after, so messages appear above the bar; StatusText goes through Line, while Ask ends the line
 * instead. Progress and Amount keep the latest percentage, state or text in file-level state and
 * redraw only when it changed or no line is open; an amount text takes the place of the bar.
 * EndProgressLine closes the line and forgets both, so nothing is redrawn until new progress
 * comes.
 */
#include "platform/vcl/Terminal.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include <cstdio>
#include <string>

#include "platform/vcl/VclTypes.h"

namespace vcl::terminal {

namespace {

#ifdef _WIN32
bool IsTerminal(FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

// Back to the start of the progress line, which is cleared by overwriting it:
// not every console takes the terminal sequence for it.
void EraseLine() {
    // The bar line is at most 52 columns ("100 % [" is 7, the bar 30, "]" 1 and " (read errors)"
    // 14), well under the 79 blanks.
    static const std::string blank = "\r" + std::string(79, ' ') + "\r";
    std::fputs(blank.c_str(), stderr);
}
#else
bool IsTerminal(FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

void EraseLine() {
    // Carriage return, then erase to the end of the line.
    std::fputs("\r\033[K", stderr);
}
#endif

XString lastStatus;
bool progressOpen = false;
int lastPercent = -1;
ProgressState lastState = ProgressState::Normal;
std::string lastAmount;

void ClearProgressLine() {
    // Only a drawn progress line is erased, so ordinary output is never overwritten.
    if (!progressOpen) return;
    EraseLine();
    progressOpen = false;
}

// Message texts may end their lines in blanks meant for a wide box.
std::string Tidy(const XString& text) {
    // Works on UTF-8 bytes; multi-byte characters have no byte equal to a blank, CR or newline, so
    // they pass untouched. Example: "a  \r\nb \n\n" becomes "a\nb".
    std::string out;
    for (char c : text.ToUtf8()) {
        if (c == '\r') continue;
        if (c == '\n')
            while (!out.empty() && out.back() == ' ')
                out.pop_back();
        out += c;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == '\n'))
        out.pop_back();
    return out;
}

void RedrawProgress() {
    // A pending amount text is drawn instead of the bar.
    if (!lastAmount.empty()) {
        EraseLine();
        std::fputs(lastAmount.c_str(), stderr);
        std::fflush(stderr);
        progressOpen = true;
        return;
    }
    // A negative percentage means there is no bar to draw, and progressOpen keeps its value.
    if (lastPercent < 0) return;
    constexpr int width = 30;
    // Example: 45 % gives 45 * 30 / 100 = 13 marks and 17 dots.
    const int filled = lastPercent * width / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(width - filled), '.');
    const char* note = lastState == ProgressState::Error    ? " (read errors)"
                       : lastState == ProgressState::Paused ? " (waiting)"
                                                            : "";
    EraseLine();
    std::fprintf(stderr, "%3d %% [%s]%s", lastPercent, bar.c_str(), note);
    std::fflush(stderr);
    progressOpen = true;
}

}  // namespace

void Line(const XString& text) {
    ClearProgressLine();
    std::fprintf(stderr, "%s\n", Tidy(text).c_str());
    std::fflush(stderr);
    RedrawProgress();
}

// An empty text is remembered but not written, so the text before it is written again if it comes
// back.
void StatusText(const XString& text) {
    if (text == lastStatus) return;
    lastStatus = text;
    if (!text.empty()) Line(text);
}

void Progress(int64_t position, int64_t maximum, ProgressState state) {
    if (!IsTerminal(stderr)) return;
    // Any Progress call drops a previous amount text, so the bar takes over.
    lastAmount.clear();
    int percent = 0;
    // Example: position 3 of 8 gives 37; a position at or past the maximum gives 100, and a
    // maximum of zero or less gives 0.
    if (maximum > 0 && position > 0)
        percent = static_cast<int>(position >= maximum ? 100 : position * 100 / maximum);
    // At zero percent a Paused or Error state still draws a line, so a waiting or failing start
    // shows.
    if (percent == 0 && state == ProgressState::Normal) {
        // Nothing done: no line (an idle bar, or a job about to start).
        ClearProgressLine();
        lastPercent = -1;
        return;
    }
    if (percent == lastPercent && state == lastState && progressOpen) return;
    lastPercent = percent;
    lastState = state;
    RedrawProgress();
}

void Amount(const XString& text) {
    if (!IsTerminal(stderr)) return;
    std::string shown = text.ToUtf8();
    if (shown == lastAmount && progressOpen) return;
    lastAmount = std::move(shown);
    RedrawProgress();
}

void EndProgressLine() {
    // The newline leaves the last bar visible above later output.
    if (progressOpen) std::fputc('\n', stderr);
    progressOpen = false;
    lastPercent = -1;
    lastAmount.clear();
}

int Ask(const XString& text, const XString& caption, bool question) {
    EndProgressLine();
    std::string message = Tidy(text);
    // Each line after a newline gets two spaces unless it is empty; for example "Error\nFile x"
    // becomes "Error\n  File x". The search resumes after the newline, past the inserted spaces.
    for (size_t at = message.find('\n'); at != std::string::npos; at = message.find('\n', at + 1))
        if (at + 1 < message.size() && message[at + 1] != '\n') message.insert(at + 1, "  ");
    std::fprintf(stderr, "%s: %s\n", caption.ToUtf8().c_str(), message.c_str());
    if (!question) {
        std::fflush(stderr);
        return IDOK;
    }
    if (!IsTerminal(stdin)) {
        std::fputs("  (no terminal to ask: answered No)\n", stderr);
        std::fflush(stderr);
        return IDNO;
    }
    std::fputs("  Yes or No? [y/N] ", stderr);
    std::fflush(stderr);
    char answer[64] = {};
    // End of input or a read error answers No; only the first character counts, so "yes" is Yes
    // and an empty line is No.
    if (!std::fgets(answer, sizeof answer, stdin)) return IDNO;
    return answer[0] == 'y' || answer[0] == 'Y' ? IDYES : IDNO;
}

}  // namespace vcl::terminal
