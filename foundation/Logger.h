// The diagnostic trace. Messages are formatted into one 8-bit line on the
// caller's thread (7-byte level label, tag padded to 18 plus a blank, the
// message) and handed through a queue of at most 100 lines to one writer
// thread, which passes them to a sink (the debugger output by default).
//
// Call sites test the level first, so with the mask at 0 no logger and no
// thread ever exist:
//   if (LogEnabled(Info)) Logger::Instance().Log(Info, "Main", "Analyzer out = %u", n);
// 64-bit values are written with PRIu64 or %llu (never %Lu: that is long double).
//
// Threading: Log may be called from any thread (composition is serialised);
// a caller waits only for room in the queue. The process-wide logger is
// created on first use and shut down at process exit: the writer writes every
// line still queued, then "LOGGER ENDED".
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

enum LogLevel : uint8_t { Info = 1, Warn = 2, Error = 4, Fatal = 8, Dump = 16 };

// Which levels are produced; 0 (nothing) at start.
extern std::atomic<uint8_t> logLevelMask;

inline bool LogEnabled(uint8_t level) {
    return (logLevelMask.load(std::memory_order_relaxed) & level) != 0;
}

class Logger {
  public:
    using Sink = std::function<void(std::string_view line)>;
    static constexpr size_t maxQueued = 100;
    static constexpr size_t tagWidth = 18;
    static constexpr size_t messageOffset = 7 + tagWidth + 1;

    // The process-wide logger writing to the debugger output.
    static Logger& Instance();

    // A logger of its own writing to `sink` (tests); Stop() or the
    // destructor ends its writer.
    explicit Logger(Sink sink);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Log(uint8_t level, const char* tag, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // Ends the writer after it has written every queued line; later Log
    // calls are dropped. Idempotent.
    void Stop();
    bool Stopping() const { return stopping_.load(); }

  private:
    void Push(std::string line);
    std::string Pop();
    bool TryPop(std::string& line);
    void WriterLoop();

    Sink sink_;
    std::atomic<bool> stopping_{false};
    std::mutex queueMutex_;
    std::condition_variable queueChanged_;
    std::deque<std::string> queue_;
    std::mutex lineMutex_;  // guards line_ and the last level and tag
    std::vector<char> line_;
    int lastLevel_ = -1;  // no label written yet
    const char* lastTag_ = nullptr;
    char lastTagText_[tagWidth + 1] = {};  // a reused buffer may hold another tag
    std::thread writer_;                   // last: starts after everything it uses exists
};
