// Byte layouts of the rewritten fields.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analyzer/PsFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the 5-byte timestamp field whose top nibble comes from prefix, for a time in milliseconds
// at 90 ticks per ms.
Bytes Pts(uint8_t prefix, double ms) {
    Bytes field(5);
    ps::WriteTimestamp(field.data(), prefix, ms);
    return field;
}

TEST(PsFields, TimestampExamples) {
    // 1000 ms is 90000 ticks (0x15F90): bits 32..30 are 0, giving 0x21 with the prefix 2 and the
    // marker. Bits 29..15 are 2, giving 0x0005 after the shift and marker. Bits 14..0 are 0x5F90,
    // giving 0xBF21.
    EXPECT_EQ(Pts(ps::ptsOnlyPrefix, 1000), (Bytes{0x21, 0x00, 0x05, 0xBF, 0x21}));
    EXPECT_EQ(Pts(ps::ptsWithDtsPrefix, 1500), (Bytes{0x31, 0x00, 0x09, 0x1E, 0xB1}));
    // Only the prefix nibble differs from the PTS-only field of the same time.
    EXPECT_EQ(Pts(ps::dtsPrefix, 1000), (Bytes{0x11, 0x00, 0x05, 0xBF, 0x21}));
    const Bytes field = Pts(ps::ptsOnlyPrefix, 1000);
    EXPECT_EQ(ps::ReadTimestampTicks(field.data()), 90000u);
}

TEST(PsFields, Mpeg2PackClockExamples) {
    struct Case {
        double clockMs;
        Bytes bytes4to9;
    } cases[] = {
        {1000, {0x44, 0x00, 0x16, 0xFC, 0x84, 0x01}},
        {40, {0x44, 0x00, 0x04, 0x70, 0x84, 0x01}},
        {1000.25, {0x44, 0x00, 0x16, 0xFD, 0x35, 0x2D}},     // base 90022, extension 150
        {54296870.5, {0x66, 0x34, 0x57, 0x3C, 0x4C, 0x01}},  // base 0x123456789
    };
    for (const Case& c : cases) {
        // The buffer is a full 14-byte pack, but only the clock bytes 4..9 are compared.
        Bytes pack(14, 0);
        ps::WriteMpeg2PackClock(pack.data(), c.clockMs);
        EXPECT_EQ(Bytes(pack.begin() + 4, pack.begin() + 10), c.bytes4to9) << c.clockMs;
        // The read-back is exact even for fractions. For example, 1000.25 ms is 90022.5 ticks,
        // which is base 90022 plus extension 150 of 300.
        EXPECT_DOUBLE_EQ(ps::ReadMpeg2ScrMs(pack.data()), c.clockMs);
    }
}

TEST(PsFields, Mpeg1PackClockReadsBack) {
    Bytes pack(12, 0);
    // The MPEG-1 writer also fills in the start code, and its clock uses the timestamp layout with
    // prefix 2.
    ps::WriteMpeg1PackClock(pack.data(), 1000);
    EXPECT_EQ(Bytes(pack.begin(), pack.begin() + 9),
              (Bytes{0x00, 0x00, 0x01, 0xBA, 0x21, 0x00, 0x05, 0xBF, 0x21}));
    EXPECT_DOUBLE_EQ(ps::ReadMpeg1ScrMs(pack.data()), 1000);
}

TEST(PsFields, SynthesizedSystemHeader) {
    const Bytes expected = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x0F, 0x80, 0xC4, 0xE1, 0x04, 0x21,
                            0x7F, 0xE0, 0xE0, 0xE8, 0xBD, 0xC0, 0x20, 0xC0, 0xC0, 0x20};
    // All three rates give the same 21 bytes, whose length field 0x000F counts the 15 bytes after
    // the 6-byte head.
    for (int32_t byteRate : {25200 * 50, 1, 49}) {  // DVD mux rate; none seen yet
        Bytes header(ps::systemHeaderSize);
        ps::WriteSystemHeader(header.data(), byteRate);
        EXPECT_EQ(header, expected) << byteRate;
    }
}

TEST(PsFields, ValuesWrapModulo2Pow33) {
    constexpr uint64_t wrap = uint64_t{1} << 33;
    // -100 ms is -9000 ticks, which wraps to 2^33 - 9000.
    EXPECT_EQ(ps::MsToTicks(-100), wrap - 9000);
    // 95443718 ms times 90 is 8589934620 ticks, which is 28 past 2^33.
    EXPECT_EQ(ps::MsToTicks(95443718), 28u);  // 2^33 + 28 ticks
    const Bytes field = Pts(ps::ptsOnlyPrefix, -100);
    EXPECT_EQ(ps::ReadTimestampTicks(field.data()), wrap - 9000);
}

// The pack clock and timestamps take an integer path for non-negative values;
// it must give the bytes of the exact fmod form everywhere, fractions and
// values past 2^53 included.
TEST(PsFields, ClockFieldsMatchFmodForm) {
    constexpr double wrap33 = 8589934592.0;
    // The reference truncates toward zero, reduces modulo 2^33 and lifts negative remainders into
    // range.
    const auto wrap = [&](double x) {
        double t = std::fmod(std::trunc(x), wrap33);
        if (t < 0) t += wrap33;
        return static_cast<uint64_t>(t) & ps::timestampMask;
    };
    std::mt19937_64 random(7);
    // The fixed values cover zero, a tiny fraction, a quarter ms, a value just past the 2^33 tick
    // wrap, and values up to 1e16 ms, far beyond 2^53 once scaled by 27000.
    std::vector<double> clocks = {0, 0.0001, 1000.25, 95443717.99, 1e12, 3e14, 1e16};
    for (int i = 0; i < 2000; ++i) {
        // The scales run from 2^0 to 2^49 ms, spreading the random values over many magnitudes.
        const double scale = std::ldexp(1.0, static_cast<int>(random() % 50));
        clocks.push_back(std::uniform_real_distribution<double>(0, scale)(random));
    }
    for (double ms : clocks) {
        // x counts 27 MHz cycles, 27000 per ms. The base is x/300 and the extension is the
        // remainder below 300.
        const double x = ms * 27000.0;
        const uint64_t base = wrap(x / 300.0);
        const auto ext = static_cast<uint32_t>(std::trunc(std::fmod(x, 300.0)));
        Bytes pack(14, 0);
        ps::WriteMpeg2PackClock(pack.data(), ms);
        // Expected bytes in MPEG-2 pack layout: '01' and base bits 32..30 in byte 4; then base
        // bits 27..20; bits 19..15 and 14..13 around a marker; bits 12..5; bits 4..0, a marker and
        // extension bits 8..7; and finally extension bits 6..0 with a marker.
        const Bytes fields = {
            static_cast<uint8_t>(0x44 | ((base >> 27) & 0x38) | ((base >> 28) & 0x03)),
            static_cast<uint8_t>(base >> 20),
            static_cast<uint8_t>(((base >> 12) & 0xF8) | 0x04 | ((base >> 13) & 0x03)),
            static_cast<uint8_t>(base >> 5),
            static_cast<uint8_t>(((base << 3) & 0xF8) | 0x04 | ((ext >> 7) & 0x03)),
            static_cast<uint8_t>(((ext << 1) & 0xFE) | 1)};
        ASSERT_EQ(Bytes(pack.begin() + 4, pack.begin() + 10), fields) << ms;
        ASSERT_EQ(ps::MsToTicks(ms), wrap(ms * 90.0)) << ms;
        // The negated value checks that negative times wrap just as the reference does.
        ASSERT_EQ(ps::MsToTicks(-ms), wrap(-ms * 90.0)) << ms;
    }
}

}  // namespace
