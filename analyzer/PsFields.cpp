/*
 * Packs and unpacks 33-bit clock values: 5-byte PTS/DTS fields, MPEG-1 and MPEG-2 SCR fields, mux
 * rates, and a fixed system header. Readers drop the marker bits and give 90 kHz counts, 27 MHz
 * counts or milliseconds. Writers set every marker bit and wrap values modulo 2^33. Pack writers
 * touch only the start code and the clock bytes, so the caller copies the header first.
 */
#include "analyzer/PsFields.h"

#include <cmath>

#include "analyzer/StreamIds.h"

namespace ps {

namespace {

// Below this a non-negative double converts to uint64_t exactly after
// truncation, so integer arithmetic gives the same result as fmod: glibc's
// fmod costs tens of nanoseconds for large quotients, once per pack.
constexpr double exactIntegerLimit = 9223372036854775808.0;  // 2^63

bool ConvertsExactly(double x) {
    return x >= 0 && x < exactIntegerLimit;
}

}  // namespace

uint64_t TruncWrap33(double x) {
    // For these values, a truncating cast followed by the mask equals trunc(x) mod 2^33.
    if (ConvertsExactly(x)) return static_cast<uint64_t>(x) & timestampMask;
    constexpr double wrap33 = 8589934592.0;  // 2^33
    double t = std::fmod(std::trunc(x), wrap33);
    // fmod keeps the sign of x, so a negative rest is moved up: x = -1 gives 2^33 - 1.
    if (t < 0) t += wrap33;
    return static_cast<uint64_t>(t) & timestampMask;
}

uint64_t ReadTimestampTicks(const uint8_t* f) {
    // Bits 3..1 of byte 0 become bits 32..30; the low marker bits of bytes 0, 2 and 4 are masked
    // or shifted out.
    return (uint64_t{f[0] & 0x0Eu} << 29) | (uint64_t{f[1]} << 22) |
           (uint64_t{f[2] & 0xFEu} << 14) | (uint64_t{f[3]} << 7) | (uint64_t{f[4]} >> 1);
}

void WriteTimestampTicks(uint8_t* f, uint8_t prefix, uint64_t v) {
    // Only bits 32..0 of v reach the field.
    f[0] = static_cast<uint8_t>((prefix << 4) | ((v >> 29) & 0x0E) | 1);
    f[1] = static_cast<uint8_t>(v >> 22);
    f[2] = static_cast<uint8_t>(((v >> 14) & 0xFE) | 1);
    f[3] = static_cast<uint8_t>(v >> 7);
    f[4] = static_cast<uint8_t>(((v << 1) & 0xFE) | 1);
}

uint64_t ReadMpeg2Scr27(const uint8_t* p) {
    const uint64_t base = (uint64_t{p[4] & 0x38u} << 27) | (uint64_t{p[4] & 0x03u} << 28) |
                          (uint64_t{p[5]} << 20) | (uint64_t{p[6] & 0xF8u} << 12) |
                          (uint64_t{p[6] & 0x03u} << 13) | (uint64_t{p[7]} << 5) |
                          (uint64_t{p[8]} >> 3);
    const uint32_t extension = ((p[8] & 0x03u) << 7) | (p[9] >> 1);
    // Example: base 90000 with extension 0 gives 27,000,000, which ReadMpeg2ScrMs turns into 1000
    // ms.
    return base * 300 + extension;
}

double ReadMpeg2ScrMs(const uint8_t* p) {
    return static_cast<double>(ReadMpeg2Scr27(p)) / 27000.0;
}

double ReadMpeg1ScrMs(const uint8_t* p) {
    return static_cast<double>(ReadTimestampTicks(p + 4)) / 90.0;
}

uint32_t ReadMpeg2MuxRate(const uint8_t* p) {
    // 22 bits: bytes 10 and 11 and the top six bits of byte 12.
    return (uint32_t{p[10]} << 14) | (uint32_t{p[11]} << 6) | (uint32_t{p[12]} >> 2);
}

uint32_t ReadMpeg1MuxRate(const uint8_t* p) {
    // 22 bits between the marker bits of bytes 9 and 11.
    return (uint32_t{p[9] & 0x7Fu} << 15) | (uint32_t{p[10]} << 7) | (uint32_t{p[11]} >> 1);
}

namespace {

void WriteMpeg2Pack(uint8_t* p, uint64_t base, uint32_t ext) {
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = streamId::packHeader;
    // Sets the '01' prefix and a marker bit; bytes 10 onward (mux rate, stuffing) are left as they
    // are.
    p[4] = static_cast<uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03));
    p[5] = static_cast<uint8_t>(base >> 20);
    p[6] = static_cast<uint8_t>(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03));
    p[7] = static_cast<uint8_t>(base >> 5);
    p[8] = static_cast<uint8_t>(((base << 3) & 0xF8) | 0x04 | ((ext >> 7) & 0x03));
    p[9] = static_cast<uint8_t>(((ext << 1) & 0xFE) | 1);
}

}  // namespace

void WriteMpeg2PackClock(uint8_t* p, double clockMs) {
    const double x = clockMs * 27000.0;
    // Example: clockMs 40 gives x = 1,080,000, base 3600 and extension 0.
    const uint64_t base = TruncWrap33(x / 300.0);
    // For x >= 0, trunc(fmod(x, 300)) is trunc(x) mod 300.
    const uint32_t ext = ConvertsExactly(x)
                             ? static_cast<uint32_t>(static_cast<uint64_t>(x) % 300)
                             : static_cast<uint32_t>(std::trunc(std::fmod(x, 300.0)));
    WriteMpeg2Pack(p, base, ext);
}

void WriteMpeg2PackClock27(uint8_t* p, uint64_t clock27) {
    WriteMpeg2Pack(p, (clock27 / 300) & timestampMask, static_cast<uint32_t>(clock27 % 300));
}

void WriteMpeg1PackClock27(uint8_t* p, uint64_t clock27) {
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = streamId::packHeader;
    // MPEG-1 has no extension, so the remainder of clock27 below one 90 kHz tick is dropped.
    WriteTimestampTicks(p + 4, ptsOnlyPrefix, (clock27 / 300) & timestampMask);
}

void WriteMpeg1PackClock(uint8_t* p, double clockMs) {
    p[0] = 0x00;
    p[1] = 0x00;
    p[2] = 0x01;
    p[3] = streamId::packHeader;
    // Same layout as a PTS field with prefix '0010'.
    WriteTimestampTicks(p + 4, ptsOnlyPrefix, TruncWrap33(clockMs * 27000.0 / 300.0));
}

void WriteSystemHeader(uint8_t* out, int32_t byteRate) {
    // Any byteRate below 50 gives zero and falls back to the fixed rate; the rest is kept to 22
    // bits.
    uint32_t rate = static_cast<uint32_t>(byteRate / 50) & 0x3FFFFFu;
    if (rate == 0) rate = 25200;
    // Header length 0x000F counts the 15 bytes after it; the rate bound is split over three bytes
    // between marker bits.
    const uint8_t bytes[systemHeaderSize] = {
        0x00,
        0x00,
        0x01,
        streamId::systemHeader,
        0x00,
        0x0F,
        static_cast<uint8_t>(0x80 | (rate >> 15)),
        static_cast<uint8_t>((rate >> 7) & 0xFF),
        static_cast<uint8_t>(((rate & 0x7F) << 1) | 1),
        0x04,
        0x21,
        0x7F,
        streamId::firstVideo,
        0xE0,
        0xE8,  // video 0xE0: scale 1, 232 x 1024 bytes
        streamId::privateStream1,
        0xC0,
        0x20,  // private stream 1: scale 0, 32 x 128 bytes
        streamId::firstAudio,
        0xC0,
        0x20,  // audio 0xC0: scale 0, 32 x 128 bytes
    };
    for (size_t i = 0; i < systemHeaderSize; ++i)
        out[i] = bytes[i];
}

}  // namespace ps
