#pragma once

// Bit layouts of the program-stream fields the analyzer reads and rewrites:
// 33-bit timestamps (PTS, DTS, SCR base), pack headers of both syntaxes and
// the synthesized system header. All functions work on caller-checked memory:
// each names how many bytes it touches.

#include <cstddef>
#include <cstdint>

namespace ps {

constexpr uint64_t timestampMask = (uint64_t{1} << 33) - 1;

// trunc(x) wrapped modulo 2^33; a negative value wraps the same way.
uint64_t TruncWrap33(double x);
// Milliseconds to a 90 kHz count, wrapped.
inline uint64_t MsToTicks(double ms) {
    return TruncWrap33(ms * 90.0);
}

// 5-byte PTS/DTS field: prefix nibble, bits 32..30, marker, 29..15, marker,
// 14..0, marker.
uint64_t ReadTimestampTicks(const uint8_t* field);
inline double ReadTimestampMs(const uint8_t* field) {
    return static_cast<double>(ReadTimestampTicks(field)) / 90.0;
}
void WriteTimestampTicks(uint8_t* field, uint8_t prefix, uint64_t ticks);
inline void WriteTimestamp(uint8_t* field, uint8_t prefix, double ms) {
    WriteTimestampTicks(field, prefix, MsToTicks(ms));
}

constexpr uint8_t ptsOnlyPrefix = 0x2;
constexpr uint8_t ptsWithDtsPrefix = 0x3;
constexpr uint8_t dtsPrefix = 0x1;

// Pack headers: 14 bytes (MPEG-2, without stuffing) or 12 bytes (MPEG-1).
constexpr size_t mpeg2PackSize = 14;
constexpr size_t mpeg1PackSize = 12;
double ReadMpeg2ScrMs(const uint8_t* pack);
double ReadMpeg1ScrMs(const uint8_t* pack);
uint32_t ReadMpeg2MuxRate(const uint8_t* pack);
uint32_t ReadMpeg1MuxRate(const uint8_t* pack);
inline size_t Mpeg2StuffingLength(const uint8_t* pack) {
    return pack[13] & 0x07u;
}

// The same clocks as 27 MHz counts (the MPEG-1 clock is a 90 kHz count times 300).
uint64_t ReadMpeg2Scr27(const uint8_t* pack);
inline uint64_t ReadMpeg1Scr27(const uint8_t* pack) {
    return ReadTimestampTicks(pack + 4) * 300;
}
void WriteMpeg2PackClock27(uint8_t* pack, uint64_t clock27);
void WriteMpeg1PackClock27(uint8_t* pack, uint64_t clock27);

// Writes bytes 0..9 (MPEG-2) or 0..8 (MPEG-1) of a pack header carrying clockMs.
void WriteMpeg2PackClock(uint8_t* pack, double clockMs);
void WriteMpeg1PackClock(uint8_t* pack, double clockMs);

// System header for one video, one private stream 1 and one audio stream.
constexpr size_t systemHeaderSize = 21;
void WriteSystemHeader(uint8_t* out, int32_t byteRate);

}  // namespace ps
