// Streams made by ffmpeg, converted by the analyze-ps tool alone and joined,
// checked with ffprobe (no packet lost, timestamps rising) and framemd5
// (every decoded frame unchanged).

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/PsBuilder.h"

namespace pwtest {
namespace {

// Runs the analyze-ps tool as a separate process on ffmpeg-made samples and on small handcrafted
// inputs, then checks its output with ffprobe packet lists, per-frame hashes and a walk over the
// written structures. The parameterized RealStream suite covers every sample from AllSamples,
// converted alone and joined with itself. The AnalyzePsTool tests cover one switch, exit code 2
// for usage errors and 1 for input or output failures, stop signals and a file-size limit. Each
// test works in its own TempDir, and the tests that need ffmpeg skip themselves when it is absent.
const std::string tool = std::string(PW_TEST_BINARY_DIR) + "/tools/analyze-ps";

// Groups the probed packet sizes by stream index, keeping each stream's packets in file order. Two
// files then compare equal only when no packet was lost, added, resized or reordered within its
// stream.
std::map<int, std::vector<int64_t>> SizesByStream(const std::vector<ProbedPacket>& packets) {
    std::map<int, std::vector<int64_t>> sizes;
    for (const ProbedPacket& p : packets)
        sizes[p.streamIndex].push_back(p.size);
    return sizes;
}

// Appends each stream's size list to itself, giving what two back-to-back copies of one file
// should probe as; for example {0: [10, 20]} becomes {0: [10, 20, 10, 20]}. The list is copied
// first so that the insert reads from a separate vector.
std::map<int, std::vector<int64_t>> Twice(std::map<int, std::vector<int64_t>> byStream) {
    for (auto& [index, items] : byStream) {
        const std::vector<int64_t> copy = items;
        items.insert(items.end(), copy.begin(), copy.end());
    }
    return byStream;
}

// Fixture for one ffmpeg-made sample. SetUp skips the test when ffmpeg is missing and fails it
// when the sample cannot be obtained; otherwise it stores the sample's path. scratch is a
// temporary directory for the tool's output.
class RealStream : public ::testing::TestWithParam<MediaSample> {
  protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
        std::string error;
        auto path = SamplePath(GetParam(), &error);
        ASSERT_TRUE(path.has_value()) << error;
        sample = *path;
    }

    std::filesystem::path sample;
    TempDir scratch;
};

TEST_P(RealStream, ConvertedAloneKeepsEveryPacketAndFrame) {
    const auto output = scratch / "out.mpg";
    const CommandResult result = RunCommand({tool, output.string(), sample.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    // Exact per-stream size lists catch packets that were dropped, split or merged by the
    // conversion.
    EXPECT_EQ(SizesByStream(ProbePackets(output)), SizesByStream(ProbePackets(sample)));
    const auto hashes = FrameHashes(sample);
    // Requiring at least two decoded frames keeps the frame comparison from passing on a sample
    // that decodes to nothing.
    ASSERT_GE(hashes.size(), 2u);
    EXPECT_EQ(FrameHashes(output), hashes);
}

TEST_P(RealStream, JoinedCopiesRiseWithoutJump) {
    const auto output = scratch / "joined.mpg";
    // An odd chunk size puts chunk boundaries inside every kind of structure.
    const CommandResult result =
        RunCommand({tool, "--chunk", "77777", output.string(), sample.string(), sample.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    const auto packets = ProbePackets(output);
    // Both copies must keep all their packets, so each stream's sizes must appear twice, in order.
    EXPECT_EQ(SizesByStream(packets), Twice(SizesByStream(ProbePackets(sample))));
    // Audio decoders carry state from frame to frame, so the frames of the
    // second copy are compared with those of the plain concatenation.
    Bytes concatenated = ReadBytes(sample);
    concatenated.insert(concatenated.end(), concatenated.begin(), concatenated.end());
    const auto catenated = scratch / "cat.mpg";
    WriteBytes(catenated, concatenated);
    EXPECT_EQ(FrameHashes(output), FrameHashes(catenated));

    // Per stream, decoding times rise, and the join adds less than a second.
    std::map<int, int64_t> last;
    std::map<int, int64_t> largestStep;
    // For each packet the DTS is used where present, else the PTS, and packets with neither are
    // skipped. Every step within a stream must be positive, and the largest step, which includes
    // the jump at the join, must stay under 90000 ticks, one second of the 90 kHz clock.
    for (const ProbedPacket& p : packets) {
        const int64_t t = p.dts != noTimestamp ? p.dts : p.pts;
        if (t == noTimestamp) continue;
        if (last.count(p.streamIndex)) {
            const int64_t step = t - last[p.streamIndex];
            EXPECT_GT(step, 0) << "stream " << p.streamIndex << " at " << t;
            largestStep[p.streamIndex] = std::max(largestStep[p.streamIndex], step);
        }
        last[p.streamIndex] = t;
    }
    for (const auto& [index, step] : largestStep)
        EXPECT_LT(step, 90000) << "stream " << index;

    // The pack clock rises at every pack.
    const auto units = WalkStream(ReadBytes(output));
    ASSERT_TRUE(units.has_value());
    double previous = -1;
    int packs = 0;
    for (const PsUnit& u : *units) {
        if (u.id != 0xBA) continue;
        // The SCR in 27 MHz units is base × 300 plus extension; base 2 with extension 5 gives 605.
        // Starting previous at -1 lets a first pack with clock 0 pass.
        const double scr = static_cast<double>(u.scrBase) * 300 + u.scrExtension;
        EXPECT_GT(scr, previous) << "pack " << packs;
        previous = scr;
        ++packs;
    }
    // More than 100 packs shows the loop checked a real stream and not just a handful of
    // structures.
    EXPECT_GT(packs, 100);
}

// Test names may hold only letters, digits and underscores, so any dash in a sample name becomes
// an underscore.
INSTANTIATE_TEST_SUITE_P(Samples, RealStream, ::testing::ValuesIn(AllSamples()), [](const auto& p) {
    std::string name = SampleName(p.param);
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

TEST(AnalyzePsTool, SwitchOffDropsThatKind) {
    if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
    std::string error;
    const auto sample = SamplePath(MediaSample::PalDvdMp2, &error);
    ASSERT_TRUE(sample.has_value()) << error;
    TempDir scratch;
    const auto output = scratch / "audio.mpg";
    const CommandResult result = RunCommand(
        {tool, "--off", "VideoPackets,PrivateStream2Packets", output.string(), sample->string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const auto inSizes = SizesByStream(ProbePackets(*sample));
    const auto outPackets = ProbePackets(output);
    ASSERT_FALSE(outPackets.empty());
    // Only the audio packets are left, all of them.
    std::vector<int64_t> sizes;
    for (const ProbedPacket& p : outPackets)
        sizes.push_back(p.size);
    // The check passes when the output's packet sizes, in order, equal those of any single input
    // stream; with video and private stream 2 off, that should be the audio stream, complete.
    bool matchesAudio = false;
    for (const auto& [index, streamSizes] : inSizes)
        matchesAudio |= streamSizes == sizes;
    EXPECT_TRUE(matchesAudio);
}

TEST(AnalyzePsTool, UsageErrorsExitWith2) {
    TempDir scratch;
    const auto input = scratch / "in.mpg";
    WriteBytes(input, {0x00, 0x00, 0x01, 0xB9});
    const auto out = (scratch / "out.mpg").string();
    // Each case is a usage error: no arguments, no input, a chunk size of zero, one too large, one
    // that is not a number, an unknown switch name, an unknown option, and --chunk with no value
    // after the operands.
    const std::vector<std::vector<std::string>> cases = {
        {tool},
        {tool, out},
        {tool, "--chunk", "0", out, input.string()},
        {tool, "--chunk", "4194305", out, input.string()},
        {tool, "--chunk", "12x", out, input.string()},
        {tool, "--off", "Video", out, input.string()},
        {tool, "--frobnicate", out, input.string()},
        {tool, out, input.string(), "--chunk"},
    };
    for (const auto& args : cases) {
        const CommandResult result = RunCommand(args);
        // args.back() identifies the failing case in the message.
        EXPECT_EQ(result.exitCode, 2) << args.back();
        EXPECT_NE(result.errors.find("usage:"), std::string::npos);
    }
    // No usage error may create the output file.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(AnalyzePsTool, UnreadableInputOrOutputExitWith1) {
    TempDir scratch;
    const auto input = scratch / "in.mpg";
    const Bytes endCodes = {0x00, 0x00, 0x01, 0xB9, 0x00, 0x00, 0x01, 0xB9};
    WriteBytes(input, endCodes);
    const auto out = scratch / "out.mpg";

    // The first input exists but the second does not: the run fails, names the missing file and
    // leaves no output behind.
    CommandResult result =
        RunCommand({tool, out.string(), input.string(), (scratch / "missing").string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find("missing"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(out));

    result = RunCommand({tool, (scratch / "no-such-dir" / "out.mpg").string(), input.string()});
    EXPECT_EQ(result.exitCode, 1);

    // The output may not overwrite an input.
    result = RunCommand({tool, input.string(), input.string()});
    EXPECT_EQ(result.exitCode, 1);
    // The refused run must leave the input's bytes untouched.
    EXPECT_EQ(ReadBytes(input), endCodes);

    // End codes inside the inputs are not copied; with nothing else written there is no final one.
    result = RunCommand({tool, "--chunk", "3", out.string(), input.string(), input.string()});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(ReadBytes(out).empty());
}

// Stopped while it waits for input: the partial output goes, and the tool ends by the signal.
TEST(AnalyzePsTool, AStopSignalRemovesThePartialOutput) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a fifo and kill with POSIX signals, which Windows has not";
#endif
    TempDir scratch;
    const auto fifo = scratch / "in.fifo";
    const auto out = scratch / "out.mpg";
    // One fifo serves both signals, and each round opens it anew.
    ASSERT_EQ(RunCommand({"mkfifo", fifo.string()}).exitCode, 0);
    for (const char* signalName : {"TERM", "INT"}) {
        SCOPED_TRACE(signalName);
        // The writer keeps the pipe open and silent; the signal comes once the partial file is
        // there, while the tool waits for bytes.
        const std::string script =
            "\"$1\" \"$2\" \"$3\" & tool=$!; exec 3>\"$3\"; "
            "while [ ! -e \"$2.partial\" ]; do sleep 0.02; done; "
            "kill -" +
            std::string(signalName) + " $tool; wait $tool; echo $?";
        // $1 is the tool, $2 the output and $3 the fifo. Opening descriptor 3 for writing lets the
        // tool's open of the fifo return while no byte ever arrives. The loop polls for the
        // partial file, and wait yields the tool's status, which the shell reports as 128 plus the
        // signal number.
        const CommandResult result =
            RunCommand({"sh", "-c", script, "sh", tool, out.string(), fifo.string()});
        // SIGTERM is 15 and SIGINT is 2, so the expected statuses are 143 and 130.
        const int expected = 128 + (std::string(signalName) == "TERM" ? 15 : 2);
        EXPECT_EQ(result.output, std::to_string(expected) + "\n") << result.errors;
        EXPECT_NE(result.errors.find("out.mpg.partial removed"), std::string::npos)
            << result.errors;
        EXPECT_FALSE(std::filesystem::exists(scratch / "out.mpg.partial"));
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(AnalyzePsTool, AFileSizeLimitIsAWriteError) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a file-size limit (ulimit -f), which Windows has not";
#endif
    TempDir scratch;
    const auto input = scratch / "in.mpg";
    WriteBytes(input, DvdLikeStream(200));
    const auto out = scratch / "out.mpg";
    // 100 blocks of 512 bytes: far less than the output.
    const CommandResult result = RunCommand(
        {"sh", "-c", "ulimit -f 100; exec \"$@\"", "sh", tool, out.string(), input.string()});
    // The failed write must end the run with exit code 1 and the system's error text, and leave
    // neither a partial nor a final file.
    EXPECT_EQ(result.exitCode, 1) << result.errors;
    EXPECT_NE(result.errors.find("File too large"), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(scratch / "out.mpg.partial"));
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace pwtest
