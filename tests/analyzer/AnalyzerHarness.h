#pragma once

// Feeds a StreamAnalyzer from tests: a whole input in chunks of given sizes,
// then the final run, collecting everything written.

#include <cstdint>
#include <functional>
#include <vector>

#include "analyzer/StreamAnalyzer.h"
#include "tests/support/PsBuilder.h"

namespace pwtest {

// Next chunk size for the chunk starting at `offset`.
using ChunkPlan = std::function<size_t(size_t offset)>;

inline Bytes Convert(const Bytes& input, const ExtractOptions& options, const ChunkPlan& plan) {
    static std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer(options);
    Bytes output;
    for (size_t offset = 0; offset < input.size();) {
        const size_t n = std::min(plan(offset), input.size() - offset);
        // Each chunk in its own allocation: a read past its end is caught.
        const Bytes chunk(input.begin() + offset, input.begin() + offset + n);
        const uint32_t written =
            analyzer.Analyze(chunk.data(), static_cast<int32_t>(n), area.data());
        output.insert(output.end(), area.begin(), area.begin() + written);
        offset += n;
    }
    const uint32_t written = analyzer.Analyze(nullptr, 0, area.data());
    output.insert(output.end(), area.begin(), area.begin() + written);
    return output;
}

inline Bytes Convert(const Bytes& input, const ExtractOptions& options = {}) {
    return Convert(input, options, [&](size_t) { return input.size(); });
}

inline ExtractOptions AllOff() {
    return {false, false, false, false, false, false, false, false, false, false};
}

// Every packet kind, each part keeping its distance to its own pack clocks.
inline ExtractOptions PlainClock() {
    ExtractOptions options;
    options.CloseGaps = false;
    return options;
}

}  // namespace pwtest
