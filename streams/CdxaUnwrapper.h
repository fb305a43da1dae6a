#pragma once

// RIFF/CDXA files: a Video CD's .DAT files (and an SVCD's .MPG files) as a
// disc shows them: a 44-byte RIFF header, then raw 2,352-byte CD sectors of
// 12 sync bytes, 4 header bytes, 8 subheader bytes (twice the same 4), the
// user data (2,324 bytes in Form 2, 2,048 in Form 1) and error-detection and
// correction bytes. Only the user data is part of the program stream.
//
// CdxaUnwrapper turns the bytes of one such file, fed in pieces at their file
// offsets, into the user data of its sectors. Sectors are found by their
// position behind the header; one whose sync pattern, mode or subheader
// copies are wrong is damaged and skipped, as is one that carries no data
// (an empty sector of a track's margins). A sector cut by a gap between two
// pieces or by the end of the file gives nothing. One instance per file;
// not thread-safe.

#include <array>
#include <cstddef>
#include <cstdint>

class CdxaUnwrapper {
  public:
    static constexpr size_t headerSize = 44;
    static constexpr size_t sectorSize = 2352;
    // Enough of a file's first bytes to recognise it.
    static constexpr size_t probeSize = headerSize + 16;

    // Whether a file starting with these bytes is a RIFF/CDXA file: its header,
    // then a sector sync pattern.
    static bool Recognise(const uint8_t* head, size_t size);

    // Where the user data of one raw sector lies; size 0 when it has none.
    struct Payload {
        size_t offset = 0;
        size_t size = 0;
    };
    static Payload SectorPayload(const uint8_t* sector);

    // The `size` file bytes at `data` lie at file offset `offset`. Writes the
    // user data of every sector they complete to out, which must not overlap
    // data and must have room for size + sectorSize bytes; returns the count.
    size_t Feed(uint64_t offset, const uint8_t* data, size_t size, uint8_t* out);

  private:
    size_t Emit(const uint8_t* sector, uint8_t* out) const;

    std::array<uint8_t, sectorSize> held{};
    size_t heldFill = 0;
    uint64_t expected = 0;  // the file offset that continues the last piece
};
