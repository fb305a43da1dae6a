// Without a display the progress bar is echoed as a line on standard error
// when that is a terminal: here a pseudo-terminal stands in for it.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/vcl/Application.h"
#include "platform/vcl/Terminal.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

// Standard error goes to a fresh pseudo-terminal while this lives.
class StderrOnTerminal {
  public:
    StderrOnTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int follower = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (follower < 0) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(follower, STDERR_FILENO);
        close(follower);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~StderrOnTerminal() {
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
        if (master_ >= 0) close(master_);
    }
    bool Ready() const { return saved_ >= 0; }
    // Everything written so far (the terminal passes it on with a delay).
    std::string Take() {
        std::fflush(stderr);
        std::string text;
        char buffer[4096];
        pollfd ready{master_, POLLIN, 0};
        while (poll(&ready, 1, 200) > 0) {
            const ssize_t n = read(master_, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

  private:
    int master_ = -1;
    int saved_ = -1;
};

using TerminalProgressTest = GuiTest;

TEST_F(TerminalProgressTest, TheLineShowsThePartOfTheJobsOwnMaximum) {
    auto w = MakeWindows();
    StderrOnTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    vcl::Application().SetTerminalMode(true);

    // A job's maximum is its byte count (or that divided down), not 100.
    w->main.SetProgressBar(kProgressNormal, 250000, 1000000);
    const std::string quarter = terminal.Take();
    w->main.SetProgressBar(kProgressNormal, 1000000, 1000000);
    const std::string whole = terminal.Take();

    vcl::terminal::EndProgressLine();
    vcl::Application().SetTerminalMode(false);
    EXPECT_NE(quarter.find(" 25 % ["), std::string::npos) << quarter;
    EXPECT_NE(whole.find("100 % ["), std::string::npos) << whole;
}

}  // namespace
}  // namespace pwgui
