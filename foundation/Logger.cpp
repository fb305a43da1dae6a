/*
 * Trace lines are formatted on the calling thread into one shared buffer under lineMutex_, copied
 * out, and handed through a bounded queue to a single writer thread that passes each line to the
 * sink. The level label and the tag field at the front of the buffer are rewritten only when they
 * differ from the previous call's, so repeated lines reuse that prefix. Stop raises the flag,
 * pushes an empty line to wake the writer, joins it once the queue has been drained and frees the
 * buffer. The process-wide instance is never deleted: at exit it is only stopped.
 */
#include "foundation/Logger.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/os/DebugOutput.h"
#include "platform/os/SignalStack.h"

std::atomic<uint8_t> logLevelMask{0};

namespace {

constexpr size_t kInitialLineSize = 2048;

const char* LevelLabel(uint8_t level) {
    switch (level) {
        case Info:
            return "Info : ";
        case Warn:
            return "Warn : ";
        case Error:
            return "Error: ";
        case Fatal:
            return "Fatal: ";
        case Dump:
            return "Dump : ";
        default:
            return "Log  : ";
    }
}

Logger* processLogger = nullptr;

void ShutDownAtExit() {
    logLevelMask.store(0);
    // The object itself stays: a thread still inside Log must not touch freed memory.
    processLogger->Stop();
}

}  // namespace

Logger& Logger::Instance() {
    static Logger* instance = [] {
        processLogger = new Logger([](std::string_view line) { os::DebugOutput(line); });
        std::atexit(ShutDownAtExit);
        return processLogger;
    }();
    return *instance;
}

// line_ also serves as the running marker: Stop empties it, and Log returns when it finds it
// empty.
Logger::Logger(Sink sink) : sink_(std::move(sink)), line_(kInitialLineSize, '\0') {
    writer_ = std::thread([this] { WriterLoop(); });
}

Logger::~Logger() {
    Stop();
}

void Logger::Log(uint8_t level, const char* tag, const char* format, ...) {
    if (stopping_.load() || format == nullptr) return;
    std::string line;
    {
        std::lock_guard<std::mutex> lock(lineMutex_);
        if (line_.empty()) return;  // stopped meanwhile
        // lastLevel_ starts at -1, so the first line always writes its label; after that the 7
        // label bytes are rewritten only when the level changes.
        if (level != lastLevel_) {
            lastLevel_ = level;
            std::memcpy(line_.data(), LevelLabel(level), 7);
        }
        if (!tag) tag = "";
        // The pointer test alone is not enough, because the same pointer may now hold different
        // text, so the saved first 18 characters are compared as well.
        if (tag != lastTag_ || std::strncmp(tag, lastTagText_, tagWidth) != 0) {
            lastTag_ = tag;
            std::snprintf(lastTagText_, sizeof lastTagText_, "%s", tag);
            char field[tagWidth + 2];
            // Pads or cuts the tag to 18 characters and adds a blank; the 19 bytes copied leave
            // out snprintf's NUL, so "Main" becomes Main followed by 15 blanks.
            std::snprintf(field, sizeof field, "%-*.*s ", int{tagWidth}, int{tagWidth}, tag);
            std::memcpy(line_.data() + 7, field, tagWidth + 1);
        }
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        int n = std::vsnprintf(line_.data() + messageOffset, line_.size() - messageOffset, format,
                               args);
        va_end(args);
        // The test is >= because vsnprintf needs one unit for the NUL. With 2048 bytes and offset
        // 26, a 2022-character message gives 2048, so the buffer grows to 2049 and the saved copy
        // of the arguments formats it again; the buffer keeps that size.
        if (n > 0 && messageOffset + static_cast<size_t>(n) >= line_.size()) {
            line_.resize(messageOffset + static_cast<size_t>(n) + 1);
            n = std::vsnprintf(line_.data() + messageOffset, line_.size() - messageOffset, format,
                               again);
        }
        va_end(again);
        if (n <= 0) return;
        // The line is copied out so that Push, which may block on a full queue, runs without
        // holding lineMutex_.
        line.assign(line_.data(), messageOffset + static_cast<size_t>(n));
    }
    Push(std::move(line));
}

void Logger::Push(std::string line) {
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queueChanged_.wait(lock, [this] { return queue_.size() < maxQueued; });
        queue_.push_back(std::move(line));
    }
    // notify_all is used because one condition variable serves both callers waiting for room and
    // the writer waiting for lines.
    queueChanged_.notify_all();
}

std::string Logger::Pop() {
    std::string line;
    {
        std::unique_lock<std::mutex> lock(queueMutex_);
        queueChanged_.wait(lock, [this] { return !queue_.empty(); });
        line = std::move(queue_.front());
        queue_.pop_front();
    }
    queueChanged_.notify_all();
    return line;
}

bool Logger::TryPop(std::string& line) {
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queue_.empty()) return false;
        line = std::move(queue_.front());
        queue_.pop_front();
    }
    queueChanged_.notify_all();
    return true;
}

void Logger::WriterLoop() {
    const os::ThreadSignalStack signalStack;  // a stack overflow here still gets its dump
    sink_("LOGGER STARTED");
    while (!stopping_.load()) {
        std::string line = Pop();
        if (!line.empty()) sink_(line);
    }
    // Lines queued before the stop are the last words of a trace: keep them.
    std::string line;
    while (TryPop(line)) {
        if (!line.empty()) sink_(line);
    }
    sink_("LOGGER ENDED");
}

void Logger::Stop() {
    if (stopping_.exchange(true)) return;
    // The writer skips this empty line; the Push itself may wait until the writer makes room.
    Push(std::string());  // wakes the writer when it waits on an empty queue
    if (writer_.joinable()) writer_.join();
    std::lock_guard<std::mutex> lock(lineMutex_);
    std::vector<char>().swap(line_);
}
