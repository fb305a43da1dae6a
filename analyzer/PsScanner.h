#pragma once

// The scan of a program stream: finds start codes, delimits pack headers,
// system headers, stream maps and PES packets, reads what the output assembly
// needs (pack syntax, where PTS and DTS lie) and hands every complete
// structure to the assembler in stream order. It reads nothing outside the
// window it is given. The pack syntax it last met (packVersion) lasts from run
// to run, so a chunk boundary never changes how a packet is read.

#include <cstddef>
#include <cstdint>

#include "analyzer/OutputAssembler.h"

// A contiguous stretch of the stream. When growFrom is set, up to growLeft more
// stream bytes can be copied behind the held ones on demand; data must then be
// writable for that many bytes past size.
struct ScanWindow {
    const uint8_t* data = nullptr;
    size_t size = 0;        // bytes held at data
    size_t startLimit = 0;  // start codes at or past this offset are left for later
    uint8_t* growInto = nullptr;
    const uint8_t* growFrom = nullptr;
    size_t growLeft = 0;

    // True when the bytes up to end are held (growing the window if it can).
    bool Hold(size_t end) { return end <= size || Grow(end); }

  private:
    bool Grow(size_t end);
};

struct ScanStop {
    size_t resume = 0;        // first offset the scan has not decided on
    bool incomplete = false;  // a structure starts at resume but is not all held
};

class PsScanner {
  public:
    explicit PsScanner(OutputAssembler& assembler) : out(assembler) {}

    // Scans from offset `from` until a structure is found incomplete, the next
    // start position reaches startLimit, or fewer than four bytes remain.
    ScanStop Scan(ScanWindow& window, size_t from);

  private:
    void LengthPrefixed(const uint8_t* packet, size_t size);

    OutputAssembler& out;
    PackSyntax packVersion = PackSyntax::Mpeg1;
};

// Where the timestamps of a complete PES packet lie, read in MPEG-2 or MPEG-1
// form. A packet too short for what its header announces has none.
PesTimestamps ReadPesTimestamps(const uint8_t* packet, size_t size, PackSyntax syntax);

// Offset of the first 00 00 01 lying wholly in [from, end), or `end` if none.
size_t FindStartCode(const uint8_t* data, size_t from, size_t end);
