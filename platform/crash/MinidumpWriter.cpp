/*
 * Builds a minidump in the caller's file descriptor from a fault context, working only in an
 * anonymous mapping of WriterStorage that WriteMinidump creates and removes around the call.
 * WriteWithStorage loads the memory map, finds the loaded ELF images and selects memory ranges by
 * the dump type flags. It then appends the streams through DumpFile; each Write* function
 * serializes one fixed-size record with LeWriter and returns its size and file offset. Directory
 * collects those locations, and the header and directory are written last at offset 0, into space
 * reserved when DumpFile was created. The memory list must be written before the thread list,
 * because the thread's stack descriptor points into the bytes it saved.
 */
#include "platform/crash/MinidumpWriter.h"

#include <csignal>
#include <ctime>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>
#if defined(__x86_64__)
#include <cpuid.h>
#endif

#include "platform/crash/CpuContext.h"
#include "platform/crash/DumpFile.h"
#include "platform/crash/ExceptionCodes.h"
#include "platform/crash/MemoryRanges.h"
#include "platform/crash/MemoryReader.h"
#include "platform/crash/MinidumpFormat.h"
#include "platform/crash/ModuleScan.h"
#include "platform/crash/ProcMaps.h"
#include "platform/crash/SignalSafe.h"

namespace crash {
namespace {

using mdmp::LeWriter;

// The header reserves directory room for this many entries up front, so raising it also grows the
// space reserved at offset 0.
constexpr size_t kMaxStreams = 12;
constexpr size_t kMaxModules = 1024;
// How far a SIGSEGV address may lie from the stack pointer, in either direction, and still be
// taken as a stack overflow.
constexpr uint64_t kStackOverflowReach = 64 * 1024;
// Scratch holds either the whole module list (a count plus 108 bytes per module) or the whole
// memory list, whichever is being built; the assert keeps it large enough for the memory list too.
constexpr size_t kScratchSize = 4 + kMaxModules * mdmp::kModuleSize + 64;
static_assert(kScratchSize >= 4 + MemoryRangeSet::kMaxRanges * mdmp::kMemoryDescriptorSize);

// Working storage, mapped while a dump is written: a handler's stack is
// small and the heap is off limits, and as static data it would sit in
// every process and in every dump's image data.
struct WriterStorage {
    ProcMaps maps;
    MemoryRangeSet ranges;
    LoadedModule modules[kMaxModules];
    uint32_t moduleNameRva[kMaxModules];
    uint32_t moduleCvRva[kMaxModules];
    uint32_t moduleCvSize[kMaxModules];
    uint8_t context[kContextRecordSize];
    uint8_t scratch[kScratchSize];
    uint8_t text[2 * 4096 + 16];
};
// Set only while WriteMinidump runs; every helper below dereferences it, so none of them may be
// called outside that window.
WriterStorage* storage = nullptr;

// A stream's place in the file; an rva of 0 means nothing was written, and Directory drops such an
// entry.
struct Location {
    uint32_t size = 0;
    uint32_t rva = 0;
};

class Directory {
  public:
    // Entries past kMaxStreams and failed appends (rva 0) are skipped without notice, so the
    // header's count matches exactly what Serialize emits.
    void Add(uint32_t type, Location where) {
        if (count_ < kMaxStreams && where.rva != 0) entries_[count_++] = {type, where};
    }
    size_t Count() const { return count_; }
    void Serialize(LeWriter& w) const {
        for (size_t i = 0; i < count_; ++i) {
            w.U32(entries_[i].type);
            w.U32(entries_[i].where.size);
            w.U32(entries_[i].where.rva);
        }
    }

  private:
    struct Entry {
        uint32_t type;
        Location where;
    };
    Entry entries_[kMaxStreams];
    size_t count_ = 0;
};

// An overflowed writer yields an empty Location instead of appending a truncated record.
Location AppendWriter(DumpFile& file, const LeWriter& w) {
    if (!w.ok()) return {};
    return {static_cast<uint32_t>(w.size()), file.Append(w.data(), w.size())};
}

// A length-prefixed UTF-16 string; bytes that are not UTF-8 become U+DC80..U+DCFF.
uint32_t AppendString(DumpFile& file, const char* utf8, size_t length) {
    // Built in storage->text as a 4-byte length placeholder, the UTF-16 units, then a 2-byte
    // terminator that the length excludes. The loop keeps 6 bytes free (a surrogate pair plus the
    // terminator), so long input is cut short rather than overflowing.
    LeWriter w(storage->text, sizeof storage->text);
    w.U32(0);
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    size_t i = 0;
    while (i < length && w.size() + 6 <= sizeof storage->text) {
        uint32_t cp = s[i];
        // The lead byte picks the sequence length; a continuation byte, or 0xF8 and above, gives 0
        // and is treated as invalid.
        size_t n = cp < 0x80           ? 1
                   : (cp >> 5) == 0x6  ? 2
                   : (cp >> 4) == 0xE  ? 3
                   : (cp >> 3) == 0x1E ? 4
                                       : 0;
        bool valid = n > 0 && i + n <= length;
        if (valid && n > 1) {
            // Keeps the lead byte's payload bits: mask 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For
            // C3 A9 this gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
            cp &= 0x3Fu >> (n - 1);
            for (size_t k = 1; k < n && valid; ++k) {
                valid = (s[i + k] & 0xC0) == 0x80;
                cp = cp << 6 | (s[i + k] & 0x3Fu);
            }
            const uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            // Rejects overlong forms (values below each length's minimum), values past U+10FFFF
            // and encoded surrogates.
            valid = valid && cp >= minimum[n] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (!valid) {
            // Each undecodable byte becomes one unit, 0xDC00 | byte, and decoding resumes at the
            // next byte, so 0xFF becomes U+DCFF.
            w.U16(static_cast<uint16_t>(0xDC00 | s[i]));
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // Surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            w.U16(static_cast<uint16_t>(0xD800 | (cp >> 10)));
            w.U16(static_cast<uint16_t>(0xDC00 | (cp & 0x3FF)));
        } else {
            w.U16(static_cast<uint16_t>(cp));
        }
        i += n;
    }
    const size_t bytes = w.size() - 4;
    w.U16(0);
    // Backfills the prefix with the byte count of the units only, for example 2 for a lone 'é'.
    w.U32At(0, static_cast<uint32_t>(bytes));
    return AppendWriter(file, w).rva;
}

// Reads "6.1.0-18-amd64" as 6, 1, 0.
void ParseRelease(const char* release, uint32_t (&parts)[3]) {
    // For example, '5.15' gives 5, 15, 0. After a character that is neither a digit nor a dot, p
    // stops moving, so every later part stays 0.
    size_t p = 0;
    for (uint32_t& part : parts) {
        part = 0;
        while (release[p] >= '0' && release[p] <= '9')
            part = part * 10 + uint32_t(release[p++] - '0');
        if (release[p] == '.') ++p;
    }
}

Location WriteSystemInfo(DumpFile& file) {
    struct utsname names = {};
    // If the syscall fails, names stays zeroed, so the strings below are empty.
    syscall(SYS_uname, &names);
    // The CSD text is the release, version and machine joined by spaces; it is built in scratch,
    // which is not yet in use at this point.
    FixedText csd(reinterpret_cast<char*>(storage->scratch), 3 * sizeof names.release);
    csd.Append(names.release).AppendChar(' ').Append(names.version).AppendChar(' ');
    csd.Append(names.machine);
    const uint32_t csdRva = AppendString(file, csd.c_str(), csd.length());
    uint32_t version[3];
    ParseRelease(names.release, version);

    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    uint32_t processorCount = 1;
    // The raw syscall returns the number of mask bytes copied, so only a positive result is used;
    // otherwise one processor is reported.
    if (syscall(SYS_sched_getaffinity, 0, sizeof cpus, &cpus) > 0) {
        processorCount = static_cast<uint32_t>(CPU_COUNT(&cpus));
    }

    uint8_t record[mdmp::kSystemInfoSize];
    LeWriter w(record, sizeof record);
    uint32_t vendor[3] = {}, version1 = 0, features = 0, amdFeatures = 0;
    uint16_t level = 0, revision = 0;
#if defined(__x86_64__)
    unsigned a, b, c, d;
    // Leaf 0 returns the vendor string in EBX, EDX, ECX order.
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        vendor[0] = b;
        vendor[1] = d;
        vendor[2] = c;
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        version1 = a;
        features = d;
        const unsigned family = (a >> 8) & 0xF;
        const unsigned model = (a >> 4) & 0xF;
        // Family and model fold in their extended fields: eax 0x000906EA gives family 6, full
        // model 0x9E and stepping 0xA, so level 6 and revision 0x9E0A.
        level = static_cast<uint16_t>(family == 0xF ? family + ((a >> 20) & 0xFF) : family);
        const unsigned fullModel = family >= 6 ? model | ((a >> 12) & 0xF0) : model;
        revision = static_cast<uint16_t>(fullModel << 8 | (a & 0xF));
    }
    if (__get_cpuid(0x80000001, &a, &b, &c, &d)) amdFeatures = c;
#endif
    w.U16(MinidumpArchitecture());
    w.U16(level);
    w.U16(revision);
    // The field is one byte, so counts above 255 are clamped to 255.
    w.U8(static_cast<uint8_t>(processorCount > 255 ? 255 : processorCount));
    w.U8(0);  // product type
    w.U32(version[0]);
    w.U32(version[1]);
    w.U32(version[2]);
    w.U32(mdmp::kPlatformLinux);
    w.U32(csdRva);
    w.U16(0);  // suite mask
    w.U16(0);
    w.U32(vendor[0]);
    w.U32(vendor[1]);
    w.U32(vendor[2]);
    w.U32(version1);
    w.U32(features);
    w.U32(amdFeatures);
    return AppendWriter(file, w);
}

Location WriteMiscInfo(DumpFile& file) {
    uint8_t record[mdmp::kMiscInfoSize];
    LeWriter w(record, sizeof record);
    // Size, flags (only the process id marked valid) and pid, then 12 zero bytes, fill the 24-byte
    // record.
    w.U32(mdmp::kMiscInfoSize);
    w.U32(1);  // the process id is valid
    w.U32(static_cast<uint32_t>(SysGetPid()));
    w.Zeros(12);
    return AppendWriter(file, w);
}

Location WriteThreadList(DumpFile& file, uint32_t threadId, const MemoryRange& stack,
                         Location context) {
    uint8_t record[4 + mdmp::kThreadSize];
    LeWriter w(record, sizeof record);
    // WriteMemoryList saved the stack's bytes; their file offset is the rva of the range found for
    // the stack's start plus the stack's distance into that range. With no saved range or an empty
    // stack, the descriptor stays 0, 0.
    const MemoryRange* saved = storage->ranges.Find(stack.start);
    w.U32(1);
    w.U32(threadId);
    w.Zeros(12);  // suspend count, priority class, priority
    w.U64(0);     // thread environment block
    w.U64(stack.start);
    w.U32(saved && stack.size ? static_cast<uint32_t>(stack.size) : 0);
    w.U32(saved && stack.size ? saved->rva + static_cast<uint32_t>(stack.start - saved->start) : 0);
    w.U32(context.size);
    w.U32(context.rva);
    return AppendWriter(file, w);
}

Location WriteThreadInfo(DumpFile& file, uint32_t threadId) {
    struct rusage usage = {};
    // RUSAGE_THREAD measures the dumping thread only.
    syscall(SYS_getrusage, RUSAGE_THREAD, &usage);
    // 1.5 s (tv_sec 1, tv_usec 500000) becomes 15,000,000.
    auto ticks = [](const struct timeval& t) {  // 100-nanosecond units
        return static_cast<uint64_t>(t.tv_sec) * 10000000u + static_cast<uint64_t>(t.tv_usec) * 10u;
    };
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    uint64_t affinity = 0;
    // Only CPUs 0 to 63 fit the 64-bit mask; higher ones are left out.
    if (syscall(SYS_sched_getaffinity, 0, sizeof cpus, &cpus) > 0)
        for (unsigned i = 0; i < 64; ++i)
            if (CPU_ISSET(i, &cpus)) affinity |= uint64_t(1) << i;

    uint8_t record[12 + mdmp::kThreadInfoSize];
    LeWriter w(record, sizeof record);
    // List header: its own size (12), the entry size (64) and one entry; the 64-byte entry
    // follows.
    w.U32(12);
    w.U32(mdmp::kThreadInfoSize);
    w.U32(1);
    w.U32(threadId);
    w.U32(0);      // dump flags
    w.U32(0);      // dump error
    w.U32(0x103);  // exit status: still active
    w.U64(0);      // creation time
    w.U64(0);      // exit time
    w.U64(ticks(usage.ru_stime));
    w.U64(ticks(usage.ru_utime));
    w.U64(0);  // start address
    w.U64(affinity);
    return AppendWriter(file, w);
}

bool LooksLikeStackOverflow(const FaultDescription& fault, uint64_t stackPointer) {
    // Only a SIGSEGV with a positive si_code, meaning one the kernel raised for a fault, can
    // count.
    if (fault.signalNumber != SIGSEGV || fault.siCode <= 0) return false;
    const uint64_t address = fault.faultAddress;
    // The address must lie within 64 KiB below or above the stack pointer and outside any mapping
    // that is both readable and writable, as a guard page or an unmapped gap is.
    const bool nearStack = address + kStackOverflowReach >= stackPointer &&
                           address <= stackPointer + kStackOverflowReach;
    const MapEntry* entry = storage->maps.Find(address);
    return nearStack && (entry == nullptr || !entry->readable || !entry->writable);
}

Location WriteException(DumpFile& file, const FaultDescription& fault, uint32_t threadId,
                        Location context, uint64_t stackPointer, uint64_t instructionPointer) {
    const bool overflow = LooksLikeStackOverflow(fault, stackPointer);
    uint8_t record[mdmp::kExceptionStreamSize];
    LeWriter w(record, sizeof record);
    // 168 bytes: thread id, alignment, the signal as code, si_code as flags, nested record,
    // address, parameter count 2, padding, 15 eight-byte parameter slots of which the first two
    // are used, then the context location.
    w.U32(threadId);
    w.U32(0);
    w.U32(static_cast<uint32_t>(fault.signalNumber));
    w.U32(static_cast<uint32_t>(fault.siCode));
    w.U64(0);  // nested record
    w.U64(fault.faultAddress);
    w.U32(2);
    w.U32(0);
    w.U64(ExceptionCodeForSignal(fault.signalNumber, fault.siCode, overflow));
    w.U64(instructionPointer);
    w.Zeros(8 * (mdmp::kMaxExceptionParameters - 2));
    w.U32(context.size);
    w.U32(context.rva);
    return AppendWriter(file, w);
}

Location WriteModuleList(DumpFile& file, size_t moduleCount) {
    // The first pass appends each name and CodeView record so that their rvas are known; the
    // module records that point at them are written afterwards from the parallel arrays.
    for (size_t i = 0; i < moduleCount; ++i) {
        const LoadedModule& m = storage->modules[i];
        const MapEntry& entry = storage->maps.Entry(m.firstEntry);
        storage->moduleNameRva[i] =
            AppendString(file, storage->maps.Path(entry), ModulePathLength(storage->maps, m));
        uint8_t cv[4 + LoadedModule::kMaxBuildId];
        LeWriter cw(cv, sizeof cv);
        cw.U32(mdmp::kCvSignatureElfBuildId);
        cw.Bytes(m.buildId, m.buildIdLength);
        // A module without a build id gets no CodeView record, leaving its rva and size at 0.
        const Location cvAt = m.buildIdLength ? AppendWriter(file, cw) : Location();
        storage->moduleCvRva[i] = cvAt.rva;
        storage->moduleCvSize[i] = cvAt.size;
    }
    // Each record is 108 bytes, so 1024 modules fill scratch up to its 64 spare bytes.
    LeWriter w(storage->scratch, sizeof storage->scratch);
    w.U32(static_cast<uint32_t>(moduleCount));
    for (size_t i = 0; i < moduleCount; ++i) {
        const LoadedModule& m = storage->modules[i];
        w.U64(m.base);
        w.U32(static_cast<uint32_t>(m.size));
        w.U32(0);  // checksum
        w.U32(0);  // time stamp
        w.U32(storage->moduleNameRva[i]);
        w.Zeros(52);  // version information
        w.U32(storage->moduleCvSize[i]);
        w.U32(storage->moduleCvRva[i]);
        w.Zeros(8 + 16);  // misc record, reserved
    }
    return AppendWriter(file, w);
}

Location WriteMemoryList(DumpFile& file, const MemoryReader& memory) {
    MemoryRangeSet& ranges = storage->ranges;
    // Each range's bytes are appended first, and its rva is stored in the range itself, where
    // WriteThreadList later reads it.
    for (size_t i = 0; i < ranges.Count(); ++i) {
        MemoryRange& r = ranges.At(i);
        r.rva = file.AppendMemory(memory, r.start, static_cast<size_t>(r.size));
    }
    LeWriter w(storage->scratch, sizeof storage->scratch);
    w.U32(static_cast<uint32_t>(ranges.Count()));
    for (size_t i = 0; i < ranges.Count(); ++i) {
        w.U64(ranges.At(i).start);
        w.U32(static_cast<uint32_t>(ranges.At(i).size));
        w.U32(ranges.At(i).rva);
    }
    return AppendWriter(file, w);
}

Location AppendProcFile(DumpFile& file, const char* path) {
    Location where;
    where.rva = file.AppendFile(path, where.size);
    return where;
}

bool WriteWithStorage(int fd, const FaultDescription& fault, uint32_t dumpType);

}  // namespace

bool WriteMinidump(int fd, const FaultDescription& fault, uint32_t dumpType) {
    // Without registers there is no thread to record, so nothing is written.
    if (fault.context == nullptr) return false;
    // Storage is mapped for each dump with the raw syscall and unmapped once WriteWithStorage
    // returns, whatever the result.
    void* mapped = reinterpret_cast<void*>(syscall(SYS_mmap, nullptr, sizeof(WriterStorage),
                                                   PROT_READ | PROT_WRITE,
                                                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (mapped == MAP_FAILED) return false;
    storage = static_cast<WriterStorage*>(mapped);
    const bool written = WriteWithStorage(fd, fault, dumpType);
    syscall(SYS_munmap, mapped, sizeof(WriterStorage));
    storage = nullptr;
    return written;
}

namespace {

bool WriteWithStorage(int fd, const FaultDescription& fault, uint32_t dumpType) {
    // Fails before anything is written if the context cannot be converted.
    if (!FillContextRecord(*fault.context, storage->context)) return false;
    const uint64_t stackPointer = StackPointerOf(*fault.context);
    const uint64_t instructionPointer = InstructionPointerOf(*fault.context);
    const auto threadId = static_cast<uint32_t>(SysGetTid());

    // Load's result is ignored; a failed load leaves no entries, so every later lookup in the map
    // finds nothing.
    storage->maps.Load();
    MemoryReader memory;
    const size_t moduleCount =
        FindLoadedModules(storage->maps, memory, storage->modules, kMaxModules);

    MemoryRangeSet& ranges = storage->ranges;
    ranges.Clear();
    const auto storageStart = reinterpret_cast<uint64_t>(storage);
    // The writer's own mapping is excluded before any range is added, so a stack or pointer that
    // reaches into storage does not copy it into the dump.
    ranges.Exclude(storageStart, storageStart + sizeof(WriterStorage));
    const MemoryRange stack = ranges.AddStack(storage->maps, stackPointer);
    if (dumpType & mdmp::kWithDataSegs)
        ranges.AddDataSegments(storage->maps, storage->modules, moduleCount);
    if (dumpType & mdmp::kWithIndirectlyReferencedMemory) {
        uint64_t registers[32];
        const size_t n = GeneralRegistersOf(*fault.context, registers, 32);
        ranges.AddIndirect(storage->maps, memory, stack, registers, n);
    }
    ranges.Normalize();

    // Reserves the header and a full 12-entry directory at the front; appends go after it, and
    // WriteAt fills it last.
    DumpFile file(fd, mdmp::kHeaderSize + kMaxStreams * mdmp::kDirectoryEntrySize);
    Directory directory;
    // Must come before WriteThreadList, whose stack descriptor uses the rvas assigned here.
    const Location memoryList = WriteMemoryList(file, memory);
    // The context is appended once and shared by the thread and exception streams.
    const Location context = {static_cast<uint32_t>(kContextRecordSize),
                              file.Append(storage->context, kContextRecordSize)};
    directory.Add(mdmp::kSystemInfo, WriteSystemInfo(file));
    directory.Add(mdmp::kMiscInfo, WriteMiscInfo(file));
    directory.Add(mdmp::kThreadList, WriteThreadList(file, threadId, stack, context));
    if (dumpType & mdmp::kWithThreadInfo)
        directory.Add(mdmp::kThreadInfoList, WriteThreadInfo(file, threadId));
    if (fault.hasException)
        directory.Add(mdmp::kException, WriteException(file, fault, threadId, context, stackPointer,
                                                       instructionPointer));
    directory.Add(mdmp::kModuleList, WriteModuleList(file, moduleCount));
    directory.Add(mdmp::kMemoryList, memoryList);
    // The raw maps text as Load read it, possibly cut at its last whole line.
    directory.Add(mdmp::kLinuxMaps,
                  {static_cast<uint32_t>(storage->maps.TextLength()),
                   file.Append(storage->maps.Text(), storage->maps.TextLength())});
    directory.Add(mdmp::kLinuxProcStatus, AppendProcFile(file, "/proc/self/status"));
    directory.Add(mdmp::kLinuxCmdLine, AppendProcFile(file, "/proc/self/cmdline"));
    directory.Add(mdmp::kLinuxAuxv, AppendProcFile(file, "/proc/self/auxv"));

    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    uint8_t head[mdmp::kHeaderSize + kMaxStreams * mdmp::kDirectoryEntrySize];
    LeWriter w(head, sizeof head);
    w.U32(mdmp::kSignature);
    w.U32(mdmp::kVersion);
    // This is the count of entries actually added; the directory starts right after the 32-byte
    // header.
    w.U32(static_cast<uint32_t>(directory.Count()));
    w.U32(mdmp::kHeaderSize);
    w.U32(0);  // checksum
    // The time stamp is in seconds, truncated to 32 bits.
    w.U32(static_cast<uint32_t>(now.tv_sec));
    w.U64(dumpType);
    directory.Serialize(w);
    // Succeeds only if the header fitted, was written at offset 0, and DumpFile reports no earlier
    // failure.
    return w.ok() && file.WriteAt(0, head, w.size()) && file.ok();
}

}  // namespace
}  // namespace crash
