// Joins whose clocks restart, on real material: ffmpeg titles joined, a
// restart inside one file, an mplex stream followed by an ffmpeg one and a
// dvdauthor title whose cells restart the clock. With gaps closed every
// decoded frame stays, each stream goes on one frame after its last (the
// binding stream exactly, or after the hole the tool reports), nothing
// overlaps, each part keeps its A/V offset, the pack clock rises and no
// packet arrives after its decoding time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tests/support/Command.h"
#include "tests/support/DiscImages.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/PsBuilder.h"
#include "tests/support/TempDir.h"

namespace pwtest {
namespace {

namespace fs = std::filesystem;

const std::string tool = std::string(PW_TEST_BINARY_DIR) + "/tools/analyze-ps";

struct Timed {
    int64_t pts = noTimestamp;
    int64_t duration = 0;
};

// Every packet of the file's first video ("v") or audio ("a") stream, in file order.
std::vector<Timed> StreamTimes(const fs::path& file, const std::string& kind) {
    const CommandResult result =
        RunCommand({"ffprobe", "-v", "error", "-select_streams", kind + ":0", "-show_entries",
                    "packet=pts,duration", "-of", "csv=p=0", file.string()});
    std::vector<Timed> times;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        Timed t;
        const size_t comma = line.find(',');
        const std::string pts = line.substr(0, comma);
        if (!pts.empty() && pts != "N/A") t.pts = std::stoll(pts);
        if (comma != std::string::npos && line.size() > comma + 1 && line[comma + 1] != 'N')
            t.duration = std::stoll(line.substr(comma + 1));
        times.push_back(t);
    }
    return times;
}

struct Conversion {
    int exitCode = -1;
    std::vector<int64_t> holes;  // ticks, one per join the tool reports
    std::string errors;
};

Conversion Convert(const std::vector<fs::path>& inputs, const fs::path& output, bool closeGaps) {
    std::vector<std::string> args = {tool};
    if (closeGaps) args.push_back("--close-gaps");
    args.push_back(output.string());
    for (const fs::path& input : inputs)
        args.push_back(input.string());
    const CommandResult result = RunCommand(args);
    Conversion c{result.exitCode, {}, result.errors};
    std::istringstream lines(result.errors);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t at = line.rfind("hole ");
        if (line.rfind("join at ", 0) == 0 && at != std::string::npos)
            c.holes.push_back(std::llround(std::stod(line.substr(at + 5)) * 90000));
    }
    return c;
}

size_t DecodeErrors(const fs::path& file) {
    const CommandResult result =
        RunCommand({"ffmpeg", "-v", "error", "-i", file.string(), "-f", "null", "-"});
    return static_cast<size_t>(std::count(result.errors.begin(), result.errors.end(), '\n'));
}

enum class Material {
    FfmpegTitles,
    RestartInsideOneFile,
    MplexThenFfmpeg,
    DvdauthorTitle,
    Mp2Titles,   // MPEG audio on a DVD
    LpcmTitles,  // LPCM on a DVD
};

struct JoinCase {
    const char* name;
    Material material;
    // Every part made alike (same muxer, same sound format): every stream, not
    // only the binding one, goes on within one frame.
    bool sameLayout;
};

void PrintTo(const JoinCase& c, std::ostream* os) {
    *os << c.name;
}

class GapFreeJoin : public ::testing::TestWithParam<JoinCase> {
  protected:
    void SetUp() override {
        if (!HaveDiscTools()) GTEST_SKIP() << noDiscToolsMessage;
        std::string error;
        const auto material = MakeJoinMaterial(&error);
        ASSERT_TRUE(material.has_value()) << error;
        const auto clips = material->clips;
        switch (GetParam().material) {
            case Material::FfmpegTitles:
                inputs = parts = {clips[0], clips[1]};
                break;
            case Material::RestartInsideOneFile: {
                Bytes joined = ReadBytes(clips[0]);
                const Bytes second = ReadBytes(clips[1]);
                joined.insert(joined.end(), second.begin(), second.end());
                WriteBytes(scratch.Path() / "joined.mpg", joined);
                inputs = {scratch.Path() / "joined.mpg"};
                parts = {clips[0], clips[1]};
                break;
            }
            case Material::MplexThenFfmpeg: {
                const auto mplex = MakeMplexStream(&error);
                ASSERT_TRUE(mplex.has_value()) << error;
                inputs = parts = {*mplex, material->vcdClip};
                break;
            }
            case Material::DvdauthorTitle:
                inputs = {material->title};
                parts = clips;
                break;
            case Material::Mp2Titles:
            case Material::LpcmTitles: {
                const auto sample =
                    SamplePath(GetParam().material == Material::Mp2Titles ? MediaSample::PalDvdMp2
                                                                          : MediaSample::PalDvdLpcm,
                               &error);
                ASSERT_TRUE(sample.has_value()) << error;
                inputs = parts = {*sample, *sample};
                break;
            }
        }
    }

    std::vector<fs::path> inputs;
    std::vector<fs::path> parts;  // what each part of the inputs was made from
    TempDir scratch;
};

// Per join, the step from the end of the last frame before it to the first
// frame after it, output ticks; checks on the way that every packet of a part
// moved by one shift and returns those shifts.
struct StreamJoins {
    std::vector<int64_t> gaps;
    std::vector<int64_t> shifts;
    int64_t frame = 0;
};

StreamJoins MeasureJoins(const std::vector<fs::path>& parts, const fs::path& output,
                         const std::string& kind) {
    const std::vector<Timed> out = StreamTimes(output, kind);
    StreamJoins joins;
    size_t at = 0;
    int64_t lastEnd = 0;
    for (size_t p = 0; p < parts.size(); ++p) {
        const std::vector<Timed> in = StreamTimes(parts[p], kind);
        EXPECT_LE(at + in.size(), out.size()) << kind << " part " << p;
        if (at + in.size() > out.size()) return joins;
        int64_t low = INT64_MAX, high = INT64_MIN, first = INT64_MAX, end = INT64_MIN;
        for (size_t i = 0; i < in.size(); ++i) {
            const Timed& o = out[at + i];
            if (in[i].pts == noTimestamp || o.pts == noTimestamp) continue;
            low = std::min(low, o.pts - in[i].pts);
            high = std::max(high, o.pts - in[i].pts);
            first = std::min(first, o.pts);
            end = std::max(end, o.pts + o.duration);
            joins.frame = std::max(joins.frame, o.duration);
        }
        EXPECT_LE(high - low, 1) << kind << " part " << p << " moved unevenly";
        joins.shifts.push_back(low);
        if (p > 0) joins.gaps.push_back(first - lastEnd);
        lastEnd = end;
        at += in.size();
    }
    EXPECT_EQ(at, out.size()) << kind;
    return joins;
}

void ExpectClockRisesAndPacketsArriveInTime(const fs::path& output) {
    const auto units = WalkStream(ReadBytes(output));
    ASSERT_TRUE(units.has_value());
    uint64_t clock = 0;
    bool first = true;
    int late = 0;
    for (const PsUnit& u : *units) {
        if (u.id == 0xBA) {
            const uint64_t scr = u.scrBase * 300 + u.scrExtension;
            EXPECT_TRUE(first || scr > clock) << "pack at " << u.offset;
            clock = scr;
            first = false;
        } else if (const auto decode = u.dts ? u.dts : u.pts; decode && *decode * 300 < clock) {
            ++late;
        }
    }
    EXPECT_EQ(late, 0);
}

TEST_P(GapFreeJoin, StreamsGoOnWhereTheyStopped) {
    const fs::path output = scratch.Path() / "out.mpg";
    const Conversion c = Convert(inputs, output, true);
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    ASSERT_EQ(c.holes.size(), parts.size() - 1) << c.errors;

    // The parts decoded back to back: a sound decoder carries its state from
    // frame to frame, so a join decodes as the same frames only in one run.
    Bytes parted;
    for (const fs::path& part : parts) {
        const Bytes bytes = ReadBytes(part);
        parted.insert(parted.end(), bytes.begin(), bytes.end());
    }
    WriteBytes(scratch.Path() / "parts.mpg", parted);
    EXPECT_EQ(FrameHashes(output), FrameHashes(scratch.Path() / "parts.mpg"));

    const StreamJoins video = MeasureJoins(parts, output, "v");
    const StreamJoins audio = MeasureJoins(parts, output, "a");
    ASSERT_EQ(video.gaps.size(), c.holes.size());
    ASSERT_EQ(audio.gaps.size(), c.holes.size());
    for (size_t p = 0; p < parts.size(); ++p) {
        const int64_t avBefore =
            StreamTimes(parts[p], "v").front().pts - StreamTimes(parts[p], "a").front().pts;
        const int64_t avAfter = avBefore + video.shifts[p] - audio.shifts[p];
        EXPECT_NEAR(avAfter, avBefore, 1) << "A/V offset of part " << p;
    }
    for (size_t j = 0; j < c.holes.size(); ++j) {
        std::printf("join %zu: video gap %.1f ms, audio gap %.1f ms, reported hole %.1f ms\n", j,
                    video.gaps[j] / 90.0, audio.gaps[j] / 90.0, c.holes[j] / 90.0);
        EXPECT_GE(video.gaps[j], -1) << "video overlaps at join " << j;
        EXPECT_GE(audio.gaps[j], -1) << "audio overlaps at join " << j;
        EXPECT_NEAR(std::min(video.gaps[j], audio.gaps[j]), c.holes[j], 1) << "join " << j;
        if (GetParam().sameLayout) {
            EXPECT_LE(video.gaps[j], c.holes[j] + video.frame) << "join " << j;
            EXPECT_LE(audio.gaps[j], c.holes[j] + audio.frame) << "join " << j;
        }
    }
    ExpectClockRisesAndPacketsArriveInTime(output);

    size_t inputErrors = 0;
    for (const fs::path& input : inputs)
        inputErrors += DecodeErrors(input);
    EXPECT_LE(DecodeErrors(output), inputErrors);
}

// Switched off, every timestamp keeps its distance to its own pack's clock, as
// the plain output clock has it (within the tick the running clock may round
// off).
TEST_P(GapFreeJoin, SwitchedOffEachTimestampKeepsItsDistanceToItsPackClock) {
    if (GetParam().material == Material::MplexThenFfmpeg)
        GTEST_SKIP() << "the test's stream walker does not read the mplex stream";
    const fs::path output = scratch.Path() / "out.mpg";
    const Conversion c = Convert(inputs, output, false);
    ASSERT_EQ(c.exitCode, 0) << c.errors;
    EXPECT_TRUE(c.holes.empty());
    auto distances = [](const Bytes& stream) {
        std::vector<int64_t> d;
        const auto units = WalkStream(stream);
        EXPECT_TRUE(units.has_value());
        int64_t scr = 0;
        for (const PsUnit& u : units.value_or(std::vector<PsUnit>{})) {
            if (u.id == 0xBA) scr = static_cast<int64_t>(u.scrBase);
            if (u.pts) d.push_back(static_cast<int64_t>(*u.pts) - scr);
        }
        return d;
    };
    std::vector<int64_t> expected;
    for (const fs::path& input : inputs) {
        const auto d = distances(ReadBytes(input));
        expected.insert(expected.end(), d.begin(), d.end());
    }
    const auto got = distances(ReadBytes(output));
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], expected[i], 1) << "timestamp " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Material, GapFreeJoin,
    ::testing::Values(JoinCase{"FfmpegTitles", Material::FfmpegTitles, true},
                      JoinCase{"RestartInsideOneFile", Material::RestartInsideOneFile, true},
                      JoinCase{"MplexThenFfmpeg", Material::MplexThenFfmpeg, false},
                      JoinCase{"DvdauthorTitle", Material::DvdauthorTitle, true},
                      JoinCase{"Mp2Titles", Material::Mp2Titles, true},
                      JoinCase{"LpcmTitles", Material::LpcmTitles, true}),
    [](const auto& p) { return std::string(p.param.name); });

// One pack whose clock has a flipped bit (+11.6 s, or -45 ms) converts with the
// timestamps of the undamaged stream.
TEST(DamagedPackClock, ConvertsWithTheTimestampsOfTheUndamagedStream) {
    if (!HaveDiscTools()) GTEST_SKIP() << noDiscToolsMessage;
    std::string error;
    const auto material = MakeJoinMaterial(&error);
    ASSERT_TRUE(material.has_value()) << error;
    TempDir scratch;
    const fs::path clean = scratch.Path() / "clean.mpg";
    ASSERT_EQ(Convert({material->clips[0]}, clean, true).exitCode, 0);
    const auto expected = ProbePackets(clean);

    const Bytes input = ReadBytes(material->clips[0]);
    const auto units = WalkStream(input);
    ASSERT_TRUE(units.has_value());
    std::vector<size_t> packs;
    for (const PsUnit& u : *units)
        if (u.id == 0xBA) packs.push_back(u.offset);
    ASSERT_GT(packs.size(), 100u);
    struct Flip {
        const char* name;
        size_t byte;  // of the pack header
        uint8_t mask;
        bool needsSetBit;  // only where the bit is set, so the clock goes back
    };
    // SCR base bit 20 sits in byte 5 (bit 0), bit 12 in byte 7 (bit 7).
    for (const Flip flip : {Flip{"+11.6 s", 5, 0x01, false}, Flip{"-45 ms", 7, 0x80, true}}) {
        size_t pack = 60;
        while (flip.needsSetBit && (input[packs[pack] + flip.byte] & flip.mask) == 0)
            ++pack;
        ASSERT_LT(pack + 1, packs.size()) << flip.name;
        Bytes damaged = input;
        damaged[packs[pack] + flip.byte] ^= flip.mask;
        WriteBytes(scratch.Path() / "damaged.mpg", damaged);
        const fs::path output = scratch.Path() / "out.mpg";
        const Conversion c = Convert({scratch.Path() / "damaged.mpg"}, output, true);
        ASSERT_EQ(c.exitCode, 0) << flip.name;
        EXPECT_NE(c.errors.find("damaged pack clock mended"), std::string::npos) << c.errors;
        const auto got = ProbePackets(output);
        ASSERT_EQ(got.size(), expected.size()) << flip.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].pts, expected[i].pts) << flip.name << " packet " << i;
            EXPECT_EQ(got[i].dts, expected[i].dts) << flip.name << " packet " << i;
        }
        ExpectClockRisesAndPacketsArriveInTime(output);
    }
}

}  // namespace
}  // namespace pwtest
