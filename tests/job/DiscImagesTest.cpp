// Files of real discs made by authoring tools, converted through the job: Video CD and SVCD
// tracks as RIFF/CDXA files (cut from vcdimager images), DVD-Video titles from dvdauthor.

#include "tests/job/JobTestSupport.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/CdxaBuilder.h"
#include "tests/support/Command.h"
#include "tests/support/DiscImages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pwtest {
namespace {

namespace fs = std::filesystem;

// Start codes of program-stream structures (00 00 01 B9..FF) that are not wholly user data:
// what a reader that takes sector framing for stream bytes could stumble over.
int FalseStartCodesInFraming(const Bytes& cdxa) {
    int count = 0;
    for (size_t i = cdxaHeaderSize; i + 4 <= cdxa.size(); ++i) {
        if (cdxa[i] != 0 || cdxa[i + 1] != 0 || cdxa[i + 2] != 1 || cdxa[i + 3] < 0xB9) continue;
        const size_t first = (i - cdxaHeaderSize) % cdxaSectorSize;
        if (first < 24 || first + 4 > 24 + 2324) ++count;
    }
    return count;
}

Bytes Converted(const Paths& inputs, const fs::path& output) {
    RecordingHost host;
    EXPECT_EQ(RunJob(host, inputs, {output}, inputs.size() > 1), ConversionOutcome::Completed);
    return ReadBytes(output);
}

class VideoCdTrack : public ::testing::TestWithParam<VideoCd> {
  protected:
    void SetUp() override {
        if (!HaveDiscTools()) GTEST_SKIP() << noDiscToolsMessage;
        std::string error;
        const auto made = MakeCdxaSample(GetParam(), &error);
        ASSERT_TRUE(made.has_value()) << error;
        sample = *made;
        // Copies under names of this test's own, as a disc shows them.
        stream = dir / "stream.mpg";
        dat = dir / "AVSEQ01.DAT";
        dat2 = dir / "AVSEQ02.DAT";
        fs::copy_file(sample.stream, stream);
        fs::copy_file(sample.cdxa, dat);
        fs::copy_file(sample.cdxa, dat2);
    }

    CdxaSample sample;
    TempDir dir;
    fs::path stream, dat, dat2;
};

// Byte for byte what the stream that went into the image gives: alone, joined with another
// track and joined with a plain stream.
TEST_P(VideoCdTrack, ConvertsAsTheStreamThatWentIntoTheImage) {
    EXPECT_GT(FalseStartCodesInFraming(ReadBytes(dat)), 0)
        << "the sample should hold false start codes in its sector framing";

    const Bytes reference = Converted({stream}, dir / "reference.mpg");
    ASSERT_GT(reference.size(), 1000000u);
    RecordingHost host;
    ASSERT_EQ(RunJob(host, {dat}, {dir / "dat.mpg"}), ConversionOutcome::Completed);
    EXPECT_EQ(ReadBytes(dir / "dat.mpg"), reference);
    // Progress counts the file's bytes, not the stream bytes inside them.
    const auto datSize = static_cast<uint32_t>(fs::file_size(dat));
    EXPECT_TRUE(std::any_of(host.bars.begin(), host.bars.end(), [&](const ShownBar& b) {
        return b.position == datSize && b.maximum == datSize;
    }));

    const Bytes joined = Converted({stream, stream}, dir / "joined-reference.mpg");
    EXPECT_EQ(Converted({dat, dat2}, dir / "joined.mpg"), joined);
    EXPECT_EQ(Converted({dat, stream}, dir / "mixed.mpg"), joined);
}

INSTANTIATE_TEST_SUITE_P(Discs, VideoCdTrack, ::testing::Values(VideoCd::Vcd, VideoCd::Svcd),
                         [](const auto& p) { return p.param == VideoCd::Vcd ? "vcd" : "svcd"; });

// Packets that straddle sectors and a false packet start in every sector's error-detection
// bytes: read as stream bytes, the framing would corrupt the output.
TEST(CdxaInput, SectorFramingNeverReachesTheOutput) {
    TempDir dir;
    const Bytes plain = DvdLikeStream(300);
    const Bytes wrapped = WrapInCdxa(plain);
    WriteBytes(dir / "plain.mpg", plain);
    WriteBytes(dir / "track.dat", wrapped);
    const Bytes reference = Converted({dir / "plain.mpg"}, dir / "reference.mpg");
    EXPECT_EQ(reference, ExpectedOutput(plain, {plain.size()}));
    ASSERT_NE(ExpectedOutput(wrapped, {wrapped.size()}), reference) << "the fixture shows no fault";
    EXPECT_EQ(Converted({dir / "track.dat"}, dir / "track.mpg"), reference);
}

// What a navigation packet says, and the video around it, read from an output.
struct Vobu {
    uint32_t start = 0, end = 0;         // PCI: VOBU start and end presentation times
    uint32_t navScr = 0;                 // DSI: the pack's clock as it says
    uint64_t packScr = 0;                // the pack's clock as its header says
    std::optional<uint64_t> firstVideo;  // PTS of the first video packet after it
};

std::vector<Vobu> ReadVobus(const Bytes& stream) {
    const auto units = WalkStream(stream, true);
    EXPECT_TRUE(units.has_value());
    auto be32 = [&](size_t at) {
        return uint32_t{stream[at]} << 24 | uint32_t{stream[at + 1]} << 16 |
               uint32_t{stream[at + 2]} << 8 | stream[at + 3];
    };
    std::vector<Vobu> vobus;
    uint64_t packScr = 0;
    for (const PsUnit& u : units.value_or(std::vector<PsUnit>{})) {
        if (u.id == 0xBA) packScr = u.scrBase;
        if (u.id == 0xBF && u.size == 6 + 0x3D4 && stream[u.offset + 6] == 0) {
            vobus.push_back({be32(u.offset + 19), be32(u.offset + 23), 0, packScr, {}});
        } else if (u.id == 0xBF && u.size == 6 + 0x3FA && !vobus.empty()) {
            vobus.back().navScr = be32(u.offset + 7);
        } else if (u.id == 0xE0 && u.pts && !vobus.empty() && !vobus.back().firstVideo) {
            vobus.back().firstVideo = u.pts;
        }
    }
    return vobus;
}

size_t DecodeErrors(const fs::path& file) {
    const CommandResult r =
        RunCommand({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0", "-f", "null", "-"});
    return static_cast<size_t>(std::count(r.errors.begin(), r.errors.end(), '\n'));
}

TEST(DvdTitles, NavigationTimesRiseWithTheVideo) {
    if (!HaveDiscTools()) GTEST_SKIP() << noDiscToolsMessage;
    std::string error;
    const auto titles = MakeDvdTitles(&error);
    ASSERT_TRUE(titles.has_value()) << error;
    TempDir dir;
    const struct {
        const char* name;
        Paths inputs;
    } cases[] = {{"alone", {(*titles)[0]}}, {"joined", *titles}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path output = dir / (std::string(c.name) + ".mpg");
        const Bytes out = Converted(c.inputs, output);
        const std::vector<Vobu> vobus = ReadVobus(out);
        ASSERT_GE(vobus.size(), 10u);
        uint32_t previous = 0;
        for (size_t i = 0; i < vobus.size(); ++i) {
            SCOPED_TRACE("VOBU " + std::to_string(i));
            const Vobu& v = vobus[i];
            ASSERT_TRUE(v.firstVideo.has_value());
            // The start time is the first picture's PTS (give or take the rounding of a tick).
            EXPECT_LE(std::max<uint64_t>(v.start, *v.firstVideo) -
                          std::min<uint64_t>(v.start, *v.firstVideo),
                      1u);
            EXPECT_GT(v.end, v.start);
            EXPECT_GT(v.start, previous);
            previous = v.start;
            // A clock the packet states (not the zero of a title's first pack) is its pack's.
            if (v.navScr != 0) {
                EXPECT_LE(std::max<uint64_t>(v.navScr, v.packScr) -
                              std::min<uint64_t>(v.navScr, v.packScr),
                          1u);
            }
        }
        size_t inputErrors = 0;
        for (const fs::path& input : c.inputs)
            inputErrors += DecodeErrors(input);
        EXPECT_LE(DecodeErrors(output), inputErrors);
    }
}

// Each input ends with its own end code; the join has one, at its end.
TEST(EndCodes, JoinOfThreeHasOneAtItsEnd) {
    if (!HaveDiscTools()) GTEST_SKIP() << noDiscToolsMessage;
    std::string error;
    const auto made = MakeMplexStream(&error);
    ASSERT_TRUE(made.has_value()) << error;
    TempDir dir;
    Paths inputs;
    for (const char* name : {"a.mpg", "b.mpg", "c.mpg"}) {
        inputs.push_back(dir / name);
        fs::copy_file(*made, inputs.back());
    }
    const Bytes endCode = {0x00, 0x00, 0x01, 0xB9};
    const Bytes in = ReadBytes(inputs[0]);
    ASSERT_EQ(std::search(in.begin(), in.end(), endCode.begin(), endCode.end()), in.end() - 4);
    const Bytes out = Converted(inputs, dir / "joined.mpg");
    const auto units = WalkStream(out);
    ASSERT_TRUE(units.has_value());
    EXPECT_EQ(
        std::count_if(units->begin(), units->end(), [](const PsUnit& u) { return u.id == 0xB9; }),
        1);
    EXPECT_EQ(Bytes(out.end() - 4, out.end()), endCode);
}

}  // namespace
}  // namespace pwtest
