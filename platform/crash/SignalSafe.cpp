/*
 * Implements the handler-safe building blocks declared in the header: byte loops in place of the
 * library's string functions, a bounded text builder over a caller's buffer, thin syscall()
 * wrappers, folder creation and calendar conversion. FixedText is how paths and numbers are
 * assembled; MakeFolders builds its prefixes with it in a stack buffer. The read wrappers retry on
 * EINTR, and the write-all pair also retries on short writes, so a caller sees either a full
 * transfer or a failure. Time goes from the raw clock plus a UTC offset given by the caller to a
 * CivilTime, with no call into the library's time zone code.
 */
#include "platform/crash/SignalSafe.h"

#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace crash {

// Counts bytes up to the NUL. A null pointer counts as empty, so Append(nullptr) adds nothing.
size_t SafeLength(const char* text) {
    size_t n = 0;
    if (text)
        while (text[n] != '\0')
            ++n;
    return n;
}

void SafeCopy(void* to, const void* from, size_t size) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    for (size_t i = 0; i < size; ++i)
        d[i] = s[i];
}

void SafeFill(void* to, uint8_t value, size_t size) {
    auto* d = static_cast<unsigned char*>(to);
    for (size_t i = 0; i < size; ++i)
        d[i] = value;
}

// A null buffer or a zero capacity leaves the text failed from the start, so every later Append
// does nothing.
FixedText::FixedText(char* buffer, size_t capacity)
    : buffer_(buffer), capacity_(capacity), ok_(buffer != nullptr && capacity > 0) {
    if (ok_) buffer_[0] = '\0';
}

FixedText& FixedText::Append(const char* text) {
    return Append(text, SafeLength(text));
}

// There must be room for `length` bytes plus the terminating NUL. With capacity 8 and 5 bytes
// used, 2 more fit and 3 fail. A failed append writes nothing and keeps the earlier text, but ok()
// stays false from then on.
FixedText& FixedText::Append(const char* text, size_t length) {
    if (!ok_) return *this;
    if (length >= capacity_ - length_) {
        ok_ = false;
        return *this;
    }
    SafeCopy(buffer_ + length_, text, length);
    length_ += length;
    buffer_[length_] = '\0';
    return *this;
}

FixedText& FixedText::AppendChar(char c) {
    return Append(&c, 1);
}

// Digits are produced least significant first and then reversed, and minDigits pads with leading
// zeros. Example: 7 with minDigits 3 gives "7", "0", "0", reversed to "007". The 24 places hold
// the 20 digits of the largest uint64_t, and padding also stops there.
FixedText& FixedText::AppendDecimal(uint64_t value, unsigned minDigits) {
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof digits);
    while (n < minDigits && n < sizeof digits)
        digits[n++] = '0';
    char ordered[24];
    for (size_t i = 0; i < n; ++i)
        ordered[i] = digits[n - 1 - i];
    return Append(ordered, n);
}

// Only shortens: a length beyond the current text, or a failed text, is ignored.
void FixedText::Truncate(size_t length) {
    if (!ok_ || length > length_) return;
    length_ = length;
    buffer_[length_] = '\0';
}

int SysOpen(const char* path, int flags, int mode) {
    return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

int SysClose(int fd) {
    return static_cast<int>(syscall(SYS_close, fd));
}

// Retries interrupted calls. A short read is returned as it is.
long SysRead(int fd, void* data, size_t size) {
    long n;
    do
        n = syscall(SYS_read, fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

long SysPread(int fd, void* data, size_t size, uint64_t offset) {
    long n;
    do
        n = syscall(SYS_pread64, fd, data, size, static_cast<off_t>(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

// A zero-byte write counts as a failure, so the loop cannot spin. The offset advances with each
// partial write.
bool SysPwriteAll(int fd, const void* data, size_t size, uint64_t offset) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        long n = syscall(SYS_pwrite64, fd, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool SysWriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        long n = syscall(SYS_write, fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

int SysUnlink(const char* path) {
    return static_cast<int>(syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

int SysMkdir(const char* path, unsigned mode) {
    return static_cast<int>(syscall(SYS_mkdirat, AT_FDCWD, path, mode));
}

// Passes the raw count through. readlink writes no NUL, so callers terminate the buffer
// themselves.
long SysReadLink(const char* path, char* buffer, size_t capacity) {
    return syscall(SYS_readlinkat, AT_FDCWD, path, buffer, capacity);
}

int SysGetTid() {
    return static_cast<int>(syscall(SYS_gettid));
}

int SysGetPid() {
    return static_cast<int>(syscall(SYS_getpid));
}

// If a signal interrupts the sleep, it ends early and is not resumed.
void SysSleepMilliseconds(unsigned milliseconds) {
    struct timespec wait = {static_cast<time_t>(milliseconds / 1000),
                            static_cast<long>(milliseconds % 1000) * 1000000L};
    syscall(SYS_nanosleep, &wait, nullptr);
}

// Works on a copy in a 4096-byte stack buffer. A longer path or an empty path fails at once.
bool MakeFolders(const char* path, unsigned mode) {
    char partial[4096];
    FixedText text(partial, sizeof partial);
    text.Append(path);
    if (!text.ok() || text.length() == 0) return false;
    // Create each prefix that ends before a separator, then the whole path.
    for (size_t i = 1; i <= text.length(); ++i) {
        // Example: "/a/b" tries "/a", then "/a/b". Starting at 1 keeps a leading slash from
        // producing an empty name. The separator is put back after each call. Failures on a parent
        // are ignored; only the final mkdir decides, and an existing folder counts as success.
        if (i < text.length() && partial[i] != '/') continue;
        const char saved = partial[i];
        partial[i] = '\0';
        const bool lastPart = i == text.length();
        if (SysMkdir(partial, mode) != 0 && errno != EEXIST && lastPart) return false;
        partial[i] = saved;
    }
    return true;
}

CivilTime CivilTimeFromEpoch(int64_t seconds, unsigned millisecond) {
    // Days to year/month/day on the proleptic Gregorian calendar, in 400-year eras.
    int64_t days = seconds / 86400;
    // C++ division truncates toward zero, so a time before 1970 leaves a negative remainder.
    // Borrowing a day makes secondOfDay 0..86399. Example: -1 gives days -1 and second 86399,
    // which is 23:59:59 of the previous day.
    int64_t secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    // Shifts the count so that day 0 is 1 March of year 0, which puts any leap day last in its
    // year. An era is 146097 days, and the subtraction for negative counts makes the division
    // round down.
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // monthIndex runs from March (0) to February (11). Example: seconds 0 gives days 719468, era
    // 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306 and monthIndex 10, hence month 1, day 1,
    // year 1970.
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    CivilTime t;
    t.year = static_cast<unsigned>(year);
    t.month = static_cast<unsigned>(month);
    t.day = static_cast<unsigned>(day);
    t.hour = static_cast<unsigned>(secondOfDay / 3600);
    t.minute = static_cast<unsigned>(secondOfDay / 60 % 60);
    t.second = static_cast<unsigned>(secondOfDay % 60);
    t.millisecond = millisecond;
    return t;
}

// The offset is added to the epoch seconds before conversion, so the fields are local wall time.
// Nanoseconds are cut to milliseconds, 0..999.
CivilTime LocalTimeNow(long utcOffsetSeconds) {
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    return CivilTimeFromEpoch(static_cast<int64_t>(now.tv_sec) + utcOffsetSeconds,
                              static_cast<unsigned>(now.tv_nsec / 1000000));
}

}  // namespace crash
