#pragma once

// Builds synthetic program streams byte by byte for tests and benchmarks, and
// walks well-formed ones back into their structures. Written independently of
// the engine so that it can serve as an oracle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pwtest {

using Bytes = std::vector<uint8_t>;

// Times are 90 kHz ticks (SCR base for pack headers).
struct PesSpec {
    uint8_t id = 0xE0;
    std::optional<uint64_t> pts;
    std::optional<uint64_t> dts;  // only with pts
    size_t payload = 100;         // payload bytes after the header
    size_t extraHeaderData = 0;   // further header bytes (MPEG-2: counted in the header length)
    bool mpeg1 = false;           // MPEG-1 packet syntax
    size_t stuffing = 0;          // MPEG-1 leading 0xFF bytes
    bool stdBuffer = false;       // MPEG-1 STD buffer field
    uint8_t fill = 0;             // payload byte; 0 means a counting pattern

    explicit PesSpec(uint8_t streamId) : id(streamId) {}
    PesSpec& Pts(uint64_t t) { return pts = t, *this; }
    PesSpec& Dts(uint64_t t) { return dts = t, *this; }
    PesSpec& Payload(size_t n) { return payload = n, *this; }
    PesSpec& ExtraHeaderData(size_t n) { return extraHeaderData = n, *this; }
    PesSpec& Mpeg1() { return mpeg1 = true, *this; }
    PesSpec& Stuffing(size_t n) { return stuffing = n, *this; }
    PesSpec& StdBuffer() { return stdBuffer = true, *this; }
    PesSpec& Fill(uint8_t b) { return fill = b, *this; }
};

class PsBuilder {
  public:
    PsBuilder& Mpeg2Pack(uint64_t scr, uint32_t muxRate = 25200, size_t stuffing = 0);
    PsBuilder& Mpeg1Pack(uint64_t scr, uint32_t muxRate = 3528);
    PsBuilder& SystemHeader();
    PsBuilder& Map();  // program stream map
    PsBuilder& Pes(const PesSpec& spec);
    PsBuilder& Plain(uint8_t id, size_t length, uint8_t fill = 0x5A);  // padding, PS2, data
    PsBuilder& EndCode();
    PsBuilder& Raw(const Bytes& bytes);
    const Bytes& Data() const { return bytes; }

  private:
    Bytes bytes;
};

void PutTimestamp(uint8_t* field, uint8_t prefix, uint64_t ticks);
uint64_t GetTimestamp(const uint8_t* field);

// A DVD-like stream: `packs` packs of 2048 bytes with a pack header, video,
// AC3-like private stream 1 and NAV packets (system header + two private
// stream 2 packets), clock and timestamps starting at startScr.
Bytes DvdLikeStream(size_t packs, uint64_t startScr = 0);

// One structure of a walked stream.
struct PsUnit {
    uint8_t id = 0;
    size_t offset = 0;
    size_t size = 0;
    bool mpeg2 = false;           // pack syntax in force
    uint64_t scrBase = 0;         // pack headers
    uint32_t scrExtension = 0;    // pack headers, MPEG-2
    std::optional<uint64_t> pts;  // PES packets 0xBD, 0xC0..0xEF
    std::optional<uint64_t> dts;
};

// Walks a stream that holds structures back to back; nullopt if anything else
// is met (garbage, a cut structure). PES headers are read in the syntax of the
// last pack header, before the first one as MPEG-2 if mpeg2 is set.
std::optional<std::vector<PsUnit>> WalkStream(const Bytes& stream, bool mpeg2 = false);

}  // namespace pwtest
