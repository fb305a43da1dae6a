// SectorReread: a stretch of input whose read as one chunk failed, read again sector by sector,
// so that only the sectors that cannot be read are lost and the readable bytes around them stay.
//
// Reads synchronously from the stream's current position into the caller's buffer (which must
// hold the stretch) and leaves the stream at the stretch's end. Runs() are the readable pieces,
// in order, with their place in the buffer; a piece that follows lost bytes says so. Clean reads
// never come here, so their speed is unchanged.
#pragma once

#include <cstdint>
#include <vector>

class XMultiFileStream;

class SectorReread {
  public:
    static constexpr uint32_t kSectorSize = 2048;

    struct Run {
        uint32_t offset = 0;  // in the buffer and from the stretch's start
        uint32_t length = 0;
        bool afterGap = false;  // lost bytes come before it
    };
    struct Loss {
        uint64_t position = 0;  // in the joined input
        uint64_t length = 0;
    };

    SectorReread(XMultiFileStream& input, uint32_t length, uint8_t* buffer);

    const std::vector<Run>& Runs() const { return runs; }
    const std::vector<Loss>& Losses() const { return losses; }
    uint64_t BytesLost() const;
    // The Win32 code of the first sector that could not be read.
    uint32_t FirstError() const { return firstError; }

  private:
    std::vector<Run> runs;
    std::vector<Loss> losses;
    uint32_t firstError = 0;
};
