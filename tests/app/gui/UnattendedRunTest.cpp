// The packwright executable run unattended, as on a server: no display, no
// terminal. Exit codes, the last line on standard error, the overwrite
// question answered No, --help and --version.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/Command.h"
#include "tests/support/PsBuilder.h"

namespace {

// Each test gets its own temporary folder, and every run of the executable points at it. Inputs,
// outputs and the state folder with crash dumps all lie inside it, so no test sees another's
// files.
class UnattendedRunTest : public ::testing::Test {
  protected:
    // environment: more NAME=VALUE words for env, after the display is unset.
    pwtest::CommandResult Packwright(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment = {}) {
        // The command line comes from UnattendedPackwright, given the folder, the arguments and
        // the extra environment words. RunCommand runs it. The tests then read exitCode, output
        // (standard output) and errors (standard error) from its result.
        return pwtest::RunCommand(
            pwtest::UnattendedPackwright(temp.Path(), arguments, environment));
    }
    // Writes a stream of `packs` packs (64 by default) under temp and returns the full path.
    // Converted outputs without -o land next to it under the name plus ".mpg", for example
    // "title.vob" becomes "title.vob.mpg".
    std::string Input(const std::string& name, size_t packs = 64) {
        pwtest::WriteBytes(temp / name, pwtest::DvdLikeStream(packs));
        return (temp / name).string();
    }
    // Trailing newlines are dropped first, so the final '\n' does not leave an empty last line.
    // With no newline left, rfind gives npos, and npos + 1 wraps to 0, so the whole text is
    // returned. For example, "a\nb\n\n" becomes "a\nb", which gives "b".
    static std::string LastLine(const std::string& text) {
        std::string trimmed = text;
        while (!trimmed.empty() && trimmed.back() == '\n')
            trimmed.pop_back();
        return trimmed.substr(trimmed.rfind('\n') + 1);
    }

    // Holds the inputs and outputs of the test's runs.
    pwtest::TempDir temp;
};

// Exit code 0 means every output completed, 1 means the conversion failed, and 2 means an existing
// output was kept.
TEST_F(UnattendedRunTest, ExitCodesTellHowTheRunEnded) {
    const std::string a = Input("a.vob");
    const std::string b = Input("b.vob");
    const std::string out = (temp / "out.mpg").string();

    // The two inputs, joined by '|', go to the single output out.mpg. With -run and -c, the run
    // converts and ends without anyone at the keyboard.
    auto run = Packwright({"-i:" + a + "|" + b, "-o:" + out, "-1", "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(LastLine(run.errors), "packwright: exit code 0: every output completed");
    EXPECT_NE(run.errors.find("Processing: " + a), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("Conversion Completed"), std::string::npos);
    // The first run must leave a non-empty output. That output is the existing file the next run
    // meets.
    const auto written = std::filesystem::file_size(out);
    EXPECT_GT(written, 0u);

    // Again: the output exists and nobody can be asked, so it is kept.
    std::filesystem::last_write_time(
        out, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // The time was set back an hour just above. A rewrite would then show as a changed time, even
    // on file systems with coarse timestamps.
    const auto stamp = std::filesystem::last_write_time(out);
    run = Packwright({"-i:" + a + "|" + b, "-o:" + out, "-1", "-run", "-c"});
    // Nobody can answer the overwrite question, so it counts as No. The file stays, and the exit
    // code is 2 rather than 1.
    EXPECT_EQ(run.exitCode, 2) << run.errors;
    EXPECT_NE(run.errors.find("File exists: The output file already exists"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("answered No"), std::string::npos) << run.errors;
    EXPECT_EQ(std::filesystem::last_write_time(out), stamp);

    // npy answers Yes without a question.
    run = Packwright({"-i:" + a + "|" + b, "-o:" + out, "-1", "-npy", "-run", "-c"});
    // With -npy the existing output is overwritten, so the run ends with 0 and no "File exists"
    // line.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("File exists"), std::string::npos) << run.errors;

    // No -o is given, and the input does not exist. The result is exit code 1 with the
    // inaccessible-files line last but one.
    run = Packwright({"-i:" + (temp / "missing.vob").string(), "-run", "-c"});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("File(s) inaccessible"), std::string::npos) << run.errors;
    EXPECT_EQ(LastLine(run.errors), "packwright: exit code 1: the conversion failed");

    // "c" alone closes at once; nothing was asked for.
    run = Packwright({"-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // A run with nothing to convert must also print no warning that mentions QStandardPaths.
    EXPECT_EQ(LastLine(run.errors), "packwright: exit code 0: nothing to convert");
    EXPECT_EQ(run.errors.find("QStandardPaths"), std::string::npos) << run.errors;
}

// A bare path without -i: is taken as an input, and its output gets the default name next to it.
TEST_F(UnattendedRunTest, AnExistingFileNamedAloneIsConverted) {
    const std::string a = Input("title.vob");
    const auto run = Packwright({a, "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(temp / "title.vob.mpg"));
}

// Without -1, each bare input gets its own default output.
TEST_F(UnattendedRunTest, SeveralFilesNamedAloneAreAllConverted) {
    const std::string a = Input("a.vob");
    const std::string b = Input("b.vob");
    auto run = Packwright({a, b, "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GT(std::filesystem::file_size(temp / "a.vob.mpg"), 0u);
    EXPECT_GT(std::filesystem::file_size(temp / "b.vob.mpg"), 0u);

    // With -1 and -o, both inputs go into one file, so it is larger than the output of a.vob
    // alone.
    run = Packwright({a, b, "-1", "-o:" + (temp / "ab.mpg").string(), "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GT(std::filesystem::file_size(temp / "ab.mpg"),
              std::filesystem::file_size(temp / "a.vob.mpg"));
}

// In the C++ source the prefix has doubled backslashes, so the program receives the text
// \\#\(2048,) directly before the path. The default output name still comes from a.vob. -npy keeps
// any question away.
TEST_F(UnattendedRunTest, APrefixedInputConvertsUnderItsDefaultName) {
    const std::string a = Input("a.vob");
    const auto run = Packwright({"-i:\\\\#\\(2048,)" + a, "-npy", "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(LastLine(run.errors), "packwright: exit code 0: every output completed");
    EXPECT_GT(std::filesystem::file_size(temp / "a.vob.mpg"), 0u);
}

// film.mpg is a link to a file that does not exist yet. The run must write through the link, so
// the link survives and its target gets the data.
TEST_F(UnattendedRunTest, AnOutputThatIsADanglingLinkCreatesItsTarget) {
    const std::string a = Input("a.vob");
    std::filesystem::create_directory(temp / "kept");
    std::filesystem::create_symlink(temp / "kept" / "film.mpg", temp / "film.mpg");
    const auto run = Packwright({"-i:" + a, "-o:" + (temp / "film.mpg").string(), "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_TRUE(std::filesystem::is_symlink(temp / "film.mpg"));
    EXPECT_GT(std::filesystem::file_size(temp / "kept" / "film.mpg"), 0u);
}

TEST_F(UnattendedRunTest, APromptWithoutADisplayCountsAsCancelled) {
    const std::string a = Input("a.vob");
    // The clock starts here to show that the prompt in the input's prefix is not waited on: the
    // run must end within 5 s.
    const auto started = std::chrono::steady_clock::now();
    const auto run = Packwright({"-i:\\\\#\\ofd(Pick a title,*.vob)" + a, "-run", "-c"});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("File(s) inaccessible"), std::string::npos) << run.errors;
    EXPECT_FALSE(std::filesystem::exists(temp / "a.vob.mpg"));
}

// A display that is named but cannot be opened (stale after ssh or sudo) is no crash.
TEST_F(UnattendedRunTest, AnUnusableDisplayGivesATerminalRunAndNoDump) {
    const std::string a = Input("a.vob");
    // These words name an X display, a Wayland socket and a runtime folder that the test never
    // starts. A display is therefore named but cannot be reached.
    const std::vector<std::string> deadDisplay = {"DISPLAY=:97", "WAYLAND_DISPLAY=wayland-97",
                                                  "XDG_RUNTIME_DIR=" + temp.Path().string()};
    // The run still converts. It writes a line saying the display cannot be opened, then the usual
    // status lines and the final exit-code line.
    auto run = Packwright({"-i:" + a, "-run", "-c"}, deadDisplay);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("packwright: the display \":97\" cannot be opened"),
              std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("Conversion Completed"), std::string::npos) << run.errors;
    EXPECT_EQ(LastLine(run.errors), "packwright: exit code 0: every output completed");
    EXPECT_TRUE(std::filesystem::exists(temp / "a.vob.mpg"));

    // Started for the window alone: nothing it could do, so it ends with a clear line.
    run = Packwright({"-i:" + a}, deadDisplay);
    // With no -run, only the window was asked for. Exactly one newline in errors means the
    // explanatory line is all that is written.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("no window can be shown"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;

    // The crash-report run speaks through the terminal too.
    const auto folder = temp / "state" / "Packwright" / "CrashDumps";
    // None of the runs above may have written a crash dump.
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::create_directories(folder);
    const auto dump = folder / "PKWR64_VEH_20240131_235959_042.dmp";
    // Only the four signature bytes are written to the dump.
    pwtest::WriteBytes(dump, {'M', 'D', 'M', 'P'});
    run = Packwright({"/MiniDump:\"" + dump.string() + "\""}, deadDisplay);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(dump.filename().string()), std::string::npos) << run.errors;
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++files;
    // The crash-report run with the dead display must add no files. Only the dump and the readme
    // from the run count.
    EXPECT_EQ(files, 2u);  // the dump and its readme: nothing new
}

// A dump that exists is reported by file name. A readme named after the dump's stem is written
// beside it, and the run ends without the greeting of a normal start.
TEST_F(UnattendedRunTest, ACrashReportRunTellsWhereTheDumpLiesAndEnds) {
    const auto folder = temp / "state" / "Packwright" / "CrashDumps";
    std::filesystem::create_directories(folder);
    const auto dump = folder / "PKWR64_VEH_20240131_235959_042.dmp";
    pwtest::WriteBytes(dump, {'M', 'D', 'M', 'P'});
    const auto run = Packwright({"/MiniDump:\"" + dump.string() + "\""});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find(dump.filename().string()), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("Ready when you are"), std::string::npos) << run.errors;
    EXPECT_TRUE(std::filesystem::exists(folder / "PKWR64_VEH_20240131_235959_042.readme.txt"));

    // A dump that is gone: the program starts normally.
    const auto normal = Packwright({"/MiniDump:\"" + (folder / "gone.dmp").string() + "\"", "-c"});
    EXPECT_EQ(normal.exitCode, 0) << normal.errors;
    // A dump path that does not exist falls back to a normal start, which prints the greeting.
    EXPECT_NE(normal.errors.find("Ready when you are"), std::string::npos) << normal.errors;
}

TEST_F(UnattendedRunTest, OpensItsWindowOnARealXServerWithoutWarnings) {
    // The test is skipped where xvfb-run is missing.
    if (pwtest::RunCommand({"sh", "-c", "command -v xvfb-run"}).exitCode != 0)
        GTEST_SKIP() << "xvfb-run not found: run scripts/setup";
    const std::string a = Input("a.vob");
    // env -u drops the Wayland display, the Qt platform choice and the runtime folder, so only the
    // X server started by xvfb-run is left. Config and state go under temp.
    const auto run = pwtest::RunCommand(
        {"xvfb-run", "-a", "env", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM", "-u",
         "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME=" + (temp / "config").string(),
         "XDG_STATE_HOME=" + (temp / "state").string(),
         std::string(PW_TEST_BINARY_DIR) + "/packwright", "-i:" + a, "-run", "-c"});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    // With a window the status texts stay in it: only the run's last line is written.
    EXPECT_EQ(run.errors, "packwright: exit code 0: every output completed\n");
    EXPECT_TRUE(std::filesystem::exists(temp / "a.vob.mpg"));
}

TEST_F(UnattendedRunTest, HelpAndVersionPrintAndEnd) {
    auto run = Packwright({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    // rfind with position 0 only matches at the start, so this checks that the help text begins
    // with the usage line.
    EXPECT_EQ(run.output.rfind("Usage: packwright", 0), 0u) << run.output;
    for (const char* word : {"-i:", "-o:", "-1", "-npy", "-npn", "-run", "-c", "Exit codes"})
        EXPECT_NE(run.output.find(word), std::string::npos) << word;
    run = Packwright({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("packwright ", 0), 0u) << run.output;
    // --version writes only to standard output.
    EXPECT_TRUE(run.errors.empty()) << run.errors;
}

TEST_F(UnattendedRunTest, VersionIsTheOneTheCaptionShows) {
    // The window's caption reads "Packwright 4.1": both come from the build's one version.
    const auto run = Packwright({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    // The whole output must be exactly this one line.
    EXPECT_EQ(run.output, "packwright 4.1.0\n");
}

}  // namespace
