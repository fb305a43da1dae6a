/*
 * Finds ELF images in the parsed memory map: each file mapping at offset 0 is checked for the ELF
 * magic in live memory, the image is extended over the following mappings of the same file, and
 * its base, size, entry span and build id go into the caller's array. ModulePathLength gives the
 * length of the first mapping's path without the kernel's ' (deleted)' suffix.
 */
#include "platform/crash/ModuleScan.h"

#include "platform/crash/ElfBuildId.h"
#include "platform/crash/MemoryReader.h"
#include "platform/crash/ProcMaps.h"

namespace crash {

size_t FindLoadedModules(const ProcMaps& maps, const MemoryReader& memory, LoadedModule* out,
                         size_t capacity) {
    size_t count = 0;
    for (size_t i = 0; i < maps.Count() && count < capacity; ++i) {
        const MapEntry& first = maps.Entry(i);
        // Only a readable mapping of an absolute path at file offset 0 can start an image;
        // anonymous and bracketed mappings are skipped.
        if (first.offset != 0 || !first.readable || first.pathLength == 0 ||
            maps.Path(first)[0] != '/')
            continue;
        unsigned char magic[4];
        if (!memory.Read(first.start, magic, sizeof magic) || magic[0] != 0x7F || magic[1] != 'E' ||
            magic[2] != 'L' || magic[3] != 'F')
            continue;

        // The image goes on while the same file is mapped, up to a new mapping of its start.
        size_t last = i;
        // A later mapping of the same path and inode at offset 0 would start a new image, so it
        // ends the run.
        while (last + 1 < maps.Count() && maps.SamePath(maps.Entry(last + 1), first) &&
               maps.Entry(last + 1).offset != 0)
            ++last;

        LoadedModule& m = out[count++];
        m = LoadedModule();
        m.base = first.start;
        // The size runs from the first start to the last end and includes any gaps between the
        // mappings.
        m.size = maps.Entry(last).end - first.start;
        m.firstEntry = i;
        m.lastEntry = last;
        m.buildIdLength = ReadElfBuildId(memory, m.base, m.buildId, LoadedModule::kMaxBuildId);
        // A length beyond the buffer is discarded rather than used.
        if (m.buildIdLength > LoadedModule::kMaxBuildId) m.buildIdLength = 0;
        // Skips the entries this image took up.
        i = last;
    }
    return count;
}

size_t ModulePathLength(const ProcMaps& maps, const LoadedModule& module) {
    static constexpr char kDeleted[] = " (deleted)";
    constexpr size_t kDeletedLength = sizeof kDeleted - 1;
    const MapEntry& entry = maps.Entry(module.firstEntry);
    const char* path = maps.Path(entry);
    size_t length = entry.pathLength;
    if (length > kDeletedLength) {
        bool deleted = true;
        for (size_t i = 0; i < kDeletedLength && deleted; ++i)
            deleted = path[length - kDeletedLength + i] == kDeleted[i];
        // '/lib/a.so (deleted)' (19 characters) becomes 9.
        if (deleted) length -= kDeletedLength;
    }
    return length;
}

}  // namespace crash
