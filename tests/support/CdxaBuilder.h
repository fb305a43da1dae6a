#pragma once

// Builds RIFF/CDXA files (a Video CD's .DAT as a disc shows it) for tests:
// the 44-byte header, then raw 2,352-byte sectors. The error-detection bytes
// of every sector hold a false start code (00 00 01 BD and a length), the
// kind of pattern real correction bytes sometimes form, so a reader that
// takes sector framing for stream bytes shows it.

#include <cstdint>
#include <vector>

#include "tests/support/PsBuilder.h"

namespace pwtest {

struct CdxaSector {
    uint8_t submode = 0x62;  // Form 2, real-time, video
    Bytes userData;          // 2,324 bytes in Form 2, 2,048 in Form 1 (padded with zeros)
    uint8_t mode = 2;
    bool badSync = false;
    bool subheaderCopiesDiffer = false;
};

constexpr size_t cdxaSectorSize = 2352;
constexpr size_t cdxaHeaderSize = 44;

Bytes CdxaHeader(size_t sectors);
Bytes CdxaSectorBytes(const CdxaSector& sector, uint32_t index);
Bytes CdxaFile(const std::vector<CdxaSector>& sectors);

// The stream cut into Form 2 sectors of 2,324 bytes (the last padded with
// zeros), between empty sectors as at a track's start and end.
Bytes WrapInCdxa(const Bytes& stream);

}  // namespace pwtest
