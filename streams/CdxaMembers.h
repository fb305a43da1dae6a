#pragma once

// CdxaMembers: the RIFF/CDXA files among the members of a joined input, and
// the program-stream bytes of what is read from it. Each member is recognised
// by its own first bytes, so a join may mix CDXA and plain files. Reads stay
// in file bytes (progress, skipping and positions all count those); Unwrap
// then hands on only the user data of a CDXA member's sectors and a plain
// member's bytes as they are.
//
// Lifetime: made after the input stream is open and before it is read; it
// keeps no reference to the stream. Not thread-safe.

#include "streams/CdxaUnwrapper.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class XMultiFileStream;

class CdxaMembers {
  public:
    // The most Unwrap writes beyond the size it is given.
    static constexpr size_t maxGrowth = CdxaUnwrapper::sectorSize;

    // Reads the first bytes of every member and leaves the input at position 0.
    explicit CdxaMembers(XMultiFileStream& input);
    CdxaMembers(const CdxaMembers&) = delete;
    CdxaMembers& operator=(const CdxaMembers&) = delete;

    // Whether any member is a CDXA file (otherwise Unwrap would only copy).
    bool Any() const { return any; }

    // The `size` bytes at `data` were read from the joined input at `offset`.
    // Writes their program-stream bytes to out, which must not overlap data
    // and must have room for size + maxGrowth bytes; returns the count.
    size_t Unwrap(uint64_t offset, const uint8_t* data, size_t size, uint8_t* out);

  private:
    struct Member {
        uint64_t start = 0;
        uint64_t size = 0;
        std::unique_ptr<CdxaUnwrapper> sectors;  // null for a plain member
    };
    std::vector<Member> members;
    bool any = false;
};
