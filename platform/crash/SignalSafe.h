// Building blocks for code that runs inside a fault signal handler: no heap,
// no locks, no stdio. System calls go through syscall() directly, so neither
// libc wrappers with hidden state nor sanitizer interceptors are involved.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

size_t SafeLength(const char* text);
void SafeCopy(void* to, const void* from, size_t size);
void SafeFill(void* to, uint8_t value, size_t size);

// Text assembled in a caller's fixed buffer, always NUL-terminated. Once
// something did not fit, ok() stays false and the text must not be used.
class FixedText {
  public:
    FixedText(char* buffer, size_t capacity);

    FixedText& Append(const char* text);
    FixedText& Append(const char* text, size_t length);
    FixedText& AppendChar(char c);
    FixedText& AppendDecimal(uint64_t value, unsigned minDigits = 1);
    void Truncate(size_t length);

    bool ok() const { return ok_; }
    const char* c_str() const { return buffer_; }
    size_t length() const { return length_; }

  private:
    char* buffer_;
    size_t capacity_;
    size_t length_ = 0;
    bool ok_;
};

// Raw system calls. They return -1 and set errno on failure like libc does.
int SysOpen(const char* path, int flags, int mode = 0);
int SysClose(int fd);
long SysRead(int fd, void* data, size_t size);
long SysPread(int fd, void* data, size_t size, uint64_t offset);
// Writes everything, retrying after interruptions and short writes.
bool SysPwriteAll(int fd, const void* data, size_t size, uint64_t offset);
bool SysWriteAll(int fd, const void* data, size_t size);
int SysUnlink(const char* path);
int SysMkdir(const char* path, unsigned mode);
long SysReadLink(const char* path, char* buffer, size_t capacity);
int SysGetTid();
int SysGetPid();
void SysSleepMilliseconds(unsigned milliseconds);

// Creates `path` and its missing parents (an existing folder is fine).
bool MakeFolders(const char* path, unsigned mode);

// Local calendar time. The UTC offset is taken beforehand, outside the
// handler, since localtime_r may take locks and read files.
struct CivilTime {
    unsigned year, month, day, hour, minute, second, millisecond;
};
CivilTime CivilTimeFromEpoch(int64_t seconds, unsigned millisecond);
CivilTime LocalTimeNow(long utcOffsetSeconds);

}  // namespace crash
