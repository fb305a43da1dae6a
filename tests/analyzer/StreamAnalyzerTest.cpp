// What the analyzer writes for each kind of structure, the output clock, the
// switches, and the guards on caller mistakes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "tests/analyzer/AnalyzerHarness.h"

namespace pwtest {
namespace {

// Drives StreamAnalyzer on program streams built with PsBuilder or from raw bytes, mostly through
// the harness's Convert, and checks the output by walking it into PsUnit structures. The tests
// cover the rebasing of pack clocks and PTS/DTS to an output clock that starts at 0, the
// synthesized system header, PTS insertion into a video packet, the per-kind ExtractOptions
// switches and a single final end code. They also cover how held bytes behave across chunk
// boundaries. The last tests call Analyze directly with an area of outputAreaSize bytes; a call
// with an empty chunk is the final run, which adds the end code.
constexpr uint64_t wrap33 = uint64_t{1} << 33;

// Converts milliseconds to 90 kHz ticks, truncating; Ticks(40) is 3600 and Ticks(20) is 1800.
uint64_t Ticks(double ms) {
    return static_cast<uint64_t>(ms * 90);
}

// Walks a stream that must parse completely. On failure the test is marked failed but an empty
// list is returned, so the caller's own checks report the mismatch.
std::vector<PsUnit> Walk(const Bytes& stream, bool mpeg2 = false) {
    auto units = WalkStream(stream, mpeg2);
    EXPECT_TRUE(units.has_value()) << "output is not a clean sequence of structures";
    return units.value_or(std::vector<PsUnit>{});
}

// Copies one walked structure's bytes out of the stream it was walked from.
Bytes UnitBytes(const Bytes& stream, const PsUnit& u) {
    return Bytes(stream.begin() + u.offset, stream.begin() + u.offset + u.size);
}

std::vector<uint8_t> Ids(const std::vector<PsUnit>& units) {
    std::vector<uint8_t> ids;
    for (const PsUnit& u : units)
        ids.push_back(u.id);
    return ids;
}

// The exact 21-byte system header the analyzer writes for the inputs below that lack one.
const Bytes synthesizedHeader = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x0F, 0x80, 0xC4, 0xE1, 0x04, 0x21,
                                 0x7F, 0xE0, 0xE0, 0xE8, 0xBD, 0xC0, 0x20, 0xC0, 0xC0, 0x20};

TEST(StreamAnalyzer, RewritesPackClockAndRebasesTimestamps) {
    PsBuilder in;
    in.Mpeg2Pack(Ticks(5000))
        .Pes(PesSpec(0xE0).Pts(Ticks(5500)).Dts(Ticks(5460)))
        .Pes(PesSpec(0xC0).Pts(Ticks(5300)))
        .Pes(PesSpec(0xBD).Pts(Ticks(5320)))
        .Mpeg2Pack(Ticks(5040))
        .Pes(PesSpec(0xE0).Pts(Ticks(5540)));
    const Bytes out = Convert(in.Data());
    const auto units = Walk(out);
    // A system header is synthesized before the first video packet, and an end code is added at
    // the end.
    ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBB, 0xE0, 0xC0, 0xBD, 0xBA, 0xE0, 0xB9}));
    // The first pack's SCR of 5000 ms becomes 0, and every timestamp and later SCR moves back by
    // the same 5000 ms: PTS 5500 becomes 500 and the second pack's 5040 becomes 40.
    EXPECT_EQ(units[0].scrBase, 0u);
    EXPECT_EQ(units[2].pts, Ticks(500));
    EXPECT_EQ(units[2].dts, Ticks(460));
    EXPECT_EQ(units[3].pts, Ticks(300));
    EXPECT_EQ(units[4].pts, Ticks(320));
    EXPECT_EQ(units[5].scrBase, Ticks(40));
    EXPECT_EQ(units[6].pts, Ticks(540));
    // The fields carry their prefixes: '0011' PTS with '0001' DTS, '0010' alone.
    Bytes fields(15);
    PutTimestamp(&fields[0], 0x3, Ticks(500));
    PutTimestamp(&fields[5], 0x1, Ticks(460));
    PutTimestamp(&fields[10], 0x2, Ticks(300));
    EXPECT_EQ(Bytes(out.begin() + units[2].offset + 9, out.begin() + units[2].offset + 19),
              Bytes(fields.begin(), fields.begin() + 10));
    EXPECT_EQ(Bytes(out.begin() + units[3].offset + 9, out.begin() + units[3].offset + 14),
              Bytes(fields.begin() + 10, fields.end()));
    // Everything but clock and timestamps is copied.
    EXPECT_EQ(out.size(), in.Data().size() + synthesizedHeader.size() + 4);
}

TEST(StreamAnalyzer, SynthesizesSystemHeaderOnlyWhereMissing) {
    PsBuilder bare;
    // The audio packet comes before the first video packet, and the second video packet has no
    // PTS.
    bare.Mpeg2Pack(0).Pes(PesSpec(0xC0).Pts(0)).Pes(PesSpec(0xE0).Pts(0)).Pes(PesSpec(0xE0));
    const Bytes out = Convert(bare.Data());
    const auto units = Walk(out);
    // The synthesized header goes right before the first video packet, after the audio packet, not
    // straight after the pack.
    ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xC0, 0xBB, 0xE0, 0xE0, 0xB9}));
    EXPECT_EQ(UnitBytes(out, units[2]), synthesizedHeader);

    PsBuilder vob;
    vob.Mpeg2Pack(0).SystemHeader().Pes(PesSpec(0xE0).Pts(0));
    const Bytes vobOut = Convert(vob.Data());
    const auto vobUnits = Walk(vobOut);
    ASSERT_EQ(Ids(vobUnits), (std::vector<uint8_t>{0xBA, 0xBB, 0xE0, 0xB9}));
    // A system header already in the input is copied unchanged, and no second one is added.
    EXPECT_EQ(UnitBytes(vobOut, vobUnits[1]), UnitBytes(vob.Data(), (*WalkStream(vob.Data()))[1]));

    // Written even when video packets are dropped.
    ExtractOptions noVideo;
    noVideo.VideoPackets = false;
    EXPECT_EQ(Ids(Walk(Convert(bare.Data(), noVideo))),
              (std::vector<uint8_t>{0xBA, 0xC0, 0xBB, 0xB9}));
}

// The rate bound comes from the last pack header with a non-zero mux rate.
TEST(StreamAnalyzer, SynthesizedRateBoundFollowsMuxRate) {
    // The second pack of each input has mux rate 0, so the bound must still come from the first;
    // MPEG-1 and MPEG-2 pack syntax must give the same three bytes.
    constexpr uint32_t rate = 0x2A5A5;
    PsBuilder mpeg2;
    mpeg2.Mpeg2Pack(0, rate).Mpeg2Pack(1800, 0).Pes(PesSpec(0xE0).Pts(0));
    PsBuilder mpeg1;
    mpeg1.Mpeg1Pack(0, rate).Mpeg1Pack(1800, 0).Pes(PesSpec(0xE0).Pts(0).Mpeg1());
    for (const PsBuilder* in : {&mpeg2, &mpeg1}) {
        const Bytes out = Convert(in->Data());
        const auto units = Walk(out);
        ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBA, 0xBB, 0xE0, 0xB9}));
        const Bytes header = UnitBytes(out, units[2]);
        // Bytes 6 to 8 of the system header hold the rate bound.
        EXPECT_EQ(Bytes(header.begin() + 6, header.begin() + 9), (Bytes{0x85, 0x4B, 0x4B}));
    }
}

TEST(StreamAnalyzer, ScrStepRule) {
    struct Case {
        double stepMs;
        double expectedClockMs;  // after a previous step of 40 ms
    } cases[] = {{699, 40 + 699}, {700, 80}, {0, 80}, {-500, 80}, {20, 60}};
    for (const Case& c : cases) {
        PsBuilder in;
        in.Mpeg2Pack(Ticks(3000)).Mpeg2Pack(Ticks(3040)).Mpeg2Pack(Ticks(3040 + c.stepMs));
        const auto units = Walk(Convert(in.Data(), PlainClock()));
        ASSERT_EQ(units.size(), 4u);
        EXPECT_EQ(units[1].scrBase, Ticks(40));
        EXPECT_EQ(units[2].scrBase, Ticks(c.expectedClockMs)) << "step " << c.stepMs;
    }
}

// Input PTS and output PTS keep their distance to their own pack's SCR.
void ExpectRebasedExactly(const Bytes& input, const Bytes& output) {
    const auto in = Walk(input);
    const auto out = Walk(output);
    std::vector<int64_t> inOffsets, outOffsets;
    // For each PTS, its distance to the SCR base of the latest pack before it is collected, for
    // input and output alike; a PTS before any pack is measured from 0. Equal lists mean every
    // packet moved exactly with its pack.
    for (const auto* units : {&in, &out}) {
        auto& offsets = units == &in ? inOffsets : outOffsets;
        uint64_t scr = 0;
        for (const PsUnit& u : *units) {
            if (u.id == 0xBA) scr = u.scrBase;
            if (u.pts) offsets.push_back(static_cast<int64_t>(*u.pts) - static_cast<int64_t>(scr));
        }
    }
    EXPECT_EQ(inOffsets, outOffsets);
}

TEST(StreamAnalyzer, JoinedInputsWithRestartingClocksRiseEvenly) {
    // The first input's clock starts at 60 s and the second restarts at 90 ticks, so the join is a
    // large backwards step that the clock rule must replace.
    Bytes input = DvdLikeStream(40, Ticks(60000));
    const Bytes second = DvdLikeStream(40, 90);
    input.insert(input.end(), second.begin(), second.end());
    // The chunk function returns 3000 bytes for every offset.
    const Bytes out = Convert(input, PlainClock(), [](size_t) { return 3000; });
    const auto units = Walk(out);
    uint64_t expected = 0;
    int packs = 0;
    for (const PsUnit& u : units) {
        if (u.id != 0xBA) continue;
        EXPECT_EQ(u.scrBase, expected) << "pack " << packs;
        expected += 1800;  // the first pack of the second input takes the last step
        ++packs;
    }
    // 40 packs come from each input.
    EXPECT_EQ(packs, 80);
    ExpectRebasedExactly(input, out);
}

// One ExtractOptions switch, given as a member pointer, together with the structure ids that
// turning it off should remove.
struct SwitchCase {
    const char* name;
    bool ExtractOptions::*field;
    std::vector<uint8_t> ids;  // structure ids the switch governs
};

class SwitchOff : public ::testing::TestWithParam<SwitchCase> {
  protected:
    // One structure of every kind, a real system header, an end code inside.
    static Bytes Input() {
        PsBuilder b;
        // Kinds that span a range of ids appear twice (video 0xE0 and 0xE1, audio 0xC3 and 0xDF),
        // so the whole range must be governed by one switch.
        b.Mpeg2Pack(Ticks(1000))
            .SystemHeader()
            .Map()
            .Pes(PesSpec(0xE0).Pts(Ticks(1200)).Dts(Ticks(1160)))
            .Pes(PesSpec(0xC3).Pts(Ticks(1100)))
            .Plain(0xF0, 20)
            .Plain(0xBE, 30)
            .Pes(PesSpec(0xBD).Pts(Ticks(1150)))
            .Plain(0xBF, 40)
            .EndCode()
            .Mpeg2Pack(Ticks(1020))
            .Pes(PesSpec(0xE1))
            .Pes(PesSpec(0xDF).Pts(Ticks(1210)));
        return b.Data();
    }
};

TEST_P(SwitchOff, DropsOnlyItsKind) {
    const SwitchCase& c = GetParam();
    const Bytes input = Input();
    const Bytes all = Convert(input);
    ExtractOptions options;
    // The member pointer turns off just the switch under test.
    options.*c.field = false;
    const Bytes out = Convert(input, options);

    // The expected output is the full conversion with the governed structures cut out, so every
    // other structure must come through byte for byte.
    Bytes expected;
    for (const PsUnit& u : Walk(all)) {
        if (std::find(c.ids.begin(), c.ids.end(), u.id) != c.ids.end()) continue;
        const Bytes bytes = UnitBytes(all, u);
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    if (c.field != &ExtractOptions::PackHeaders) {
        EXPECT_EQ(out, expected);
        return;
    }
    // Without pack headers the clock stays at 0: each timestamp becomes its
    // distance from its own input pack.
    EXPECT_EQ(Ids(Walk(out)), Ids(Walk(expected)));
    std::vector<uint64_t> pts;
    // MPEG-2 PES syntax is forced for the walk, since no pack header in this output shows it.
    for (const PsUnit& u : Walk(out, true)) {
        if (u.pts) pts.push_back(*u.pts);
    }
    // 1200 − 1000 = 200, 1100 − 1000 = 100 and 1150 − 1000 = 150 under the first pack, and 1210 −
    // 1020 = 190 under the second.
    EXPECT_EQ(pts, (std::vector<uint64_t>{Ticks(200), Ticks(100), Ticks(150), Ticks(190)}));
}

INSTANTIATE_TEST_SUITE_P(
    EachSwitch, SwitchOff,
    ::testing::Values(
        SwitchCase{"PackHeaders", &ExtractOptions::PackHeaders, {0xBA}},
        SwitchCase{"SystemHeaders", &ExtractOptions::SystemHeaders, {0xBB}},
        SwitchCase{"ProgramStreamMapPackets", &ExtractOptions::ProgramStreamMapPackets, {0xBC}},
        SwitchCase{"VideoPackets", &ExtractOptions::VideoPackets, {0xE0, 0xE1}},
        SwitchCase{"AudioPackets", &ExtractOptions::AudioPackets, {0xC3, 0xDF}},
        SwitchCase{"DataPackets", &ExtractOptions::DataPackets, {0xF0}},
        SwitchCase{"PaddingPackets", &ExtractOptions::PaddingPackets, {0xBE}},
        SwitchCase{"PrivateStream1Packets", &ExtractOptions::PrivateStream1Packets, {0xBD}},
        SwitchCase{"PrivateStream2Packets", &ExtractOptions::PrivateStream2Packets, {0xBF}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(StreamAnalyzer, AllSwitchesOffLeavesNothing) {
    PsBuilder in;
    in.Mpeg2Pack(0).SystemHeader().Pes(PesSpec(0xE0).Pts(0)).EndCode().Plain(0xBE, 10);
    // With every switch off, not even the final end code is written.
    EXPECT_TRUE(Convert(in.Data(), AllOff()).empty());
}

TEST(StreamAnalyzer, FinalRunWritesNothingWhenNothingWasWritten) {
    // Empty input, 5000 bytes without a start code, and a packet cut short all give empty output,
    // without an end code.
    EXPECT_TRUE(Convert({}).empty());
    EXPECT_TRUE(Convert(Bytes(5000, 0x47)).empty());
    PsBuilder cut;
    cut.Pes(PesSpec(0xC0).Pts(0).Payload(500));
    Bytes input = cut.Data();
    input.resize(300);  // never completes: dropped at the final run
    EXPECT_TRUE(Convert(input).empty());
}

TEST(StreamAnalyzer, InsertsPtsIntoFirstMpeg2VideoPacketWithout) {
    PsBuilder in;
    in.Mpeg2Pack(Ticks(1000))
        .Mpeg2Pack(Ticks(1040))
        .Raw({0x00, 0x00, 0x01, 0xE0, 0x00, 0x02, 0x81, 0x00})  // L < 3: left as it is
        .Pes(PesSpec(0xE0).Payload(4).ExtraHeaderData(251))     // header length would pass 255
        .Pes(PesSpec(0xE0).Payload(6).ExtraHeaderData(3))       // takes the PTS
        .Pes(PesSpec(0xE0).Payload(6));                         // copied
    const Bytes out = Convert(in.Data());
    const auto inUnits = *WalkStream(in.Data());
    const auto units = Walk(out);
    // The two packs become clocks 0 and 40 ms, and the synthesized header again goes before the
    // first video packet.
    ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBA, 0xBB, 0xE0, 0xE0, 0xE0, 0xE0, 0xB9}));
    EXPECT_EQ(UnitBytes(out, units[3]), UnitBytes(in.Data(), inUnits[2]));
    EXPECT_EQ(UnitBytes(out, units[4]), UnitBytes(in.Data(), inUnits[3]));
    EXPECT_EQ(UnitBytes(out, units[6]), UnitBytes(in.Data(), inUnits[5]));

    // The chosen packet grows by the 5-byte PTS. Its length byte rises by 5, the flags become PTS
    // only, and the header data length goes from 3 to 8, with the PTS placed before the three
    // existing header-data bytes.
    const Bytes original = UnitBytes(in.Data(), inUnits[4]);
    const Bytes inserted = UnitBytes(out, units[5]);
    ASSERT_EQ(inserted.size(), original.size() + 5);
    Bytes expected = {0x00, 0x00, 0x01, 0xE0, 0x00, static_cast<uint8_t>(original[5] + 5),
                      0x81, 0x80, 8};
    Bytes pts(5);
    PutTimestamp(pts.data(), 0x2, Ticks(40));  // the output clock
    expected.insert(expected.end(), pts.begin(), pts.end());
    expected.insert(expected.end(), original.begin() + 9, original.end());
    EXPECT_EQ(inserted, expected);
}

TEST(StreamAnalyzer, PtsInsertionSkipsPacketThatWouldOutgrowItsLength) {
    PsBuilder in;
    // A payload of 0xFFFF − 5 gives a PES length of 0xFFFF − 2, which cannot take 5 more bytes.
    // That packet is skipped, and the next video packet gets the PTS, here 0 because the clock is
    // still 0.
    in.Mpeg2Pack(0).Pes(PesSpec(0xE0).Payload(0xFFFF - 3 - 2)).Pes(PesSpec(0xE0).Payload(10));
    const Bytes out = Convert(in.Data());
    const auto units = Walk(out);
    ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBB, 0xE0, 0xE0, 0xB9}));
    EXPECT_FALSE(units[2].pts.has_value());
    EXPECT_EQ(units[3].pts, 0u);
}

TEST(StreamAnalyzer, PtsInsertionUpToItsLimits) {
    const PesSpec cases[] = {
        PesSpec(0xE0).Payload(0),                       // L = 3
        PesSpec(0xE0).Payload(1).ExtraHeaderData(250),  // header data length becomes 255
        PesSpec(0xE0).Payload(0xFFFF - 5 - 3),          // L + 5 = 65,535
    };
    for (const PesSpec& video : cases) {
        PsBuilder in;
        in.Mpeg2Pack(Ticks(1000)).Mpeg2Pack(Ticks(1040)).Pes(video);
        const auto units = Walk(Convert(in.Data()));
        ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBA, 0xBB, 0xE0, 0xB9}));
        EXPECT_EQ(units[3].pts, Ticks(40)) << video.payload;
        // Each case sits exactly at a limit and still takes the PTS, growing by exactly 5 bytes.
        EXPECT_EQ(units[3].size, (*WalkStream(in.Data()))[2].size + 5) << video.payload;
    }
}

TEST(StreamAnalyzer, PtsInsertionKeepsTheOtherFlagBits) {
    // Flags '01' (no timestamp) with the six low bits set.
    PsBuilder in;
    in.Mpeg2Pack(Ticks(1000)).Raw({0x00, 0x00, 0x01, 0xE0, 0x00, 0x04, 0x81, 0x7F, 0x00, 0xAA});
    const Bytes out = Convert(in.Data());
    const auto units = Walk(out);
    ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBB, 0xE0, 0xB9}));
    // The length goes from 4 to 9 and the flags from 0x7F to 0xBF: the top two bits change from
    // '01' to '10' and the six low bits stay. The header data length goes from 0 to 5, and the
    // payload byte follows the PTS.
    Bytes expected = {0x00, 0x00, 0x01, 0xE0, 0x00, 0x09, 0x81, 0xBF, 0x05, 0, 0, 0, 0, 0, 0xAA};
    PutTimestamp(&expected[9], 0x2, 0);
    EXPECT_EQ(UnitBytes(out, units[2]), expected);
}

TEST(StreamAnalyzer, WritesPackStuffingBytes) {
    PsBuilder in;
    in.Mpeg2Pack(Ticks(100), 25200, 3).Plain(0xBE, 8);
    const Bytes out = Convert(in.Data());
    ASSERT_GE(out.size(), 17u);
    // Byte 13 of an MPEG-2 pack header holds the stuffing length in its low three bits, and the
    // three stuffing bytes that follow are 0xFF.
    EXPECT_EQ(out[13] & 7, 3);
    EXPECT_EQ(Bytes(out.begin() + 14, out.begin() + 17), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Ids(Walk(out)), (std::vector<uint8_t>{0xBA, 0xBE, 0xB9}));
}

TEST(StreamAnalyzer, RebasedTimestampBelowZeroWraps) {
    PsBuilder in;
    in.Mpeg2Pack(Ticks(1000)).Pes(PesSpec(0xC0).Pts(Ticks(900)));
    const auto units = Walk(Convert(in.Data()));
    ASSERT_EQ(units.size(), 3u);
    // A PTS 100 ms before its pack rebases to −9000 ticks, which wraps modulo 2^33 to 2^33 − 9000.
    EXPECT_EQ(units[1].pts, wrap33 - Ticks(100));
}

TEST(StreamAnalyzer, PacketTooShortForItsTimestampsIsCopied) {
    // The header announces PTS and DTS, but the packet ends inside the DTS.
    const Bytes mpeg2Audio = {0x00, 0x00, 0x01, 0xC0, 0x00, 0x08, 0x81,
                              0xC0, 0x0A, 0x31, 0x00, 0x05, 0xBF, 0x21};
    const Bytes mpeg1Audio = {0x00, 0x00, 0x01, 0xC0, 0x00, 0x07, 0x31,
                              0x00, 0x05, 0xBF, 0x21, 0x11, 0x00};
    for (const bool mpeg2 : {true, false}) {
        const Bytes& shortAudio = mpeg2 ? mpeg2Audio : mpeg1Audio;
        PsBuilder in;
        if (mpeg2) {
            in.Mpeg2Pack(Ticks(1000));
        } else {
            in.Mpeg1Pack(Ticks(1000));
        }
        in.Raw(shortAudio).Plain(0xBE, 20);
        const Bytes out = Convert(in.Data());
        const auto units = Walk(out);
        ASSERT_EQ(units.size(), 4u) << mpeg2;
        // The short packet is copied byte for byte, not rebased, and the padding packet behind it
        // must still come out as its own structure.
        EXPECT_EQ(UnitBytes(out, units[1]), shortAudio) << mpeg2;
        EXPECT_EQ(UnitBytes(out, units[2]), UnitBytes(in.Data(), (*WalkStream(in.Data()))[2]));
    }
}

TEST(StreamAnalyzer, Mpeg1PesHeadersAreReadInTheirOwnSyntax) {
    PsBuilder in;
    in.Mpeg1Pack(Ticks(2000))
        .Pes(PesSpec(0xE0).Payload(20).Mpeg1())  // no timestamp: left as it is
        .Pes(PesSpec(0xE0).Pts(Ticks(2400)).Dts(Ticks(2360)).Mpeg1().Stuffing(2).StdBuffer())
        .Pes(PesSpec(0xC0).Pts(Ticks(2100)).Mpeg1())  // no STD field
        .Pes(PesSpec(0xC1).Pts(Ticks(2200)).Mpeg1().Stuffing(16).StdBuffer())
        .Pes(PesSpec(0xBD).Pts(Ticks(2300)).Mpeg1().StdBuffer())
        // STD field followed by 0x0F, its second byte with the top bit set.
        .Raw({0x00, 0x00, 0x01, 0xC0, 0x00, 0x0A, 0x40, 0xC8, 0x0F, 1, 2, 3, 4, 5, 6, 7});
    const Bytes out = Convert(in.Data());
    const auto units = Walk(out);
    ASSERT_EQ(Ids(units),
              (std::vector<uint8_t>{0xBA, 0xBB, 0xE0, 0xE0, 0xC0, 0xC1, 0xBD, 0xC0, 0xB9}));
    EXPECT_EQ(units[0].scrBase, 0u);
    // The output grows only by the 21-byte synthesized system header and the 4-byte end code, so
    // the MPEG-1 headers with stuffing and STD fields are rebased in place.
    EXPECT_EQ(out.size(), in.Data().size() + 21 + 4);
    EXPECT_FALSE(units[2].pts.has_value());
    EXPECT_EQ(units[3].pts, Ticks(400));
    EXPECT_EQ(units[3].dts, Ticks(360));
    EXPECT_EQ(units[4].pts, Ticks(100));
    EXPECT_EQ(units[5].pts, Ticks(200));
    EXPECT_EQ(units[6].pts, Ticks(300));
    const auto inUnits = *WalkStream(in.Data());
    EXPECT_EQ(UnitBytes(out, units[2]), UnitBytes(in.Data(), inUnits[1]));
    // The last raw packet has no timestamp after its STD field and is copied unchanged.
    EXPECT_EQ(UnitBytes(out, units[7]), UnitBytes(in.Data(), inUnits[6]));
}

TEST(StreamAnalyzer, PackSyntaxLastsAcrossRuns) {
    // The chunk boundary falls between an MPEG-2 pack header and its packet.
    PsBuilder in;
    in.Mpeg2Pack(Ticks(1000)).Pes(PesSpec(0xE0).Pts(Ticks(1300)));
    // The first chunk is exactly the 14-byte pack header, so its packet arrives in a later run
    // that must still read it with MPEG-2 syntax and the same clock offset.
    const Bytes split =
        Convert(in.Data(), {}, [](size_t offset) { return offset == 0 ? 14 : 1000; });
    EXPECT_EQ(split, Convert(in.Data()));
    EXPECT_EQ(Walk(split)[2].pts, Ticks(300));
}

// Three streams back to back, each with its own end code (and one with a
// run of them): the output has one end code, at its end.
TEST(StreamAnalyzer, OneEndCodeAtTheEndOfTheOutput) {
    PsBuilder in;
    in.Mpeg2Pack(0).Plain(0xBE, 100).EndCode();
    in.Mpeg2Pack(0);
    for (int i = 0; i < 3000; ++i)
        in.EndCode();
    in.Pes(PesSpec(0xC0).Pts(0)).EndCode();
    in.Mpeg1Pack(0).Plain(0xBF, 50).EndCode();
    for (const size_t chunk : {size_t{3}, size_t{4096}, in.Data().size()}) {
        SCOPED_TRACE(chunk);
        const Bytes out = Convert(in.Data(), {}, [&](size_t) { return chunk; });
        EXPECT_EQ(Ids(Walk(out)), (std::vector<uint8_t>{0xBA, 0xBE, 0xBA, 0xC0, 0xBA, 0xBF, 0xB9}));
    }
}

TEST(StreamAnalyzer, FalseStartCodeInCutPacketIsNotTakenAsStructure) {
    PsBuilder in;
    in.Mpeg2Pack(0).Pes(PesSpec(0xC0).Pts(0).Payload(64));
    Bytes input = in.Data();
    const Bytes fake = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x02, 0xAA, 0xAA};
    // A padding start code is planted in the audio payload 30 bytes before its end, and the first
    // chunk is cut 10 bytes after it. The split conversion must equal the whole one, with no
    // padding structure in it.
    std::copy(fake.begin(), fake.end(), input.end() - 30);
    const size_t cut = input.size() - 20;  // inside the audio packet, after the fake
    const Bytes split = Convert(input, {}, [&](size_t offset) { return offset == 0 ? cut : 100; });
    EXPECT_EQ(split, Convert(input));
    EXPECT_EQ(Ids(Walk(split)), (std::vector<uint8_t>{0xBA, 0xC0, 0xB9}));
}

TEST(StreamAnalyzer, UnknownPackMarkerUsesLastSyntax) {
    PsBuilder in;
    in.Mpeg2Pack(Ticks(1000)).Mpeg2Pack(Ticks(1040)).Pes(PesSpec(0xC0).Pts(Ticks(1100)));
    for (const uint8_t marker : {0x00, 0x30, 0x80}) {  // second pack: bits not recognised
        Bytes input = in.Data();
        // Offset 18 is the first byte after the second pack's start code, and its top bits tell
        // MPEG-2 from MPEG-1 syntax. None of the markers tried matches either, yet the pack must
        // still be read as a 14-byte MPEG-2 header like the one before it.
        input[14 + 4] = marker;
        const auto units = Walk(Convert(input));
        ASSERT_EQ(Ids(units), (std::vector<uint8_t>{0xBA, 0xBA, 0xC0, 0xB9})) << int{marker};
        EXPECT_EQ(units[1].size, 14u) << int{marker};
    }
}

// A gap in the input (an unreadable stretch): the packet cut by it is
// dropped, the bytes behind it start afresh, and no end code comes between.
TEST(StreamAnalyzer, DropHeldForgetsTheCutPacket) {
    PsBuilder first;
    first.Mpeg2Pack(0).Pes(PesSpec(0xC0).Pts(0).Payload(100));
    const Bytes cut(first.Data().begin(), first.Data().begin() + 60);
    PsBuilder second;
    second.Raw(Bytes(50, 0x47)).Plain(0xBE, 10).Mpeg2Pack(1800);
    // Analyze is called directly: each call fills the area and returns how many bytes it wrote,
    // and run({}) at the end is the final run that adds the end code.
    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer({});
    Bytes out;
    auto run = [&](const Bytes& chunk) {
        const uint32_t n =
            analyzer.Analyze(chunk.data(), static_cast<int32_t>(chunk.size()), area.data());
        out.insert(out.end(), area.begin(), area.begin() + n);
    };
    run(cut);
    // Forgets the 60 held bytes of the audio packet that the gap cut.
    analyzer.DropHeld();
    run(second.Data());
    run({});
    // Without the drop the held audio packet would swallow the padding packet.
    EXPECT_EQ(Ids(Walk(out)), (std::vector<uint8_t>{0xBA, 0xBE, 0xBA, 0xB9}));
}

TEST(StreamAnalyzer, SkipsGarbageZeroLengthPacketsAndElementaryCodes) {
    PsBuilder in;
    // Leading garbage, a sequence-header start code, a zero-length video packet and two stray
    // bytes after the pack give no structure of their own.
    in.Raw({0x47, 0x00, 0x00, 0x01, 0xB3, 0x12, 0x00, 0x00, 0x01, 0xE0, 0x00, 0x00})
        .Mpeg2Pack(0)
        .Raw({0x99, 0x98})
        .Plain(0xBE, 5);
    EXPECT_EQ(Ids(Walk(Convert(in.Data()))), (std::vector<uint8_t>{0xBB, 0xBA, 0xBE, 0xB9}));
}

TEST(StreamAnalyzer, LongStretchWithoutStartCodesThenStructures) {
    Bytes input(6 << 20, 0x47);  // more than the carry holds
    PsBuilder tail;
    tail.Mpeg2Pack(0).Plain(0xBE, 100);
    input.insert(input.end(), tail.Data().begin(), tail.Data().end());
    // 6 MiB without a start code, fed in 512 KiB chunks, must not stop the pack and padding behind
    // it from being found.
    const Bytes out = Convert(input, {}, [](size_t) { return 524288; });
    EXPECT_EQ(Ids(Walk(out)), (std::vector<uint8_t>{0xBA, 0xBE, 0xB9}));
}

// A caller that passes more than carryCapacity bytes gets the newest
// carryCapacity of them analyzed, and the output area is never overrun.
TEST(StreamAnalyzer, ChunkLongerThanCarryCapacityKeepsNewestBytes) {
    constexpr size_t capacity = StreamAnalyzer::carryCapacity;
    PsBuilder head;
    head.Mpeg2Pack(0).Pes(PesSpec(0xE0).Payload(1000));  // dropped with the oldest bytes
    Bytes input = head.Data();
    // The newest bytes: a pack, a video packet without PTS (both additions at
    // once) and small padding packets to the brim.
    PsBuilder tail;
    tail.Mpeg2Pack(0).Pes(PesSpec(0xE0).Payload(1000));
    // Each one-byte padding packet takes 7 bytes. Filler 0x47 bytes inserted at the front then
    // make newest exactly carryCapacity bytes long.
    while (tail.Data().size() + 7 <= capacity)
        tail.Plain(0xBE, 1);
    Bytes newest = tail.Data();
    newest.insert(newest.begin(), capacity - newest.size(), 0x47);
    input.insert(input.end(), newest.begin(), newest.end());

    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer({});
    const uint32_t written =
        analyzer.Analyze(input.data(), static_cast<int32_t>(input.size()), area.data());
    // The tail takes both additions, the synthesized system header and an inserted PTS, so the
    // written count must be its size plus maxRunGrowth.
    EXPECT_EQ(written, tail.Data().size() + StreamAnalyzer::maxRunGrowth);
    Bytes expected = Convert(newest);
    expected.resize(expected.size() - 4);  // without the final end code
    EXPECT_EQ(Bytes(area.begin(), area.begin() + written), expected);
}

// Held bytes and a chunk that together pass carryCapacity: the oldest held
// bytes go, and the run reads the newest carryCapacity bytes.
TEST(StreamAnalyzer, HeldAndNewBytesBeyondCapacityKeepNewest) {
    constexpr size_t capacity = StreamAnalyzer::carryCapacity;
    PsBuilder in;
    in.Pes(PesSpec(0xC0).Pts(0).Payload(30000));
    const size_t firstChunk = 20000;  // ends inside the audio packet, which is held
    Bytes input = in.Data();
    // The sizes are chosen so that the 20000 held bytes plus the second chunk come to
    // carryCapacity + 10000, and the oldest 10000 must go.
    input.resize(firstChunk + capacity - 10000, 0x47);
    PsBuilder tail;
    tail.Mpeg2Pack(1800).Plain(0xBE, 100);
    // The pack and the padding packet overwrite the input's last bytes.
    std::copy(tail.Data().begin(), tail.Data().end(), input.end() - tail.Data().size());

    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer({});
    // The first chunk ends inside the audio packet, so nothing is written yet.
    EXPECT_EQ(analyzer.Analyze(input.data(), firstChunk, area.data()), 0u);
    const Bytes second(input.begin() + firstChunk, input.end());
    const uint32_t written =
        analyzer.Analyze(second.data(), static_cast<int32_t>(second.size()), area.data());
    // The reference is a fresh conversion of just the last carryCapacity bytes, which begin inside
    // the audio packet.
    const Bytes newest(input.end() - capacity, input.end());
    Bytes expected = Convert(newest);
    expected.resize(expected.size() - 4);  // without the final end code
    EXPECT_EQ(Bytes(area.begin(), area.begin() + written), expected);
}

TEST(StreamAnalyzer, NegativeLengthIsRefused) {
    PsBuilder in;
    in.Mpeg2Pack(0).Plain(0xBE, 10);
    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer({});
    // The first 7 bytes, part of the pack header, are held and nothing is written.
    EXPECT_EQ(analyzer.Analyze(in.Data().data(), 7, area.data()), 0u);
    // A length of −1 is refused with 0 bytes written, and the held bytes are kept.
    EXPECT_EQ(analyzer.Analyze(in.Data().data(), -1, area.data()), 0u);
    const uint32_t written = analyzer.Analyze(
        in.Data().data() + 7, static_cast<int32_t>(in.Data().size() - 7), area.data());
    // The held 7 bytes and the rest come out as the whole input unchanged: padding alone gets no
    // system header, and no end code comes before a final run.
    EXPECT_EQ(written, in.Data().size());
}

}  // namespace
}  // namespace pwtest
