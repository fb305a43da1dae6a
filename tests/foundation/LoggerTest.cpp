/*
 * Checks how a Logger lays out, orders and delivers its lines, both in-process and in a separate
 * process. In-process tests hand each logger a CaptureSink, which records the lines and can block
 * the writer. Trace wraps one logger's whole lifetime and strips the "LOGGER STARTED" and "LOGGER
 * ENDED" markers. Queue tests hold the sink so that lines pile up, then release it. Process tests
 * run the probe program through popen with standard error merged into the pipe, and compare the
 * lines it wrote by the time it exited.
 */
#include "foundation/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Collects the lines a logger writes; can hold the writer on its first line.
class CaptureSink {
  public:
    // The lambda captures this, so the CaptureSink must outlive every logger that uses the sink.
    // Each write waits while holding_ is set, then appends under the same lock.
    Logger::Sink sink() {
        return [this](std::string_view line) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !holding_; });
            lines_.emplace_back(line);
            changed_.notify_all();
        };
    }
    // Set without the lock, so it is called before the logger exists. The logger's first line,
    // "LOGGER STARTED", then blocks inside the sink.
    void Hold() { holding_ = true; }
    // Clearing the flag under the lock and notifying wakes a writer blocked in wait, which
    // re-checks holding_ and goes on.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        holding_ = false;
        changed_.notify_all();
    }
    // Returns a copy taken under the lock, so it can be read while the writer is still running.
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool holding_ = false;
    std::vector<std::string> lines_;
};

// Logs through a private logger and returns what it wrote between
// "LOGGER STARTED" and "LOGGER ENDED".
template <class F>
std::vector<std::string> Trace(F logSome) {
    // The capture is declared outside the inner block so it outlives the logger. Leaving the block
    // destroys the logger, which writes "LOGGER ENDED" before the lines are read.
    CaptureSink capture;
    {
        Logger logger(capture.sink());
        logSome(logger);
    }
    std::vector<std::string> lines = capture.lines();
    EXPECT_GE(lines.size(), 2u);
    // The expectation above has already failed here; returning early avoids slicing a vector
    // shorter than its two markers.
    if (lines.size() < 2) return {};
    EXPECT_EQ(lines.front(), "LOGGER STARTED");
    EXPECT_EQ(lines.back(), "LOGGER ENDED");
    return {lines.begin() + 1, lines.end() - 1};
}

// On Windows the trace goes to the debugger (OutputDebugStringA), where a pipe cannot read it.
#ifdef _WIN32
#define SKIP_UNLESS_TRACE_ON_STDERR() \
    GTEST_SKIP() << "the trace goes to the debugger on Windows, not to standard error"
#else
// Elsewhere the macro expands to nothing, and the process tests run.
#define SKIP_UNLESS_TRACE_ON_STDERR() (void)0
#endif

std::vector<std::string> RunProbe(const std::string& args) {
    // "2>&1" sends standard error into the pipe, because that is where the probe's trace goes.
    std::string command = std::string(PW_LOGGER_PROBE) + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe) return {};
    std::vector<std::string> lines;
    std::string current;
    // Lines are split on '\n' only. A tail without a newline stays in current and is reported
    // below.
    for (int c; (c = std::fgetc(pipe)) != EOF;) {
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(c));
        }
    }
    // pclose gives the probe's exit status. Every path the probe takes in these tests returns 0.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_TRUE(current.empty()) << "unterminated line: " << current;
    return lines;
}

}  // namespace

// The layout is: a five-character label, ": ", the tag padded or cut to 18 characters, one space,
// then the message. For example, "AVeryLongTagThatIsCut" (21 characters) keeps only
// "AVeryLongTagThatIs". Level 3 combines the Info and Warn bits, and 0 has none; neither names one
// label, so both print "Log  ".
TEST(Logger, LineLayout) {
    struct Case {
        uint8_t level;
        const char* tag;
        const char* message;
        const char* want;
    };
    const Case cases[] = {
        {Info, "Main", "Analyzer out = 5", "Info : Main               Analyzer out = 5"},
        {Warn, "Main", "w", "Warn : Main               w"},
        {Error, "ObjectArrayMngr", "e", "Error: ObjectArrayMngr    e"},
        {Fatal, "T", "f", "Fatal: T                  f"},
        {Dump, "T", "d", "Dump : T                  d"},
        {3, "T", "odd level", "Log  : T                  odd level"},
        {0, "T", "no level", "Log  : T                  no level"},
        {Info, "AVeryLongTagThatIsCut", "m", "Info : AVeryLongTagThatIs m"},
        {Info, "", "m", "Info :                    m"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines =
            Trace([&](Logger& logger) { logger.Log(c.level, c.tag, "%s", c.message); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], c.want);
        // Every line starts its message at messageOffset, whatever the tag's length, so line
        // length equals the offset plus the message length.
        EXPECT_EQ(lines[0].size(), Logger::messageOffset + std::strlen(c.message));
    }
}

// Tags must be taken by their text, not their address. The same buffer rewritten must show the new
// tag, and two different buffers with equal text must both print.
TEST(Logger, LabelAndTagFollowEveryChange) {
    char reused[32] = "First";
    std::string sameText1 = "Same", sameText2 = "Same";
    std::vector<std::string> lines = Trace([&](Logger& logger) {
        logger.Log(Info, reused, "1");
        std::snprintf(reused, sizeof reused, "Second");  // same buffer, new tag
        logger.Log(Info, reused, "2");
        logger.Log(Error, sameText1.c_str(), "3");
        logger.Log(Error, sameText2.c_str(), "4");
        logger.Log(Info, sameText2.c_str(), "5");
    });
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Info : First              1", "Info : Second             2",
                         "Error: Same               3", "Error: Same               4",
                         "Info : Same               5"}));
}

// A 5000-character message is written whole, with no truncation. An empty message produces no
// line, which is why only two lines come back.
TEST(Logger, LongMessageIsWholeAndEmptyMessageIsDropped) {
    const std::string longText(5000, 'x');
    std::vector<std::string> lines = Trace([&](Logger& logger) {
        logger.Log(Info, "T", "%s", "");
        logger.Log(Info, "T", "%s!", longText.c_str());
        logger.Log(Info, "T", "short");
    });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Info : T                  " + longText + "!");
    EXPECT_EQ(lines[1], "Info : T                  short");
}

// The writer is held while lines queue up; a stop then must still write
// every queued line before "LOGGER ENDED".
TEST(Logger, StopWritesEveryQueuedLine) {
    CaptureSink capture;
    // Holding before the logger is built blocks the writer on "LOGGER STARTED", so all 50 lines
    // stay queued.
    capture.Hold();
    Logger logger(capture.sink());
    for (int i = 0; i < 50; ++i)
        logger.Log(Info, "T", "line %d", i);
    // Stop runs on its own thread because it blocks until the writer finishes. The release waits
    // for Stopping(), so the stop is already under way while the lines are still queued.
    std::thread stopper([&] { logger.Stop(); });
    while (!logger.Stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    capture.Release();
    stopper.join();
    logger.Log(Info, "T", "after stop");  // dropped
    std::vector<std::string> lines = capture.lines();
    // 52 lines: the start marker, 50 messages and the end marker. The line logged after Stop adds
    // nothing.
    ASSERT_EQ(lines.size(), 52u);
    EXPECT_EQ(lines[1], "Info : T                  line 0");
    EXPECT_EQ(lines[50], "Info : T                  line 49");
    EXPECT_EQ(lines[51], "LOGGER ENDED");
}

// While the writer is held, 100 calls return and the 101st blocks until there is room.
TEST(Logger, FullQueueHoldsTheCaller) {
    CaptureSink capture;
    capture.Hold();
    Logger logger(capture.sink());
    std::atomic<int> logged{0};
    std::thread producer([&] {
        for (int i = 0; i < 101; ++i) {
            logger.Log(Info, "T", "%d", i);
            ++logged;
        }
    });
    while (logged < 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The extra 30 ms gives a 101st call that wrongly returned the time to bump logged.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(logged.load(), 100);  // the 101st waits for room
    capture.Release();
    producer.join();
    logger.Stop();
    // 103 lines: the start marker, 101 messages and the end marker.
    EXPECT_EQ(capture.lines().size(), 103u);
}

// Four threads each log 200 lines, 800 in all. The even threads use level 1 (Info) and the odd
// ones level 2 (Warn).
TEST(Logger, ConcurrentCallersGetWholeLines) {
    std::vector<std::string> lines = Trace([](Logger& logger) {
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                const char* tags[] = {"A", "B", "C", "D"};
                for (int i = 0; i < 200; ++i)
                    logger.Log(1 << (t % 2), tags[t], "%d-%d", t, i);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    });
    ASSERT_EQ(lines.size(), 800u);
    for (const std::string& line : lines) {
        // The first character of the message is the thread's number from "%d-%d". The first 8
        // characters must then be that thread's label and tag, so a line mixed from two callers
        // fails.
        int t = line[Logger::messageOffset] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, 4);
        std::string want = std::string(t % 2 ? "Warn : " : "Info : ") + "ABCD"[t];
        EXPECT_EQ(line.substr(0, 8), want) << line;
    }
}

TEST(LoggerProcess, MaskZeroCreatesNoLogger) {
    // Mask 0 yields no output at all, not even the start marker. This check holds on every
    // platform, so it is not skipped.
    EXPECT_TRUE(RunProbe("0 5").empty());
}

TEST(LoggerProcess, InfoMaskWritesEveryLineBeforeTheEnd) {
    SKIP_UNLESS_TRACE_ON_STDERR();
    // Mask 1 enables only Info. The result is 300 Info lines plus the two markers, 302 in all, and
    // the probe's Error line is filtered out.
    std::vector<std::string> lines = RunProbe("1 300");
    ASSERT_EQ(lines.size(), 302u);
    EXPECT_EQ(lines.front(), "LOGGER STARTED");
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(lines[i + 1], "Info : Main               message " + std::to_string(i));
    }
    EXPECT_EQ(lines.back(), "LOGGER ENDED");
}

TEST(LoggerProcess, ErrorMaskWritesOnlyErrors) {
    SKIP_UNLESS_TRACE_ON_STDERR();
    // Mask 4 enables only Error, so the three Info calls are filtered and one error line remains.
    EXPECT_EQ(RunProbe("4 3"),
              (std::vector<std::string>{"LOGGER STARTED", "Error: Probe              error line",
                                        "LOGGER ENDED"}));
}

TEST(LoggerProcess, FailedGrowthIsLogged) {
    SKIP_UNLESS_TRACE_ON_STDERR();
    // The probe installs a realloc that always fails. The first growth asks for 8 slots, and the
    // array logs that failure under its own tag.
    EXPECT_EQ(RunProbe("grow"),
              (std::vector<std::string>{
                  "LOGGER STARTED",
                  "Error: ObjectArrayMngr    GrowMemoryBlock() Couldn't allocate 8 pointers",
                  "LOGGER ENDED"}));
}
