// Arbitrary bytes as a RIFF/CDXA file through CdxaUnwrapper. The first byte
// seeds the piece sizes; the rest is the file. Checks that any split of the
// file gives the user data of one whole pass and that no Feed writes beyond
// its documented room (each output area is exactly that large, so an overrun
// is caught by the sanitizer).

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "streams/CdxaUnwrapper.h"

namespace {

template <typename NextPiece>
std::vector<uint8_t> Unwrap(const uint8_t* file, size_t size, NextPiece next) {
    CdxaUnwrapper unwrapper;
    std::vector<uint8_t> output;
    for (size_t offset = 0; offset < size;) {
        const size_t n = std::min(next(), size - offset);
        // Each piece and each output area in its own allocation.
        const std::vector<uint8_t> piece(file + offset, file + offset + n);
        std::vector<uint8_t> area(n + CdxaUnwrapper::sectorSize);
        const size_t got = unwrapper.Feed(offset, piece.data(), n, area.data());
        if (got > area.size()) std::abort();
        output.insert(output.end(), area.begin(), area.begin() + static_cast<long>(got));
        offset += n;
    }
    return output;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    (void)CdxaUnwrapper::Recognise(data + 1, size - 1);
    uint32_t state = data[0] * 2654435761u + 1;
    auto random = [&] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return size_t{1} + state % 6000;
    };
    const uint8_t* file = data + 1;
    const size_t length = size - 1;
    if (Unwrap(file, length, [&] { return length; }) != Unwrap(file, length, random)) std::abort();
    return 0;
}
