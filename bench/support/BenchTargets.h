// The targets of a benchmark program. Each figure is printed with its target on a line of its
// own ("check: WHAT = VALUE (target OP LIMIT) ok|MISSED"), which `make bench` gathers into one
// table. With --check on the command line the program exits with 1 when a target is missed or
// a figure could not be measured; without it the figures are only printed.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

class BenchTargets {
  public:
    // Takes --check out of the arguments; the rest are Google Benchmark's.
    BenchTargets(int& argc, char** argv) {
        int kept = 1;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--check") == 0)
                checking = true;
            else
                argv[kept++] = argv[i];
        }
        argc = kept;
        argv[argc] = nullptr;
    }

    // A figure that must not exceed limit; a negative value means it was not measured.
    void AtMost(const std::string& what, double value, double limit) {
        Report(what, value, "<=", limit, value >= 0 && value <= limit);
    }
    // A figure that must reach limit; a negative value means it was not measured.
    void AtLeast(const std::string& what, double value, double limit) {
        Report(what, value, ">=", limit, value >= 0 && value >= limit);
    }

    // A figure that must stay below limit; a negative value means it was not measured.
    void Below(const std::string& what, double value, double limit) {
        Report(what, value, "<", limit, value >= 0 && value < limit);
    }

    // 0, or 1 when checking and a target was missed.
    int ExitCode() const { return checking && missed ? 1 : 0; }

  private:
    void Report(const std::string& what, double value, const char* op, double limit, bool met) {
        if (value < 0)
            std::printf("check: %s = not measured (target %s %g) MISSED\n", what.c_str(), op,
                        limit);
        else
            std::printf("check: %s = %.3f (target %s %g) %s\n", what.c_str(), value, op, limit,
                        met ? "ok" : "MISSED");
        if (!met) missed = true;
    }

    bool checking = false;
    bool missed = false;
};
