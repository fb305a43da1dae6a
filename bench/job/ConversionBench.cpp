// A whole conversion of a 1 GiB DVD-like input through the job with a quiet host, against
// `cat input > output` and `ffmpeg ... -c copy -f vob output` of the same file in the same run
// (input in the page cache, outputs in /dev/shm where there is one, the three alternating in
// random order). The job's time includes what keeps an older output safe: writing beside the
// target, flushing the data to the disk and renaming it over the target. Prints the ratios of
// the best
// times (targets: job <= 1.2 x cat, ffmpeg >= 3 x job) and the peak memory of a process that
// runs only the conversion (target < 64 MiB); --check makes a missed target fail the program.
//
// The input is ffmpeg's DVD stream of a test picture, copies concatenated, made once in
// the build tree's bench-media folder. A second input of the same size is made of 2 s
// pieces, so its clock restarts about 2,900 times: the job closes the gap at every one of
// them, with the same targets against cat of that input.
#include "job/ConversionJob.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include "bench/support/BenchTargets.h"
#include "bench/support/BestTimeReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint64_t kInputSize = uint64_t{1} << 30;

fs::path inputFile;
fs::path joinsFile;
fs::path outputFolder;

// No window: nothing shown, nothing asked, never aborted.
class QuietHost : public ConversionHost {
  public:
    QuietHost() : ConversionHost(taskbar) {}
    void SetStatusText(const XString&) override {}
    void SetProgressBar(ProgressState, uint32_t, uint32_t) override {}
    void ShowWarning(const XString&, const XString&) override {}
    bool AskYesNo(const XString&, const XString&) override { return true; }
    void ProcessMessages() override {}
    bool TakeAbortRequest() override { return false; }
    ExtractOptions Switches() override { return {}; }

  private:
    static TaskbarIndicator taskbar;
};
TaskbarIndicator QuietHost::taskbar{nullptr};

std::string Quoted(const fs::path& path) {
    std::string quoted = "'";
    for (char c : path.string())
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// ffmpeg's DVD stream of `seconds` of test picture and tone, then copies of it up to 1 GiB.
bool MakeInput(const fs::path& file, int seconds) {
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) >= kInputSize) return true;
    const fs::path folder = file.parent_path();
    fs::create_directories(folder, ec);
    const fs::path piece = folder / "piece.vob";
    std::printf("making the 1 GiB input %s (once)\n", file.c_str());
    if (!Shell("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=720x576:rate=25 -f lavfi -i "
               "sine=frequency=440:sample_rate=48000 -t " +
               std::to_string(seconds) +
               " -target pal-dvd -b:v 8000k "
               "-minrate 8000k -c:a ac3 " +
               Quoted(piece)))
        return false;
    const fs::path temp = file.string() + ".tmp";
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    std::vector<char> bytes(fs::file_size(piece));
    std::ifstream(piece, std::ios::binary)
        .read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    for (uint64_t written = 0; written < kInputSize; written += bytes.size())
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    fs::remove(piece);
    if (!out) return false;
    fs::rename(temp, file);
    return true;
}

ConversionOutcome Convert(const fs::path& output, const fs::path& input = inputFile) {
    QuietHost host;
    const FileLists lists{XString::FromOsName(input.string()), XString::FromOsName(output.string()),
                          false};
    ConversionJob job(host, lists, OverwritePolicy{false, true});
    return job.Run();
}

// Every contender writes a new file: replacing blocks in place and allocating them differ.
void RemoveUntimed(benchmark::State& state, const fs::path& output) {
    state.PauseTiming();
    fs::remove(output);
    state.ResumeTiming();
}

void BM_Job(benchmark::State& state) {
    for (auto _ : state) {
        RemoveUntimed(state, outputFolder / "job.mpg");
        if (Convert(outputFolder / "job.mpg") != ConversionOutcome::Completed)
            state.SkipWithError("conversion failed");
    }
}

void BM_Cat(benchmark::State& state) {
    const std::string command =
        "cat " + Quoted(inputFile) + " > " + Quoted(outputFolder / "cat.vob");
    for (auto _ : state) {
        RemoveUntimed(state, outputFolder / "cat.vob");
        if (!Shell(command)) state.SkipWithError("cat failed");
    }
}

void BM_JobJoins(benchmark::State& state) {
    for (auto _ : state) {
        RemoveUntimed(state, outputFolder / "joins.mpg");
        if (Convert(outputFolder / "joins.mpg", joinsFile) != ConversionOutcome::Completed)
            state.SkipWithError("conversion failed");
    }
}

void BM_CatJoins(benchmark::State& state) {
    const std::string command =
        "cat " + Quoted(joinsFile) + " > " + Quoted(outputFolder / "cat-joins.vob");
    for (auto _ : state) {
        RemoveUntimed(state, outputFolder / "cat-joins.vob");
        if (!Shell(command)) state.SkipWithError("cat failed");
    }
}

void BM_Ffmpeg(benchmark::State& state) {
    const std::string command = "ffmpeg -nostdin -v quiet -y -i " + Quoted(inputFile) +
                                " -map 0:v -map 0:a -c copy -f vob " +
                                Quoted(outputFolder / "ffmpeg.vob");
    for (auto _ : state) {
        RemoveUntimed(state, outputFolder / "ffmpeg.vob");
        if (!Shell(command)) state.SkipWithError("ffmpeg failed");
    }
}

BENCHMARK(BM_Job)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_JobJoins)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_CatJoins)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);
BENCHMARK(BM_Ffmpeg)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// Peak resident memory of a child process that runs one conversion, in bytes.
long PeakMemoryOfConversion(const fs::path& input) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0)
        _exit(Convert(outputFolder / "memory.mpg", input) == ConversionOutcome::Completed ? 0 : 1);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss * 1024L;
}

}  // namespace

int main(int argc, char** argv) {
    BenchTargets targets(argc, argv);
    inputFile = fs::path(PW_BENCH_CACHE_DIR) / "dvd-1gib.vob";
    joinsFile = fs::path(PW_BENCH_CACHE_DIR) / "dvd-1gib-joins.vob";
    if (!MakeInput(inputFile, 40) || !MakeInput(joinsFile, 2)) {
        std::fprintf(stderr, "could not make the input (is ffmpeg installed?)\n");
        return 1;
    }
    // Outputs go to memory where it can take them: the disk's write-back, shared with whatever
    // else runs, would drown the difference between the contenders.
    std::error_code ec;
    const fs::path outputRoot =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (outputRoot / "pw-bench-job-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    outputFolder = pattern;
    Shell("cat " + Quoted(inputFile) + " " + Quoted(joinsFile) + " > /dev/null");  // page cache

    const long peak = PeakMemoryOfConversion(inputFile);
    const long joinsPeak = PeakMemoryOfConversion(joinsFile);

    std::map<std::string, double> best = RunInterleavedForBestTimes(argc, argv);
    fs::remove_all(outputFolder);

    const double job = best["BM_Job"];
    const double cat = best["BM_Cat"];
    const double ffmpeg = best["BM_Ffmpeg"];
    targets.AtMost("job / cat", job > 0 && cat > 0 ? job / cat : -1, 1.2);
    targets.AtLeast("ffmpeg / job", job > 0 && ffmpeg > 0 ? ffmpeg / job : -1, 3);
    targets.Below("peak memory of a conversion, MiB",
                  peak >= 0 ? static_cast<double>(peak) / (1 << 20) : -1, 64);
    const double joins = best["BM_JobJoins"];
    const double catJoins = best["BM_CatJoins"];
    targets.AtMost("job / cat, 2900 restarts", joins > 0 && catJoins > 0 ? joins / catJoins : -1,
                   1.2);
    targets.Below("peak memory, 2900 restarts, MiB",
                  joinsPeak >= 0 ? static_cast<double>(joinsPeak) / (1 << 20) : -1, 64);
    return targets.ExitCode();
}
