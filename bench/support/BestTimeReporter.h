// Console reporter that also keeps the best time per iteration of each benchmark, so a program
// can print ratios between contenders measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0 || run.error_occurred)
                continue;
            const double perIteration =
                run.real_accumulated_time / static_cast<double>(run.iterations);
            auto [it, added] = best.emplace(run.run_name.function_name, perIteration);
            if (!added && perIteration < it->second) it->second = perIteration;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // Best seconds per iteration, by benchmark function name.
    std::map<std::string, double> best;
};

// Runs the registered benchmarks in random interleaving, so that load from elsewhere does not
// favour one contender, and returns the best seconds per iteration of each.
inline std::map<std::string, double> RunInterleavedForBestTimes(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.best;
}
