/*
 * Reads /proc/self/maps into the object's fixed text buffer with signal-safe calls and parses each
 * line into a MapEntry whose path is an offset into that text, so Text() and the entries always
 * agree. LineCursor reads the fields within one line without passing its end. Lookups
 * binary-search the entries by end address and rely on the kernel's ascending order.
 */
#include "platform/crash/ProcMaps.h"

#include <fcntl.h>

#include "platform/crash/SignalSafe.h"

namespace crash {
namespace {

// A cursor over one line of maps text; every read is bounded by the line end.
class LineCursor {
  public:
    LineCursor(const char* p, const char* end) : p_(p), end_(end) {}

    // Accepts any run of hex digits and returns false only when none was read.
    bool Hex(uint64_t& value) {
        value = 0;
        const char* start = p_;
        while (p_ < end_) {
            const char c = *p_;
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                digit = static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                digit = static_cast<unsigned>(c - 'A' + 10);
            else
                break;
            value = value << 4 | digit;
            ++p_;
        }
        return p_ != start;
    }
    bool Decimal(uint64_t& value) {
        value = 0;
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9')
            value = value * 10 + uint64_t(*p_++ - '0');
        return p_ != start;
    }
    bool Expect(char c) {
        if (p_ >= end_ || *p_ != c) return false;
        ++p_;
        return true;
    }
    // A word ends at a space or at the line end; an empty word fails.
    bool Word(const char*& start, size_t& length) {
        start = p_;
        while (p_ < end_ && *p_ != ' ')
            ++p_;
        length = static_cast<size_t>(p_ - start);
        return length > 0;
    }
    void SkipSpaces() {
        while (p_ < end_ && *p_ == ' ')
            ++p_;
    }
    const char* Position() const { return p_; }

  private:
    const char* p_;
    const char* end_;
};

}  // namespace

bool ProcMaps::Load() {
    textLength_ = 0;
    count_ = 0;
    const int fd = SysOpen("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool readOk = true;
    // Reads until end of file, an error or a full buffer.
    while (textLength_ < kTextCapacity) {
        const long n = SysRead(fd, text_ + textLength_, kTextCapacity - textLength_);
        if (n < 0) readOk = false;
        if (n <= 0) break;
        textLength_ += static_cast<size_t>(n);
    }
    SysClose(fd);
    // Only a full buffer can hold a partial final line, so it is trimmed back to the last newline.
    if (textLength_ == kTextCapacity) {
        // Keep whole lines only.
        while (textLength_ > 0 && text_[textLength_ - 1] != '\n')
            --textLength_;
    }
    ParseLines();
    // A read error after some text has arrived still counts as loaded.
    return readOk || textLength_ > 0;
}

void ProcMaps::Parse(const char* text, size_t length) {
    // Input longer than the capacity is cut, and only then is a partial last line trimmed.
    textLength_ = length < kTextCapacity ? length : kTextCapacity;
    SafeCopy(text_, text, textLength_);
    if (length > kTextCapacity)
        while (textLength_ > 0 && text_[textLength_ - 1] != '\n')
            --textLength_;
    ParseLines();
}

void ProcMaps::ParseLines() {
    count_ = 0;
    const char* p = text_;
    const char* const end = text_ + textLength_;
    // Stops at kMaxEntries; any remaining text stays in Text() but has no entries.
    while (p < end && count_ < kMaxEntries) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n')
            ++lineEnd;

        LineCursor c(p, lineEnd);
        MapEntry e;
        const char* perms;
        size_t permsLength;
        const char* device;
        size_t deviceLength;
        // Line form: start-end perms offset device inode [path]. Malformed lines and empty ranges
        // are skipped.
        const bool ok = c.Hex(e.start) && c.Expect('-') && c.Hex(e.end) && c.Expect(' ') &&
                        c.Word(perms, permsLength) && permsLength >= 3 && c.Expect(' ') &&
                        c.Hex(e.offset) && c.Expect(' ') && c.Word(device, deviceLength) &&
                        c.Expect(' ') && c.Decimal(e.inode);
        if (ok && e.end > e.start) {
            e.readable = perms[0] == 'r';
            e.writable = perms[1] == 'w';
            e.executable = perms[2] == 'x';
            // The path is whatever follows the inode's padding up to the newline; for an anonymous
            // mapping its length is 0.
            c.SkipSpaces();
            e.pathOffset = static_cast<uint32_t>(c.Position() - text_);
            e.pathLength = static_cast<uint32_t>(lineEnd - c.Position());
            entries_[count_++] = e;
        }
        // Without a trailing newline, the last line ends at the end of the text.
        p = lineEnd < end ? lineEnd + 1 : end;
    }
}

bool ProcMaps::SamePath(const MapEntry& a, const MapEntry& b) const {
    // The inode must match as well, so two mappings with the same path text but different inodes
    // count as different files.
    if (a.pathLength != b.pathLength || a.inode != b.inode) return false;
    const char* pa = Path(a);
    const char* pb = Path(b);
    for (uint32_t i = 0; i < a.pathLength; ++i)
        if (pa[i] != pb[i]) return false;
    return true;
}

size_t ProcMaps::FirstEndingAbove(uint64_t address) const {
    // Entries come sorted by address from the kernel.
    size_t low = 0;
    size_t high = count_;
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        // Finds the first entry whose end exceeds the address: with entries [0x1000,0x2000) and
        // [0x3000,0x4000), address 0x2500 gives index 1.
        if (entries_[mid].end <= address)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

const MapEntry* ProcMaps::Find(uint64_t address) const {
    const size_t i = FirstEndingAbove(address);
    // That entry holds the address only if it also starts at or below it; 0x2500 falls in the gap
    // and yields null.
    return i < count_ && entries_[i].Contains(address) ? &entries_[i] : nullptr;
}

const MapEntry* ProcMaps::FindAbove(uint64_t address, uint64_t reach) const {
    const size_t i = FirstEndingAbove(address);
    // An address inside an entry yields null; only a following entry is considered. From 0x2500
    // with a reach of 0xB00, the entry at 0x3000 is returned.
    if (i >= count_ || entries_[i].start <= address) return nullptr;
    return entries_[i].start - address <= reach ? &entries_[i] : nullptr;
}

}  // namespace crash
