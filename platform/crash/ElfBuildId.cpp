/*
 * Finds the GNU build id of a loaded 64-bit ELF image by reading its header and program headers
 * through MemoryReader. It works out the load bias from the PT_LOAD segment at file offset 0. It
 * then reads up to 4 KiB of each PT_NOTE segment at bias plus p_vaddr and scans it for a note of
 * type NT_GNU_BUILD_ID named "GNU". The large buffers are static to stay off the signal stack, so
 * two calls must not overlap.
 */
#include "platform/crash/ElfBuildId.h"

#include <elf.h>

#include "platform/crash/MemoryReader.h"
#include "platform/crash/SignalSafe.h"

namespace crash {
namespace {

constexpr size_t kMaxProgramHeaders = 128;
constexpr size_t kMaxNoteBytes = 4096;

// Note names and descriptors are padded to 4 bytes, so 5 becomes 8.
size_t Align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// Walks one PT_NOTE segment already copied to `notes`.
size_t FindBuildIdNote(const uint8_t* notes, size_t size, uint8_t* out, size_t capacity) {
    size_t pos = 0;
    while (size - pos >= sizeof(Elf64_Nhdr)) {
        Elf64_Nhdr header;
        SafeCopy(&header, notes + pos, sizeof header);
        pos += sizeof header;
        const size_t nameSize = Align4(header.n_namesz);
        const size_t descSize = Align4(header.n_descsz);
        // Both tests subtract from what is left, so a huge n_namesz or n_descsz cannot wrap pos
        // past size.
        if (nameSize > size - pos || descSize > size - pos - nameSize) return 0;
        const uint8_t* name = notes + pos;
        const uint8_t* desc = name + nameSize;
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && name[0] == 'G' &&
            name[1] == 'N' && name[2] == 'U' && name[3] == '\0' && header.n_descsz > 0) {
            const size_t n = header.n_descsz < capacity ? header.n_descsz : capacity;
            SafeCopy(out, desc, n);
            // The full length is returned even when only `capacity` bytes were copied.
            return header.n_descsz;
        }
        pos += nameSize + descSize;
    }
    return 0;
}

}  // namespace

size_t ReadElfBuildId(const MemoryReader& memory, uint64_t base, uint8_t* out, size_t capacity) {
    Elf64_Ehdr elf;
    if (!memory.Read(base, &elf, sizeof elf)) return 0;
    // The 128-header limit and the 1 MiB limit on e_phoff bound the read into the static `headers`
    // array.
    if (elf.e_ident[EI_MAG0] != ELFMAG0 || elf.e_ident[EI_MAG1] != ELFMAG1 ||
        elf.e_ident[EI_MAG2] != ELFMAG2 || elf.e_ident[EI_MAG3] != ELFMAG3 ||
        elf.e_ident[EI_CLASS] != ELFCLASS64 || elf.e_phentsize != sizeof(Elf64_Phdr) ||
        elf.e_phnum == 0 || elf.e_phnum > kMaxProgramHeaders || elf.e_phoff > 1u << 20)
        return 0;

    static Elf64_Phdr headers[kMaxProgramHeaders];
    if (!memory.Read(base + elf.e_phoff, headers, elf.e_phnum * sizeof(Elf64_Phdr))) return 0;

    // The load bias: where the segment mapped from file offset 0 really lies.
    uint64_t bias = 0;
    bool haveBias = false;
    for (size_t i = 0; i < elf.e_phnum && !haveBias; ++i) {
        if (headers[i].p_type == PT_LOAD && headers[i].p_offset == 0) {
            // Example: an image at 0x7f0000000000 whose first segment has p_vaddr 0 gets bias
            // 0x7f0000000000. When p_vaddr equals base, as in an image linked at a fixed address,
            // the bias is 0.
            bias = base - headers[i].p_vaddr;
            haveBias = true;
        }
    }
    if (!haveBias) return 0;

    static uint8_t notes[kMaxNoteBytes];
    for (size_t i = 0; i < elf.e_phnum; ++i) {
        const Elf64_Phdr& ph = headers[i];
        if (ph.p_type != PT_NOTE || ph.p_filesz == 0) continue;
        const size_t size = ph.p_filesz < kMaxNoteBytes ? ph.p_filesz : kMaxNoteBytes;
        // A note segment that cannot be read is skipped, and the next one is tried.
        if (!memory.Read(bias + ph.p_vaddr, notes, size)) continue;
        const size_t length = FindBuildIdNote(notes, size, out, capacity);
        if (length > 0) return length;
    }
    return 0;
}

}  // namespace crash
