// The packwright executable run unattended on outputs at risk: stopped by SIGTERM or by Ctrl+C
// in a terminal (the output ends with the end code, the exit line is printed), killed with
// SIGKILL over an older file (which stays as it was), two runs on one output, an output named
// twice, outputs that are devices or pipes. The input is a FIFO fed by the test, so each run is
// stopped at a point the test chooses, not at a moment that a timer guesses.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/PsBuilder.h"

namespace {

namespace fs = std::filesystem;

const char kExitAborted[] = "packwright: exit code 1: the conversion was aborted";

class OutputSafetyRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stream = pwtest::DvdLikeStream(3000);  // about 6 MiB: many chunks
        ASSERT_EQ(mkfifo(Fifo().c_str(), 0600), 0);
    }
    void TearDown() override {
        if (feeder >= 0) close(feeder);
        if (child > 0) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    std::string Fifo() const { return (temp / "in.fifo").string(); }
    std::string Out() const { return (temp / "out.mpg").string(); }
    std::string Partial() const { return Out() + ".packwright-partial"; }

    std::vector<std::string> Command(const std::vector<std::string>& arguments) const {
        return pwtest::UnattendedPackwright(temp.Path(), arguments);
    }

    static void Exec(const std::vector<std::string>& command) {
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }

    // Starts a run in the background with standard error going to a file.
    void Start(const std::vector<std::string>& arguments) {
        const std::vector<std::string> command = Command(arguments);
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int errors =
                open((temp / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(errors, STDERR_FILENO);
            Exec(command);
        }
    }

    // Opens the FIFO (the run's check opens it too) and writes the first `bytes` of the stream.
    void Feed(size_t bytes) {
        if (feeder < 0) feeder = open(Fifo().c_str(), O_WRONLY);
        ASSERT_GE(feeder, 0);
        for (size_t at = 0; at < bytes;) {
            const ssize_t written = write(feeder, stream.data() + fed + at, bytes - at);
            ASSERT_GT(written, 0);
            at += static_cast<size_t>(written);
        }
        fed += bytes;
    }
    void FeedRestAndClose() {
        Feed(stream.size() - fed);
        close(feeder);
        feeder = -1;
    }

    // Waits until the run has written output under the partial name.
    static void AwaitOutputData(const std::string& partial) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        std::error_code error;
        while (fs::file_size(partial, error) == 0 || error) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no output appeared";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int Wait() {
        int status = 0;
        EXPECT_EQ(waitpid(child, &status, 0), child);
        child = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::string Errors() const {
        const pwtest::Bytes bytes = pwtest::ReadBytes(temp / "stderr.txt");
        return std::string(bytes.begin(), bytes.end());
    }
    static std::string LastLine(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text.substr(text.find_last_of('\n') + 1);
    }
    static bool EndsWithEndCode(const pwtest::Bytes& bytes) {
        const uint8_t end[] = {0x00, 0x00, 0x01, 0xB9};
        return bytes.size() >= 4 && std::equal(end, end + 4, bytes.end() - 4);
    }

    pwtest::TempDir temp;
    pwtest::Bytes stream;
    size_t fed = 0;
    int feeder = -1;
    pid_t child = -1;
};

TEST_F(OutputSafetyRunTest, SigtermAbortsEndsTheOutputAndPrintsTheExitLine) {
    Start({"-i:" + Fifo(), "-o:" + Out(), "-run", "-c"});
    Feed(1500000);
    AwaitOutputData(Partial());
    kill(child, SIGTERM);
    EXPECT_EQ(Wait(), 1) << Errors();  // the FIFO is still open: the abort ended the wait
    EXPECT_EQ(LastLine(Errors()), kExitAborted);
    EXPECT_NE(Errors().find("Conversion Aborted"), std::string::npos) << Errors();
    const pwtest::Bytes written = pwtest::ReadBytes(Out());
    EXPECT_TRUE(EndsWithEndCode(written));
    EXPECT_FALSE(fs::exists(Partial()));
}

TEST_F(OutputSafetyRunTest, CtrlCInATerminalAbortsLikeTheAbortButton) {
    const std::vector<std::string> command = Command({"-i:" + Fifo(), "-o:" + Out(), "-run", "-c"});
    int terminal = -1;
    child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child, 0);
    if (child == 0) Exec(command);
    std::string shown;
    std::thread reader([&] {
        char buffer[4096];
        ssize_t n;
        while ((n = read(terminal, buffer, sizeof buffer)) > 0)
            shown.append(buffer, static_cast<size_t>(n));
    });
    Feed(1500000);
    AwaitOutputData(Partial());
    const char ctrlC = 0x03;
    ASSERT_EQ(write(terminal, &ctrlC, 1), 1);
    EXPECT_EQ(Wait(), 1);
    reader.join();  // the terminal reports its end once the run has gone
    close(terminal);
    EXPECT_EQ(LastLine(shown), kExitAborted) << shown;
    EXPECT_TRUE(EndsWithEndCode(pwtest::ReadBytes(Out())));
}

TEST_F(OutputSafetyRunTest, KillDuringARunLeavesTheOlderFileAsItWas) {
    const pwtest::Bytes old = pwtest::DvdLikeStream(7);
    pwtest::WriteBytes(Out(), old);
    Start({"-i:" + Fifo(), "-o:" + Out(), "-npy", "-run", "-c"});
    Feed(1500000);
    AwaitOutputData(Partial());
    kill(child, SIGKILL);
    Wait();
    EXPECT_EQ(pwtest::ReadBytes(Out()), old);
    EXPECT_TRUE(fs::exists(Partial()));  // what is left has a name that says what it is

    // The next run takes the leftover over and completes.
    pwtest::WriteBytes(temp / "a.vob", stream);
    const auto run = pwtest::RunCommand(
        Command({"-i:" + (temp / "a.vob").string(), "-o:" + Out(), "-npy", "-run", "-c"}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_FALSE(fs::exists(Partial()));
    EXPECT_TRUE(EndsWithEndCode(pwtest::ReadBytes(Out())));
}

TEST_F(OutputSafetyRunTest, SecondRunOnTheSameOutputIsRefusedAtOnce) {
    Start({"-i:" + Fifo(), "-o:" + Out(), "-run", "-c"});
    Feed(1500000);
    AwaitOutputData(Partial());
    pwtest::WriteBytes(temp / "a.vob", stream);
    const auto second = pwtest::RunCommand(
        Command({"-i:" + (temp / "a.vob").string(), "-o:" + Out(), "-npy", "-run", "-c"}));
    EXPECT_EQ(second.exitCode, 1) << second.errors;
    EXPECT_NE(second.errors.find("being written by another conversion"), std::string::npos)
        << second.errors;

    FeedRestAndClose();
    EXPECT_EQ(Wait(), 0) << Errors();
    const auto reference = pwtest::RunCommand(Command(
        {"-i:" + (temp / "a.vob").string(), "-o:" + (temp / "ref.mpg").string(), "-run", "-c"}));
    ASSERT_EQ(reference.exitCode, 0) << reference.errors;
    EXPECT_EQ(pwtest::ReadBytes(Out()), pwtest::ReadBytes(temp / "ref.mpg"));
}

TEST_F(OutputSafetyRunTest, OutputsThatAreNotFilesOrNamedTwice) {
    pwtest::WriteBytes(temp / "a.vob", stream);
    pwtest::WriteBytes(temp / "b.vob", pwtest::DvdLikeStream(10));
    const std::string a = (temp / "a.vob").string();
    const std::string b = (temp / "b.vob").string();

    auto run = pwtest::RunCommand(Command({"-i:" + a, "-o:/dev/null", "-run", "-c"}));
    EXPECT_EQ(run.exitCode, 0) << run.errors;

    run = pwtest::RunCommand(
        Command({"-i:" + a + "|" + b, "-o:" + Out() + "|" + Out(), "-run", "-c"}));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("named more than once"), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(Out()));

    // A pipe into head: the run ends when head has gone, and says why.
    std::string shell;
    for (const std::string& word : Command({"-i:" + a, "-o:/dev/stdout", "-run", "-c"}))
        shell += "'" + word + "' ";
    run = pwtest::RunCommand(
        {"bash", "-c", shell + "| head -c 1000 >/dev/null; echo \"${PIPESTATUS[0]}\""});
    EXPECT_EQ(run.output, "1\n") << run.errors;
    EXPECT_NE(run.errors.find("The pipe has been ended."), std::string::npos) << run.errors;
}

}  // namespace
