// Reading a 1 GiB file through MultiFileStream<WinAPIFileStream> with 524,288-byte overlapped
// reads and one request, as the conversion job does, against plain read(2) of the same file in
// the same run, the two alternating in random order. Prints the ratio of the best times
// (target: at most 1.1); --check makes a missed target fail the program.
#include "streams/IORequest.h"
#include "streams/XMultiFileStream.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>
#include "bench/support/BenchTargets.h"
#include "bench/support/BestTimeReporter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

// 1 << 30 bytes, which is exactly 1024 of CreateFile's 1 MiB blocks; each reader must return this
// total for its run to count.
constexpr uint64_t kFileSize = uint64_t{1} << 30;
// Bytes per read for both contenders, so one pass over the file takes 2048 reads.
constexpr uint32_t kBlock = 524288;

// Set by main before any benchmark runs.
std::string benchFile;

void CreateFile(const std::string& path) {
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>(i * 13 + 7);
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Any failed open or short write ends the program with status 1 before the benchmarks start.
    if (fd < 0) std::exit(1);
    for (uint64_t done = 0; done < kFileSize; done += block.size()) {
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            std::exit(1);
    }
    close(fd);
}

uint64_t PlainRead(std::vector<char>& buffer) {
    int fd = open(benchFile.c_str(), O_RDONLY);
    uint64_t total = 0;
    // Reads until read returns 0 at end of file or -1 on error; if open failed, read on fd -1
    // fails at once and the caller catches the short total.
    for (ssize_t n; (n = read(fd, buffer.data(), kBlock)) > 0;)
        total += static_cast<uint64_t>(n);
    close(fd);
    return total;
}

uint64_t StreamRead(std::vector<char>& buffer) {
    MultiFileStream<WinAPIFileStream> input(XString::FromOsName(benchFile), OpenMode::kReadShared,
                                            OpenFlag::kOverlapped);
    IORequest request(&input);
    uint64_t total = 0;
    while (input.Pos() < input.Size()) {
        request.Prepare(buffer.data(), kBlock);
        request.IssueRead();
        // Stops only when Wait fails and moved no bytes; a failed wait that still moved some bytes
        // adds them and the loop goes on while Pos is below Size.
        if (!request.Wait() && request.IOByteCnt() == 0) break;
        total += request.IOByteCnt();
    }
    return total;
}

void BM_PlainRead(benchmark::State& state) {
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        // BestTimeReporter leaves out errored runs, so a contender with no good run gets no best
        // time and its ratio is reported as not measured.
        if (PlainRead(buffer) != kFileSize) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

void BM_MultiFileStreamOverlapped(benchmark::State& state) {
    std::vector<char> buffer(kBlock);
    for (auto _ : state) {
        if (StreamRead(buffer) != kFileSize) state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
}

// Each of the 8 repetitions times 2 passes, and the reporter keeps the fastest repetition's time
// per pass.
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(8);
BENCHMARK(BM_MultiFileStreamOverlapped)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(8);

}  // namespace

int main(int argc, char** argv) {
    BenchTargets targets(argc, argv);
    std::string pattern =
        (std::filesystem::temp_directory_path() / "pw-bench-streams-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the directory that is removed
    // afterwards.
    if (mkdtemp(pattern.data()) == nullptr) return 1;
    benchFile = pattern + "/input.vob";
    CreateFile(benchFile);
    std::vector<char> warm(kBlock);
    PlainRead(warm);  // page cache warm for both

    std::map<std::string, double> best = RunInterleavedForBestTimes(argc, argv);
    std::filesystem::remove_all(pattern);

    // A contender with no recorded time reads as 0 through operator[], which makes the ratio -1.
    double plain = best["BM_PlainRead"];
    double stream = best["BM_MultiFileStreamOverlapped"];
    // For example, plain 0.40 s and stream 0.42 s per pass give 1.05, which meets the 1.1 limit.
    targets.AtMost("MultiFileStream<WinAPIFileStream> / read(2)",
                   plain > 0 && stream > 0 ? stream / plain : -1, 1.1);
    return targets.ExitCode();
}
