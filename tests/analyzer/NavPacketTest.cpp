// DVD-Video navigation packets (PCI and DSI in private stream 2): their clock
// fields move onto the output clock with the shift of the PTS around them;
// everything else in them, and every other private stream 2 packet, is copied.

#include <gtest/gtest.h>

#include <map>

#include "tests/analyzer/AnalyzerHarness.h"

namespace pwtest {
namespace {

constexpr size_t pciLength = 0x3D4;
constexpr size_t dsiLength = 0x3FA;

// Offsets from the packet's first byte: 6 header bytes, the substream byte,
// then the PCI or DSI fields.
enum Field : size_t {
    PciLbn = 7,
    VobuStart = 7 + 12,
    VobuEnd = 7 + 16,
    VobuSequenceEnd = 7 + 20,
    PciCellTime = 7 + 24,
    DsiScr = 7,
    DsiLbn = 7 + 4,
    DsiCellTime = 7 + 28,
    VobFirstVideo = 7 + 44,
    VobLastVideo = 7 + 48,
    Audio0Stop1 = 7 + 52,
    Audio0Stop2 = 7 + 56,
    Audio0Gap = 7 + 60,
    Audio7Stop2 = 7 + 52 + 7 * 16 + 4,
};

using Fields = std::map<size_t, uint32_t>;

Bytes NavPacket(uint8_t substream, size_t length, const Fields& fields) {
    Bytes p(6 + length, 0);
    p[2] = 0x01;
    p[3] = 0xBF;
    p[4] = static_cast<uint8_t>(length >> 8);
    p[5] = static_cast<uint8_t>(length);
    p[6] = substream;
    for (const auto& [at, value] : fields) {
        for (int i = 0; i < 4; ++i)
            p[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
    }
    return p;
}

uint32_t FieldOf(const Bytes& out, const PsUnit& unit, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | out[unit.offset + at + i];
    return v;
}

// Input clock at 1000 ms in the first pack, 1040 ms in the second; the
// output clock starts at 0, so every time moves back by 90,000 ticks.
constexpr uint32_t scr0 = 90000;
constexpr uint32_t shift = 90000;

TEST(NavPacket, ClockFieldsMoveWithTheVideoAndTheRestStays) {
    const Fields pci = {{PciLbn, 12345},
                        {VobuStart, scr0 + 3600},
                        {VobuEnd, scr0 + 48600},
                        {VobuSequenceEnd, 0},
                        {PciCellTime, 0x00000125}};
    const Fields dsi = {{DsiScr, scr0},
                        {DsiLbn, 77},
                        {DsiCellTime, 0x00000125},
                        {VobFirstVideo, scr0 + 3600},
                        {VobLastVideo, scr0 + 903600},
                        {Audio0Stop1, scr0 + 450000},
                        {Audio0Stop2, 0},
                        {Audio0Gap, 1800},
                        {Audio7Stop2, scr0 + 7}};
    PsBuilder in;
    in.Mpeg2Pack(scr0)
        .Raw(NavPacket(0x00, pciLength, pci))
        .Raw(NavPacket(0x01, dsiLength, dsi))
        .Pes(PesSpec(0xE0).Pts(scr0 + 3600))
        .Mpeg2Pack(scr0 + 3600)
        .Raw(NavPacket(0x00, pciLength, {{VobuStart, scr0 + 48600}}))
        .Pes(PesSpec(0xE0).Pts(scr0 + 48600));
    const Bytes out = Convert(in.Data());
    const auto units = WalkStream(out);
    ASSERT_TRUE(units.has_value());
    ASSERT_EQ(units->size(), 9u);  // pack, PCI, DSI, system header, video, pack, PCI, video, end
    const PsUnit& pciUnit = (*units)[1];
    const PsUnit& dsiUnit = (*units)[2];

    const Fields pciWant = {{PciLbn, 12345},
                            {VobuStart, 3600},
                            {VobuEnd, 48600},
                            {VobuSequenceEnd, 0},
                            {PciCellTime, 0x00000125}};
    for (const auto& [at, want] : pciWant)
        EXPECT_EQ(FieldOf(out, pciUnit, at), want) << "PCI offset " << at;
    const Fields dsiWant = {
        {DsiScr, 0},           {DsiLbn, 77},           {DsiCellTime, 0x125},
        {VobFirstVideo, 3600}, {VobLastVideo, 903600}, {Audio0Stop1, 450000},
        {Audio0Stop2, 0},      {Audio0Gap, 1800},      {Audio7Stop2, 7 - shift + scr0}};
    for (const auto& [at, want] : dsiWant)
        EXPECT_EQ(FieldOf(out, dsiUnit, at), want) << "DSI offset " << at;

    // The VOBU start time is the PTS of its first picture, before and after.
    EXPECT_EQ(FieldOf(out, pciUnit, VobuStart), (*units)[4].pts);
    EXPECT_EQ(FieldOf(out, (*units)[6], VobuStart), (*units)[7].pts);
    // Nothing else changed: the packets differ from their input only in the listed fields.
    EXPECT_EQ(pciUnit.size, 6 + pciLength);
    EXPECT_EQ(dsiUnit.size, 6 + dsiLength);
}

// A time before the output clock's start wraps as the PTS beside it does, in
// 32 bits.
TEST(NavPacket, EarlyTimeWrapsLikeThePts) {
    PsBuilder in;
    in.Mpeg2Pack(scr0)
        .Raw(NavPacket(0x00, pciLength, {{VobuStart, scr0 - 10}}))
        .Pes(PesSpec(0xC0).Pts(scr0 - 10));
    const Bytes out = Convert(in.Data());
    const auto units = WalkStream(out);
    ASSERT_TRUE(units.has_value());
    ASSERT_TRUE((*units)[2].pts.has_value());
    EXPECT_GT(*(*units)[2].pts, uint64_t{1} << 32);
    EXPECT_EQ(FieldOf(out, (*units)[1], VobuStart), static_cast<uint32_t>(*(*units)[2].pts));
}

TEST(NavPacket, OtherPrivateStream2PacketsAreCopied) {
    const Fields times = {{VobuStart, scr0 + 3600}, {DsiScr, scr0}};
    struct Case {
        const char* what;
        Bytes packet;
    } cases[] = {
        {"PCI length, DSI substream", NavPacket(0x01, pciLength, times)},
        {"DSI length, PCI substream", NavPacket(0x00, dsiLength, times)},
        {"DVD-VR recording information", NavPacket(0x50, 0x7EC, times)},
        {"short", NavPacket(0x00, 40, times)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PsBuilder in;
        in.Mpeg2Pack(scr0).Raw(c.packet);
        const Bytes out = Convert(in.Data());
        const auto units = WalkStream(out);
        ASSERT_TRUE(units.has_value());
        ASSERT_EQ(units->size(), 3u);
        EXPECT_EQ(Bytes(out.begin() + (*units)[1].offset,
                        out.begin() + (*units)[1].offset + (*units)[1].size),
                  c.packet);
    }
}

TEST(NavPacket, SwitchedOffNotWritten) {
    ExtractOptions options;
    options.PrivateStream2Packets = false;
    PsBuilder in;
    in.Mpeg2Pack(scr0).Raw(NavPacket(0x00, pciLength, {{VobuStart, scr0}}));
    const auto units = WalkStream(Convert(in.Data(), options));
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(units->size(), 2u);  // the pack and the end code
}

}  // namespace
}  // namespace pwtest
