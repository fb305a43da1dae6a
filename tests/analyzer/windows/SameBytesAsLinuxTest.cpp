// The Windows build converts the sample media to the same bytes as the Linux
// build: each sample alone and all of them joined, through analyze-ps.exe
// here and the Linux build's analyze-ps on the host (make test-windows names
// its build folder in PW_LINUX_BUILD_DIR).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/TempDir.h"

namespace pwtest {
namespace {

const std::string tool = std::string(PW_TEST_BINARY_DIR) + "/tools/analyze-ps";

class SameBytesAsLinux : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* linuxBuild = std::getenv("PW_LINUX_BUILD_DIR");
        if (linuxBuild == nullptr || *linuxBuild == '\0')
            GTEST_SKIP() << "PW_LINUX_BUILD_DIR does not name the Linux build to compare with";
        linuxTool = std::string(linuxBuild) + "/tools/analyze-ps";
        if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
    }

    // Both builds convert `inputs` into one output each; the bytes must match.
    void ExpectSameOutput(const std::vector<std::string>& inputs, const std::string& label) {
        const auto windowsOut = scratch / (label + "-windows.mpg");
        const auto linuxOut = scratch / (label + "-linux.mpg");
        std::vector<std::string> windowsRun = {tool, windowsOut.string()};
        std::vector<std::string> linuxRun = {linuxTool, HostPath(linuxOut.string())};
        windowsRun.insert(windowsRun.end(), inputs.begin(), inputs.end());
        linuxRun.insert(linuxRun.end(), inputs.begin(), inputs.end());
        const CommandResult windows = RunCommand(windowsRun);
        ASSERT_EQ(windows.exitCode, 0) << label << ": " << windows.errors;
        const CommandResult host = RunCommand(linuxRun);
        ASSERT_EQ(host.exitCode, 0) << label << ": " << host.errors;
        const std::vector<uint8_t> produced = ReadBytes(windowsOut);
        EXPECT_FALSE(produced.empty()) << label;
        EXPECT_TRUE(produced == ReadBytes(linuxOut)) << label << ": the outputs differ";
    }

    std::string linuxTool;
    TempDir scratch;
};

TEST_F(SameBytesAsLinux, EverySampleAloneAndAllJoined) {
    std::vector<std::string> all;
    for (MediaSample sample : AllSamples()) {
        std::string error;
        const auto path = SamplePath(sample, &error);
        ASSERT_TRUE(path.has_value()) << error;
        all.push_back(path->string());
        ExpectSameOutput({path->string()}, SampleName(sample));
    }
    ExpectSameOutput(all, "joined");
}

}  // namespace
}  // namespace pwtest
