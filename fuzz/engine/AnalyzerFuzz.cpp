// Arbitrary bytes through StreamAnalyzer. The first three input bytes choose
// the switches and the chunk sizes; the rest is the stream. Checks that
// the chunked output equals the output of one chunk and that no run writes
// more than it consumed plus the one-time additions (the output area has
// exactly the documented size, so an overrun is caught by the sanitizer).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "analyzer/ExtractSwitches.h"
#include "analyzer/StreamAnalyzer.h"

namespace {

std::vector<uint8_t>& Area() {
    static std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    return area;
}

template <typename NextChunk>
std::vector<uint8_t> Convert(const uint8_t* data, size_t size, const ExtractOptions& options,
                             NextChunk next) {
    StreamAnalyzer analyzer(options);
    std::vector<uint8_t> output;
    uint8_t* area = Area().data();
    size_t consumed = 0;
    for (size_t offset = 0;;) {
        const size_t n = offset < size ? std::min(next(), size - offset) : 0;
        // Each chunk in its own allocation: a read past its end is caught.
        const std::vector<uint8_t> chunk(data + offset, data + offset + n);
        const uint32_t written =
            analyzer.Analyze(n ? chunk.data() : nullptr, static_cast<int32_t>(n), area);
        consumed += n;
        output.insert(output.end(), area, area + written);
        // Final end codes aside, output never outgrows input by more than 26.
        if (output.size() > consumed + StreamAnalyzer::maxRunGrowth + 4) std::abort();
        if (n == 0) break;
        offset += n;
    }
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const unsigned bits = data[0] | (data[1] << 8);
    ExtractOptions options;
    for (size_t i = 0; i < kExtractSwitchCount; ++i)
        options.*kExtractSwitches[i].field = (bits >> i) & 1;
    // Chunk sizes from a small generator the input seeds; the top bits of the
    // second byte pick how large chunks get.
    uint32_t state = data[2] * 2654435761u + 1;
    const size_t largest = size_t{1} << ((data[1] >> 5) * 2);  // 1 to 16384
    auto random = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return 1 + state % largest;
    };
    const uint8_t* stream = data + 3;
    const size_t length = size - 3;
    const auto whole = Convert(stream, length, options, [&] { return length; });
    const auto chunked = Convert(stream, length, options, random);
    if (whole != chunked) std::abort();
    return 0;
}
