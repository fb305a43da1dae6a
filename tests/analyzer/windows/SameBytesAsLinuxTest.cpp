// The Windows build converts the sample media to the same bytes as the Linux
// build: each sample alone and all of them joined, through analyze-ps.exe
// here and the Linux build's analyze-ps on the host (make test-windows names
// its build folder in PW_LINUX_BUILD_DIR), and through the program itself
// run unattended (packwright.exe -run -c here, packwright on the host).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"
#include "tests/support/TempDir.h"

namespace pwtest {
namespace {

// The Windows build's analyze-ps; SetUp derives its Linux counterpart, and the Linux program, from
// PW_LINUX_BUILD_DIR for each test.
const std::string tool = std::string(PW_TEST_BINARY_DIR) + "/tools/analyze-ps";
const std::string program = std::string(PW_TEST_BINARY_DIR) + "/packwright.exe";
// One text serves two places: the printed note when only analyze-ps is compared, and the skip
// reason of the missing-input test.
constexpr const char* noLinuxProgram = "the Linux build has no packwright to compare with";

// An "-i:" or "-o:" list; of host paths for the Linux build's program.
std::string List(const std::vector<std::string>& paths, bool hostPaths = false) {
    // Paths are joined with '|', and a separator goes only before the second and later paths:
    // {"a.vob", "b.vob"} gives "a.vob|b.vob", and an empty vector gives "".
    std::string list;
    for (const std::string& path : paths) {
        if (!list.empty()) list += '|';
        list += hostPaths ? HostPath(path) : path;
    }
    return list;
}

class SameBytesAsLinux : public ::testing::Test {
  protected:
    void SetUp() override {
        // An unset or empty variable skips the test; GTEST_SKIP in SetUp keeps the test body from
        // running, so linuxTool and linuxProgram are always set when a body runs.
        const char* linuxBuild = std::getenv("PW_LINUX_BUILD_DIR");
        if (linuxBuild == nullptr || *linuxBuild == '\0')
            GTEST_SKIP() << "PW_LINUX_BUILD_DIR does not name the Linux build to compare with";
        linuxTool = std::string(linuxBuild) + "/tools/analyze-ps";
        linuxProgram = std::string(linuxBuild) + "/packwright";
        if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
    }

    // Both builds convert `inputs` into one output each; the bytes must match.
    void ExpectSameOutput(const std::vector<std::string>& inputs, const std::string& label) {
        // Both tools take the output path first and then the inputs; only the Linux output path
        // goes through HostPath, and the inputs reach both command lines as given.
        const auto windowsOut = scratch / (label + "-windows.mpg");
        const auto linuxOut = scratch / (label + "-linux.mpg");
        std::vector<std::string> windowsRun = {tool, windowsOut.string()};
        std::vector<std::string> linuxRun = {linuxTool, HostPath(linuxOut.string())};
        windowsRun.insert(windowsRun.end(), inputs.begin(), inputs.end());
        linuxRun.insert(linuxRun.end(), inputs.begin(), inputs.end());
        const CommandResult windows = RunCommand(windowsRun);
        // The Windows run is asserted before the host run starts, so a Windows failure ends the
        // comparison before any host output is made.
        ASSERT_EQ(windows.exitCode, 0) << label << ": " << windows.errors;
        const CommandResult host = RunCommand(linuxRun);
        ASSERT_EQ(host.exitCode, 0) << label << ": " << host.errors;
        const std::vector<uint8_t> produced = ReadBytes(windowsOut);
        // Without this check, two empty outputs would pass the byte comparison.
        EXPECT_FALSE(produced.empty()) << label;
        EXPECT_TRUE(produced == ReadBytes(linuxOut)) << label << ": the outputs differ";
    }

    // Both programs run unattended (-run -c, no display) with `switches` on the inputs.
    struct Runs {
        CommandResult windows;
        CommandResult host;
    };
    Runs RunBoth(const std::vector<std::string>& inputs, const std::string& output,
                 const std::vector<std::string>& switches) {
        // Windows writes to `output` and Linux to `output` + "-linux.mpg", so both files sit side
        // by side in scratch for ExpectSameProgramOutput to read.
        std::vector<std::string> windowsRun = {program, "-i:" + List(inputs), "-o:" + output};
        const auto home = scratch / "home";
        // env removes the display and session bus variables so the Linux program runs with no
        // display, and it points XDG_CONFIG_HOME and XDG_STATE_HOME into scratch/home so the host
        // user's settings are neither read nor changed.
        std::vector<std::string> linuxRun = {
            "env",
            "-u",
            "DISPLAY",
            "-u",
            "WAYLAND_DISPLAY",
            "-u",
            "DBUS_SESSION_BUS_ADDRESS",
            "XDG_CONFIG_HOME=" + HostPath((home / "config").string()),
            "XDG_STATE_HOME=" + HostPath((home / "state").string()),
            linuxProgram,
            "-i:" + List(inputs, true),
            "-o:" + List({output + "-linux.mpg"}, true)};
        // Both programs get the same switches in the same order, after their -i: and -o:
        // arguments.
        for (const std::string& s : switches) {
            windowsRun.push_back(s);
            linuxRun.push_back(s);
        }
        return {RunCommand(windowsRun), RunCommand(linuxRun)};
    }

    void ExpectSameProgramOutput(const std::vector<std::string>& inputs, const std::string& label,
                                 std::vector<std::string> switches = {}) {
        const std::string output = (scratch / (label + "-program.mpg")).string();
        // The unattended switches follow the caller's: {"-1"} becomes {"-1", "-npy", "-run",
        // "-c"}.
        switches.insert(switches.end(), {"-npy", "-run", "-c"});
        const Runs runs = RunBoth(inputs, output, switches);
        ASSERT_EQ(runs.windows.exitCode, 0) << label << ": " << runs.windows.errors;
        ASSERT_EQ(runs.host.exitCode, 0) << label << ": " << runs.host.errors;
        const std::vector<uint8_t> produced = ReadBytes(output);
        EXPECT_FALSE(produced.empty()) << label;
        EXPECT_TRUE(produced == ReadBytes(output + "-linux.mpg"))
            << label << ": the outputs differ";
    }

    std::string linuxTool;
    std::string linuxProgram;
    TempDir scratch;
};

// analyze-ps, and the program run unattended (-1 joins).
TEST_F(SameBytesAsLinux, EverySampleAloneAndAllJoined) {
    // Without a Linux packwright the test still compares analyze-ps and only prints a note,
    // instead of skipping as a whole.
    const bool compareProgram = std::filesystem::exists(linuxProgram);
    if (!compareProgram) std::printf("the program is not compared: %s\n", noLinuxProgram);
    std::vector<std::string> all;
    // Each sample is compared alone, and its path is collected in AllSamples order for the joined
    // run after the loop; the program needs "-1" to join them.
    for (MediaSample sample : AllSamples()) {
        std::string error;
        const auto path = SamplePath(sample, &error);
        ASSERT_TRUE(path.has_value()) << error;
        all.push_back(path->string());
        ExpectSameOutput({path->string()}, SampleName(sample));
        if (compareProgram) ExpectSameProgramOutput({path->string()}, SampleName(sample));
    }
    ExpectSameOutput(all, "joined");
    if (compareProgram) ExpectSameProgramOutput(all, "joined", {"-1"});
}

TEST_F(SameBytesAsLinux, ProgramExitCodeAndLineForAMissingInputAsOnLinux) {
    // Both builds must exit with 1, but only the Windows error text is checked for the exit line.
    if (!std::filesystem::exists(linuxProgram)) GTEST_SKIP() << noLinuxProgram;
    const std::string missing = (scratch / "missing.vob").string();
    const Runs runs =
        RunBoth({missing}, (scratch / "missing.mpg").string(), {"-npy", "-run", "-c"});
    EXPECT_EQ(runs.windows.exitCode, 1) << runs.windows.errors;
    EXPECT_EQ(runs.host.exitCode, 1) << runs.host.errors;
    EXPECT_NE(runs.windows.errors.find("packwright: exit code 1: the conversion failed"),
              std::string::npos)
        << runs.windows.errors;
}

}  // namespace
}  // namespace pwtest

namespace pwtest {
namespace {

// Windows hands main() its arguments in the ANSI code page, which has no Cyrillic here: the
// program takes them in UTF-16.
TEST(ProgramCommandLine, TakesNamesOutsideTheAnsiCodePage) {
    if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
    std::string error;
    const auto sample = SamplePath(MediaSample::PalDvdMp2, &error);
    ASSERT_TRUE(sample.has_value()) << error;
    TempDir folder;
    const std::filesystem::path input = folder.Path() / std::filesystem::path(u"Видео.vob");
    const std::filesystem::path output = folder.Path() / std::filesystem::path(u"Фильм.mpg");
    std::filesystem::copy_file(*sample, input);
    // A u8string holds char8_t and does not convert to std::string directly, so its bytes are
    // copied one by one to give the program UTF-8 arguments.
    auto utf8 = [](const std::filesystem::path& path) {
        const std::u8string text = path.u8string();
        return std::string(text.begin(), text.end());
    };
    const CommandResult run =
        RunCommand({program, "-i:" + utf8(input), "-o:" + utf8(output), "-npy", "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(output)) << run.errors;
}

}  // namespace
}  // namespace pwtest
