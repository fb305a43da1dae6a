// StreamAnalyzer speed against plain memory work on the same bytes in the same
// run: a DVD-like stream against memcpy (packs aligned to the chunks, and
// shifted so that chunk boundaries cut packets), and data without start codes
// against a memchr search for the 01 byte of a start code. Prints the ratios of
// the rates (targets: the analyzer at least half as fast as memcpy, aligned or
// cut, and at least half as fast as memchr without start codes); --check makes
// a missed target fail the program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "analyzer/StreamAnalyzer.h"
#include "bench/support/BenchTargets.h"
#include "tests/support/PsBuilder.h"

namespace {

constexpr size_t chunkSize = 524288;
constexpr size_t streamSize = 32 << 20;

const std::vector<uint8_t>& DvdStream() {
    static const std::vector<uint8_t> stream = pwtest::DvdLikeStream(streamSize / 2048);
    return stream;
}

// The same packs shifted so that every chunk boundary cuts a packet.
const std::vector<uint8_t>& DvdStreamShifted() {
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> s(1000, 0x47);
        const auto& packs = DvdStream();
        s.insert(s.end(), packs.begin(), packs.end() - 1000);
        return s;
    }();
    return stream;
}

// Random bytes, as scrambled sectors look, with every 00 00 01 broken up.
const std::vector<uint8_t>& NoStartCodes() {
    static const std::vector<uint8_t> stream = [] {
        std::vector<uint8_t> s(streamSize);
        std::mt19937_64 random(1);
        for (size_t i = 0; i < s.size(); i += 8) {
            const uint64_t v = random();
            std::memcpy(&s[i], &v, 8);
        }
        for (size_t i = 2; i < s.size(); ++i) {
            if (s[i] == 1 && s[i - 1] == 0 && s[i - 2] == 0) s[i - 1] = 0x80;
        }
        return s;
    }();
    return stream;
}

std::vector<uint8_t>& Area() {
    static std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    return area;
}

void Analyze(benchmark::State& state, const std::vector<uint8_t>& input) {
    uint8_t* area = Area().data();
    for (auto _ : state) {
        StreamAnalyzer analyzer({});
        for (size_t offset = 0; offset < input.size(); offset += chunkSize) {
            const size_t n = std::min(chunkSize, input.size() - offset);
            benchmark::DoNotOptimize(
                analyzer.Analyze(input.data() + offset, static_cast<int32_t>(n), area));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(analyzer.Analyze(nullptr, 0, area));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_AnalyzerDvd(benchmark::State& state) {
    Analyze(state, DvdStream());
}
void BM_AnalyzerDvdShifted(benchmark::State& state) {
    Analyze(state, DvdStreamShifted());
}

void BM_MemcpyDvd(benchmark::State& state) {
    const auto& input = DvdStream();
    uint8_t* area = Area().data();
    for (auto _ : state) {
        for (size_t offset = 0; offset < input.size(); offset += chunkSize) {
            const size_t n = std::min(chunkSize, input.size() - offset);
            std::memcpy(area, input.data() + offset, n);
            benchmark::ClobberMemory();
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

void BM_AnalyzerNoStartCodes(benchmark::State& state) {
    Analyze(state, NoStartCodes());
}

void BM_MemchrNoStartCodes(benchmark::State& state) {
    const auto& input = NoStartCodes();
    for (auto _ : state) {
        size_t hits = 0;
        for (size_t offset = 0; offset < input.size(); offset += chunkSize) {
            const uint8_t* p = input.data() + offset;
            const uint8_t* end = p + std::min(chunkSize, input.size() - offset);
            while ((p = static_cast<const uint8_t*>(std::memchr(p, 0x01, end - p))) != nullptr) {
                ++hits;
                ++p;
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
}

BENCHMARK(BM_AnalyzerDvd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzerDvdShifted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDvd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzerNoStartCodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrNoStartCodes)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's rate for the ratios printed at the end.
class RateReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The ratio of the two rates, -1 when either was not measured.
    double Ratio(const std::string& what, const std::string& base) const {
        const auto a = rates.find(what), b = rates.find(base);
        if (a == rates.end() || b == rates.end() || b->second <= 0) return -1;
        return a->second / b->second;
    }

  private:
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    BenchTargets targets(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    targets.AtLeast("analyzer / memcpy", reporter.Ratio("BM_AnalyzerDvd", "BM_MemcpyDvd"), 0.5);
    targets.AtLeast("analyzer, packets cut by chunks / memcpy",
                    reporter.Ratio("BM_AnalyzerDvdShifted", "BM_MemcpyDvd"), 0.5);
    targets.AtLeast("analyzer without start codes / memchr",
                    reporter.Ratio("BM_AnalyzerNoStartCodes", "BM_MemchrNoStartCodes"), 0.5);
    benchmark::Shutdown();
    return targets.ExitCode();
}
