// The GNU build id of an ELF image loaded in this process, read from its
// program headers and notes in memory; every header field is checked
// against fixed bounds before it is used.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryReader;

// `base` is where the image's first byte (its ELF header) is mapped.
// Returns the id's length (0 when there is none) and copies at most
// `capacity` bytes of it.
size_t ReadElfBuildId(const MemoryReader& memory, uint64_t base, uint8_t* out, size_t capacity);

}  // namespace crash
