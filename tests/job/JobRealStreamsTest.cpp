// Streams made by ffmpeg converted through the job, one output per input and joined, checked
// with ffprobe (every packet kept) and decoded-frame hashes (every frame unchanged).

#include "tests/job/JobTestSupport.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"

#include <gtest/gtest.h>

#include <map>

namespace pwtest {
namespace {

namespace fs = std::filesystem;

std::map<int, std::vector<int64_t>> SizesByStream(const fs::path& file) {
    std::map<int, std::vector<int64_t>> sizes;
    for (const ProbedPacket& p : ProbePackets(file))
        sizes[p.streamIndex].push_back(p.size);
    return sizes;
}

class JobRealStreams : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
        for (MediaSample sample : {MediaSample::PalDvdAc3, MediaSample::PalVcd}) {
            std::string error;
            auto path = SamplePath(sample, &error);
            ASSERT_TRUE(path.has_value()) << error;
            samples.push_back(*path);
        }
    }

    // Copies of the samples under input names of this test's own.
    Paths Inputs() {
        Paths inputs;
        for (const fs::path& sample : samples) {
            inputs.push_back(dir / sample.filename().replace_extension(".vob").string());
            fs::copy_file(sample, inputs.back());
        }
        return inputs;
    }

    Paths samples;
    TempDir dir;
};

TEST_F(JobRealStreams, OneOutputPerInputKeepsEveryPacketAndFrame) {
    const Paths inputs = Inputs();
    const Paths outputs = {dir / "dvd.mpg", dir / "vcd.mpg"};
    RecordingHost host;
    ASSERT_EQ(RunJob(host, inputs, outputs), ConversionOutcome::Completed);
    EXPECT_EQ(host.LastStatus(), "Conversion Completed");
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(outputs[i].string());
        EXPECT_EQ(SizesByStream(outputs[i]), SizesByStream(inputs[i]));
        const auto hashes = FrameHashes(inputs[i]);
        ASSERT_GE(hashes.size(), 2u);
        EXPECT_EQ(FrameHashes(outputs[i]), hashes);
    }
}

TEST_F(JobRealStreams, JoinedOutputHoldsBothInputs) {
    const Paths inputs = Inputs();
    const fs::path dvd2 = dir / "dvd2.vob";
    fs::copy_file(inputs[0], dvd2);
    RecordingHost host;
    ASSERT_EQ(RunJob(host, {inputs[0], dvd2}, {dir / "joined.mpg"}, true),
              ConversionOutcome::Completed);
    EXPECT_FALSE(fs::exists(dir / "dvd2.vob.mpg"));

    // Every packet of both copies; frames as in the plain concatenation (audio decoders carry
    // state from one frame to the next).
    std::map<int, std::vector<int64_t>> twice = SizesByStream(inputs[0]);
    for (auto& [index, sizes] : twice) {
        const std::vector<int64_t> once = sizes;
        sizes.insert(sizes.end(), once.begin(), once.end());
    }
    EXPECT_EQ(SizesByStream(dir / "joined.mpg"), twice);
    Bytes concatenated = ReadBytes(inputs[0]);
    concatenated.insert(concatenated.end(), concatenated.begin(), concatenated.end());
    WriteBytes(dir / "cat.mpg", concatenated);
    EXPECT_EQ(FrameHashes(dir / "joined.mpg"), FrameHashes(dir / "cat.mpg"));

    // The VCD stream joined with itself, byte for byte what the analyzer makes of the two.
    const Bytes vcd = ReadBytes(inputs[1]);
    Bytes vcdTwice = vcd;
    vcdTwice.insert(vcdTwice.end(), vcd.begin(), vcd.end());
    RecordingHost vcdHost;
    ASSERT_EQ(RunJob(vcdHost, {inputs[1], inputs[1]}, {dir / "vcd.mpg"}, true),
              ConversionOutcome::Completed);
    EXPECT_EQ(ReadBytes(dir / "vcd.mpg"), ExpectedOutput(vcdTwice, {vcd.size(), vcd.size()}));
    EXPECT_EQ(SizesByStream(dir / "vcd.mpg").size(), SizesByStream(inputs[1]).size());
}

}  // namespace
}  // namespace pwtest
