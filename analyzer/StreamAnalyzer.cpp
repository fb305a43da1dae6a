#include "analyzer/StreamAnalyzer.h"

#include <algorithm>
#include <cstring>

namespace {

// Enough behind the held bytes to read a start code, a packet length or a
// whole pack header that begins in them; longer packets grow the bridge.
constexpr size_t bridgeSize = 32;

}  // namespace

StreamAnalyzer::StreamAnalyzer(const ExtractOptions& options)
    : assembler(options), scanner(assembler), carryBuffer(new uint8_t[carryCapacity]) {}

uint32_t StreamAnalyzer::FinalRun(uint8_t* output) {
    carryFill = 0;
    assembler.BeginRun(output);
    assembler.FinalEndCode();
    return assembler.EndRun();
}

// The stream the run sees is the held bytes followed by the chunk; of that
// only the newest carryCapacity bytes are kept.
void StreamAnalyzer::KeepNewest(const uint8_t*& chunk, size_t& length) {
    if (length >= size_t{carryCapacity}) {
        chunk += length - carryCapacity;
        length = carryCapacity;
        carryFill = 0;
    } else if (carryFill + length > size_t{carryCapacity}) {
        const size_t drop = carryFill + length - carryCapacity;
        std::memmove(carryBuffer.get(), carryBuffer.get() + drop, carryFill - drop);
        carryFill -= drop;
    }
}

uint32_t StreamAnalyzer::Analyze(const uint8_t* chunk, int32_t length, uint8_t* output) {
    if (length < 0) return 0;
    if (chunk == nullptr || length == 0) return FinalRun(output);

    size_t chunkLength = static_cast<size_t>(length);
    KeepNewest(chunk, chunkLength);
    assembler.BeginRun(output);
    uint8_t* carry = carryBuffer.get();
    const size_t held = carryFill;
    size_t chunkFrom = 0;

    if (held > 0) {
        // Structures that begin in the held bytes are read from the carry, with
        // as much of the chunk copied behind them as they need.
        const size_t bridge = std::min(chunkLength, bridgeSize);
        std::memcpy(carry + held, chunk, bridge);
        ScanWindow window;
        window.data = carry;
        window.size = held + bridge;
        window.startLimit = held;
        window.growInto = carry;
        window.growFrom = chunk + bridge;
        window.growLeft = chunkLength - bridge;
        const ScanStop stop = scanner.Scan(window, 0);
        if (stop.resume < held) {
            // The run ends inside the held bytes: keep them and the whole chunk.
            const size_t bridged = window.size - held;
            const size_t kept = window.size - stop.resume;
            std::memmove(carry, carry + stop.resume, kept);
            std::memcpy(carry + kept, chunk + bridged, chunkLength - bridged);
            carryFill = kept + chunkLength - bridged;
            return assembler.EndRun();
        }
        chunkFrom = stop.resume - held;
    }

    // The rest is read where it lies; only its undecided tail is copied.
    ScanWindow window;
    window.data = chunk;
    window.size = chunkLength;
    window.startLimit = chunkLength;
    const ScanStop stop = scanner.Scan(window, chunkFrom);
    carryFill = chunkLength - stop.resume;
    std::memcpy(carry, chunk + stop.resume, carryFill);
    return assembler.EndRun();
}
