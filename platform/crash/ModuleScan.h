// The ELF images loaded in this process, found in its memory map: a file
// mapped from offset 0 that starts with an ELF header, together with the
// mappings of the same file that follow it. Signal-safe; fills a caller's
// fixed array.
#pragma once

#include <cstddef>
#include <cstdint>

namespace crash {

class MemoryReader;
class ProcMaps;

struct LoadedModule {
    static constexpr size_t kMaxBuildId = 40;

    uint64_t base = 0;
    uint64_t size = 0;
    size_t firstEntry = 0;  // the image's mappings are entries [firstEntry, lastEntry]
    size_t lastEntry = 0;
    uint8_t buildId[kMaxBuildId] = {};
    size_t buildIdLength = 0;
};

size_t FindLoadedModules(const ProcMaps& maps, const MemoryReader& memory, LoadedModule* out,
                         size_t capacity);

// The module's path without the " (deleted)" the kernel adds to replaced files.
size_t ModulePathLength(const ProcMaps& maps, const LoadedModule& module);

}  // namespace crash
