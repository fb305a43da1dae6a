// The dump folder and name settings and WriteMiniDump.
#include "platform/crash/CrashHandler.h"

#include <ctime>

#include <fcntl.h>

#include "platform/crash/CpuContext.h"
#include "platform/crash/CrashSetup.h"
#include "platform/crash/MinidumpWriter.h"
#include "platform/crash/SignalSafe.h"

namespace crash {

// Loaded atomically in WriteMiniDump, so it can be set without a lock.
std::atomic<AfterDumpAction> afterDumpAction{nullptr};

namespace {

constexpr size_t kPathCapacity = 4096;
constexpr size_t kAppIdCapacity = 256;

// Fixed static buffers, so the dump path is built without allocating; an empty folder or app id
// means it is derived from the executable's path.
char dumpFolder[kPathCapacity];
// Whether SetDumpFolder ever succeeded; this differs from an empty dumpFolder, which means the
// executable's folder.
bool dumpFolderSet = false;
char dumpAppId[kAppIdCapacity];
// Cached by CacheLocalTimeOffset, so naming a dump needs no time zone lookup.
std::atomic<long> utcOffsetSeconds{0};

bool CopySetting(char* to, size_t capacity, const char* value) {
    const size_t length = SafeLength(value);
    // A value that does not fit leaves the target unchanged and reports false.
    if (length >= capacity) return false;
    SafeCopy(to, value, length);
    to[length] = '\0';
    return true;
}

// The executable's path, split into folder and name; false when unreadable.
bool ExecutablePath(char* buffer, size_t capacity) {
    // readlink adds no terminator and truncates silently, so a result that fills capacity - 1
    // bytes may be cut and is refused.
    const long n = SysReadLink("/proc/self/exe", buffer, capacity - 1);
    if (n <= 0 || static_cast<size_t>(n) >= capacity - 1) return false;
    buffer[n] = '\0';
    return true;
}

bool AppendDumpFolder(FixedText& path) {
    if (dumpFolder[0] != '\0') return path.Append(dumpFolder).ok();
    static char exe[kPathCapacity];
    if (!ExecutablePath(exe, sizeof exe)) return false;
    // For "/usr/bin/app", slash stops at 9 and the folder is "/usr/bin"; for "/app", slash is 1
    // and the folder is "/".
    size_t slash = SafeLength(exe);
    while (slash > 0 && exe[slash - 1] != '/')
        --slash;
    // The folder keeps no trailing separator except for the root.
    return path.Append(exe, slash > 1 ? slash - 1 : slash).ok();
}

bool AppendAppId(FixedText& path) {
    if (dumpAppId[0] != '\0') return path.Append(dumpAppId).ok();
    static char exe[kPathCapacity];
    if (!ExecutablePath(exe, sizeof exe)) return false;
    const size_t length = SafeLength(exe);
    size_t nameStart = length;
    while (nameStart > 0 && exe[nameStart - 1] != '/')
        --nameStart;
    size_t nameEnd = length;
    // Cuts only the last extension and never a leading dot: "/opt/my.tool.bin" gives "my.tool",
    // "/opt/.hidden" gives ".hidden".
    for (size_t i = length; i > nameStart + 1; --i) {
        if (exe[i - 1] == '.') {
            nameEnd = i - 1;
            break;
        }
    }
    return path.Append(exe + nameStart, nameEnd - nameStart).ok();
}

// FOLDER/APPID_TAG_yyyymmdd_hhmmss_mmm.dmp; false when it does not fit.
bool BuildDumpPath(const char* reasonTag, char* buffer, size_t capacity, size_t& folderLength) {
    FixedText path(buffer, capacity);
    if (!AppendDumpFolder(path)) return false;
    folderLength = path.length();
    // folderLength is taken before the separator is added, so WriteMiniDump can cut the path back
    // to the bare folder. A folder of "/" gets no second slash, and an empty folder puts the file
    // under the root.
    if (folderLength == 0 || buffer[folderLength - 1] != '/') path.AppendChar('/');
    if (!AppendAppId(path)) return false;
    const CivilTime t = LocalTimeNow(utcOffsetSeconds.load());
    path.AppendChar('_').Append(reasonTag).AppendChar('_');
    path.AppendDecimal(t.year, 4).AppendDecimal(t.month, 2).AppendDecimal(t.day, 2);
    path.AppendChar('_');
    path.AppendDecimal(t.hour, 2).AppendDecimal(t.minute, 2).AppendDecimal(t.second, 2);
    path.AppendChar('_').AppendDecimal(t.millisecond, 3).Append(".dmp");
    return path.ok();
}

FaultDescription DescribeFault(const CrashContext& crash, const ucontext_t& registers) {
    FaultDescription fault;
    fault.context = &registers;
    // A zero signal number marks a dump requested without any signal.
    fault.hasException = crash.signalNumber != 0;
    fault.signalNumber = crash.signalNumber;
    fault.siCode = crash.info ? crash.info->si_code : 0;
    // si_addr holds the faulting address only for these signals with a kernel-reported cause
    // (si_code > 0); otherwise the instruction pointer is used as the fault address.
    const bool addressKnown = crash.info && crash.info->si_code > 0 &&
                              (crash.signalNumber == SIGSEGV || crash.signalNumber == SIGBUS ||
                               crash.signalNumber == SIGILL || crash.signalNumber == SIGFPE);
    fault.faultAddress = addressKnown ? reinterpret_cast<uint64_t>(crash.info->si_addr)
                                      : InstructionPointerOf(registers);
    return fault;
}

// The calling thread as it is now; the registers are taken in this frame,
// which stays alive while the dump is written. getcontext returns twice in
// principle, so the arguments go through statics rather than registers.
__attribute__((noinline)) bool DumpWithCurrentRegisters(int fd, const CrashContext& fault) {
    static int targetFd;
    static const CrashContext* targetFault;
    targetFd = fd;
    targetFault = &fault;
    ucontext_t here;
    getcontext(&here);
    return WriteMinidump(targetFd, DescribeFault(*targetFault, here), kDumpType);
}

}  // namespace

void CacheLocalTimeOffset() {
    // tzset comes first so localtime_r sees the current TZ setting; the offset is taken here,
    // ahead of any crash, so naming a dump never reads time zone data.
    tzset();
    const time_t now = time(nullptr);
    struct tm local = {};
    if (localtime_r(&now, &local) != nullptr) utcOffsetSeconds.store(local.tm_gmtoff);
}

bool SetDumpFolder(const char* folder) {
    char copy[kPathCapacity];
    // A null folder is taken as empty, which later means the executable's folder.
    if (!CopySetting(copy, sizeof copy, folder ? folder : "")) return false;
    size_t length = SafeLength(copy);
    // Trailing slashes are removed but a lone "/" stays: "/var/dumps//" becomes "/var/dumps".
    while (length > 1 && copy[length - 1] == '/')
        copy[--length] = '\0';
    SafeCopy(dumpFolder, copy, length + 1);
    dumpFolderSet = true;
    CacheLocalTimeOffset();
    return true;
}

bool SetDumpAppId(const char* appId) {
    if (!CopySetting(dumpAppId, sizeof dumpAppId, appId ? appId : "")) return false;
    CacheLocalTimeOffset();
    return true;
}

std::string CurrentDumpFolder() {
    // Never set gives the default folder. Set but empty gives the executable's folder, or an empty
    // string when that path cannot be read.
    if (!dumpFolderSet) return DefaultDumpFolder();
    if (dumpFolder[0] != '\0') return dumpFolder;
    char buffer[kPathCapacity];
    FixedText path(buffer, sizeof buffer);
    return AppendDumpFolder(path) ? std::string(path.c_str()) : std::string();
}

void UseDefaultDumpFolderIfUnset() {
    if (!dumpFolderSet) SetDumpFolder(DefaultDumpFolder().c_str());
}

bool WriteMiniDump(const CrashContext* crash, const char* reasonTag, char* outPath,
                   size_t outPathSize) {
    static char path[kPathCapacity];
    size_t folderLength = 0;
    if (!BuildDumpPath(reasonTag ? reasonTag : "", path, sizeof path, folderLength)) return false;

    // The path is cut at the folder's end for MakeFolders, and the saved character is put back
    // afterwards.
    const char saved = path[folderLength];
    path[folderLength] = '\0';
    MakeFolders(path, 0700);  // failures show when the file is created
    path[folderLength] = saved;

    // O_NOFOLLOW refuses a symbolic link at the dump's path, O_TRUNC empties an older file of the
    // same name, and 0600 limits access to the owner.
    const int fd = SysOpen(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;

    // With no crash given, or a crash without a register context, the dump takes the calling
    // thread's current registers instead.
    const CrashContext none;
    const CrashContext& fault = crash ? *crash : none;
    bool ok = fault.context ? WriteMinidump(fd, DescribeFault(fault, *fault.context), kDumpType)
                            : DumpWithCurrentRegisters(fd, fault);
    // A failed close also counts as a failure, and a failed dump is unlinked so no partial file
    // remains.
    if (SysClose(fd) != 0) ok = false;
    if (!ok) {
        SysUnlink(path);
        return false;
    }
    if (outPath != nullptr && outPathSize > 0) {
        FixedText out(outPath, outPathSize);
        out.Append(path);
        // A path too long for outPath leaves it empty rather than cut short.
        if (!out.ok()) outPath[0] = '\0';
    }
    // The action runs only after a complete dump, and it receives reasonTag exactly as passed,
    // which may be null.
    if (const AfterDumpAction action = afterDumpAction.load()) action(path, reasonTag);
    return true;
}

}  // namespace crash
