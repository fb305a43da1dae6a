/*
 * Rereads a failed chunk in kSectorSize steps, seeking before each read so that a short read never
 * shifts the next sector. Adjacent good sectors are merged into runs and adjacent bad ones into
 * losses.
 */
#include "job/SectorReread.h"

#include "streams/XMultiFileStream.h"

#include <algorithm>

SectorReread::SectorReread(XMultiFileStream& input, uint32_t length, uint8_t* buffer) {
    const uint64_t from = input.Pos();
    bool gap = false;
    for (uint32_t at = 0; at < length;) {
        const uint32_t size = std::min(kSectorSize, length - at);
        input.Seek(from + at);
        const uint32_t got = input.Read(buffer + at, size, nullptr);
        if (got == size) {
            // A good sector extends the last run only when no loss lies between them; after a loss
            // it starts a new run marked afterGap.
            if (!runs.empty() && !gap && runs.back().offset + runs.back().length == at)
                runs.back().length += size;
            else
                runs.push_back(Run{at, size, gap});
            gap = false;
        } else {
            // Only the first failure's code is kept, with zero meaning none kept yet.
            if (firstError == 0) firstError = input.lastError;
            if (gap)
                losses.back().length += size;
            else
                losses.push_back(Loss{from + at, size});
            gap = true;
        }
        at += size;
    }
    // The stream is left at the stretch's end, whatever the last read did.
    input.Seek(from + length);
}

uint64_t SectorReread::BytesLost() const {
    uint64_t lost = 0;
    for (const Loss& loss : losses)
        lost += loss.length;
    return lost;
}
