// Any split of the same input into chunks gives the same output.

#include <gtest/gtest.h>

#include <random>

#include "tests/analyzer/AnalyzerHarness.h"

namespace pwtest {
namespace {

// Puts a fake complete padding packet into the last bytes of a packet's payload.
void PlantFalseStartCode(Bytes& stream) {
    const Bytes fake = {0x00, 0x00, 0x01, 0xBE, 0x00, 0x02, 0xAA, 0xAA};
    // The eight bytes end 4 bytes before the stream's end, so the false padding packet sits wholly
    // inside the last packet's payload and the real packet's length still covers it.
    std::copy(fake.begin(), fake.end(), stream.end() - 12);
}

// Every kind of structure in MPEG-2 form, with the awkward cases between.
Bytes DvdLikeMix() {
    // Leading bytes that belong to no pack come before the first pack, among them a start-code
    // prefix cut short.
    PsBuilder b;
    b.Raw({0x47, 0x11, 0x00, 0x00, 0x01, 0xB3, 0x00})
        .Mpeg2Pack(900000, 25200, 3)
        .SystemHeader()
        .Map()
        .Pes(PesSpec(0xE0).Pts(945000).Dts(941400).Payload(60));
    // The false start code is planted while this builder's output still ends at the 60-byte video
    // payload, because PlantFalseStartCode writes relative to the end of the stream.
    Bytes s = b.Data();
    PlantFalseStartCode(s);
    // A second builder starts from the altered bytes so that every later packet follows the
    // planted one.
    PsBuilder c;
    c.Raw(s)
        .Pes(PesSpec(0xC0).Pts(930000).Payload(40))
        .Pes(PesSpec(0xBD).Pts(932000).Payload(50))
        .Plain(0xBE, 20)
        .Plain(0xBF, 30)
        .Plain(0xF3, 10)
        .Raw({0x00, 0x00, 0x01, 0xC0, 0x00, 0x00})  // zero length
        .EndCode()
        .EndCode()
        .Mpeg2Pack(903600)
        .Pes(PesSpec(0xE0).Payload(40).ExtraHeaderData(2))
        .Pes(PesSpec(0xC1).Pts(933000).Payload(80))
        .Raw({0x12, 0x34})
        .Mpeg2Pack(200, 20000, 1)  // the clock restarts
        .Pes(PesSpec(0xE0).Pts(40000).Payload(30))
        .Pes(PesSpec(0xBD).Pts(30000).Payload(16))
        .EndCode();
    return c.Data();
}

// MPEG-1 packs and packet headers: stuffing, STD fields, 0x0F.
Bytes Mpeg1Mix() {
    PsBuilder b;
    b.Mpeg1Pack(450000)
        .SystemHeader()
        .Pes(PesSpec(0xE0).Payload(30).Mpeg1())
        .Pes(PesSpec(0xE0).Pts(470000).Dts(466400).Payload(70).Mpeg1().Stuffing(3).StdBuffer());
    // As in DvdLikeMix, the plant lands in the payload of the 70-byte video packet, the last one
    // built so far.
    Bytes s = b.Data();
    PlantFalseStartCode(s);
    PsBuilder c;
    c.Raw(s)
        .Pes(PesSpec(0xC0).Pts(460000).Payload(40).Mpeg1())
        .Pes(PesSpec(0xC0).Pts(461000).Payload(40).Mpeg1().Stuffing(16).StdBuffer())
        .Pes(PesSpec(0xBD).Pts(462000).Payload(20).Mpeg1().StdBuffer())
        .Plain(0xBE, 24)
        .Mpeg1Pack(453600)
        .Pes(PesSpec(0xE0).Payload(50).Mpeg1().StdBuffer())
        .EndCode()
        .Mpeg1Pack(90)
        .Pes(PesSpec(0xC0).Pts(9000).Payload(40).Mpeg1());
    return c.Data();
}

// The name becomes the test-name suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct Stream {
    const char* name;
    Bytes bytes;
};

// Holds defaults, all off, then four random sets. The fixed seed 7 makes every call return the
// same six sets, which is why OptionSets()[2] is the same first random set on every run.
std::vector<ExtractOptions> OptionSets() {
    std::vector<ExtractOptions> sets = {ExtractOptions{}, AllOff()};
    std::mt19937 random(7);
    for (int i = 0; i < 4; ++i) {
        ExtractOptions o;
        for (bool* f : {&o.PackHeaders, &o.SystemHeaders, &o.ProgramStreamMapPackets,
                        &o.VideoPackets, &o.AudioPackets, &o.DataPackets, &o.PaddingPackets,
                        &o.PrivateStream1Packets, &o.PrivateStream2Packets}) {
            *f = random() % 2 == 0;
        }
        sets.push_back(o);
    }
    return sets;
}

class Chunking : public ::testing::TestWithParam<Stream> {};

TEST_P(Chunking, EveryTwoWaySplitGivesTheSameOutput) {
    const Bytes& input = GetParam().bytes;
    // Only two option sets are used, since each one converts the input once per cut, size minus
    // one times.
    for (const ExtractOptions& options : {OptionSets()[0], OptionSets()[2]}) {
        const Bytes whole = Convert(input, options);
        for (size_t cut = 1; cut < input.size(); ++cut) {
            const Bytes split = Convert(
                input, options, [&](size_t offset) { return offset == 0 ? cut : input.size(); });
            ASSERT_EQ(split, whole) << "cut at " << cut;
        }
    }
}

TEST_P(Chunking, RandomSplitsGiveTheSameOutput) {
    const Bytes& input = GetParam().bytes;
    // A fixed seed gives the same chunk sizes on every run, so a failing round repeats.
    std::mt19937 random(11);
    for (const ExtractOptions& options : OptionSets()) {
        const Bytes whole = Convert(input, options);
        EXPECT_EQ(Convert(input, options, [](size_t) { return 1; }), whole) << "1-byte chunks";
        for (int round = 0; round < 30; ++round) {
            // Even rounds use chunks of 1 to 8 bytes, splitting nearly every header. Odd rounds
            // use chunks of 1 to 300 bytes.
            const size_t largest = round % 2 == 0 ? 8 : 300;
            const Bytes split =
                Convert(input, options, [&](size_t) { return 1 + random() % largest; });
            ASSERT_EQ(split, whole) << "round " << round;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, Chunking,
                         ::testing::Values(Stream{"DvdLike", DvdLikeMix()},
                                           Stream{"Mpeg1", Mpeg1Mix()}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ChunkingDvd, JobSizedChunksOverLongStream) {
    const Bytes input = DvdLikeStream(600);
    const Bytes whole = Convert(input);
    // The output is exactly four bytes longer than the input.
    EXPECT_EQ(whole.size(), input.size() + 4);
    // Sizes run from half a MiB down to 2047, which is no power of two, so the cuts fall at a
    // different place in each 2048-byte stretch.
    for (size_t chunk : {524288u, 100000u, 2047u}) {
        EXPECT_EQ(Convert(input, {}, [&](size_t) { return chunk; }), whole) << chunk;
    }
}

}  // namespace
}  // namespace pwtest
