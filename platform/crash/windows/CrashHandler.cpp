// The crash handler on Windows: a vectored handler for the processor faults
// of the table and an unhandled-exception filter for the rest write one
// minidump per process with the system's MiniDumpWriteDump, then the report
// run starts. Runs on the faulting thread: no allocation after set-up.
#include "platform/crash/CrashHandler.h"

#include <windows.h>

#include <dbghelp.h>

#include <cstring>
#include <cwchar>

#include "platform/crash/windows/WidePaths.h"

namespace crash {

// Called with the dump's UTF-8 path and the reason tag after each successful dump; null means
// nothing runs. It is atomic, so it can be set while a handler may be reading it.
std::atomic<AfterDumpAction> afterDumpAction{nullptr};

namespace {

// The folder in UTF-16 with environment references not yet expanded. An empty string means the
// executable's folder. SetDumpFolder sets it, and ExpandedDumpFolder reads it at dump time.
wchar_t dumpFolder[MAX_PATH] = L"%LOCALAPPDATA%\\Packwright\\CrashDumps";
// When empty, the executable's file name without its extension goes into the dump name.
wchar_t dumpAppId[MAX_PATH] = L"";
// Changed from 0 to 1 by the first dump and never reset, so the vectored handler and the filter
// together write at most one dump per process.
volatile LONG dumpWritten = 0;
// The filter that was installed before UnhandledFilter; it gets the exception after the dump.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;

// The processor faults the vectored handler dumps; everything else (break
// points, C++ exceptions, other floating-point codes) goes its way untouched.
bool IsDumpedFault(DWORD code) {
    switch (code) {
        case EXCEPTION_ACCESS_VIOLATION:
        case EXCEPTION_IN_PAGE_ERROR:
        case EXCEPTION_ILLEGAL_INSTRUCTION:
        case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        case EXCEPTION_FLT_DIVIDE_BY_ZERO:
        case EXCEPTION_FLT_INVALID_OPERATION:
        case EXCEPTION_INT_DIVIDE_BY_ZERO:
        case EXCEPTION_INT_OVERFLOW:
        case EXCEPTION_PRIV_INSTRUCTION:
        case EXCEPTION_STACK_OVERFLOW:
        case EXCEPTION_DATATYPE_MISALIGNMENT:
            return true;
        default:
            return false;
    }
}

// Only the caller that changes 0 to 1 gets true, so two threads faulting at once produce one dump.
bool FirstDump() {
    return InterlockedCompareExchange(&dumpWritten, 1, 0) == 0;
}

// Dumps with kUnhandledTag unless a dump was already written, then hands the exception to the
// filter it replaced. With no such filter, EXCEPTION_EXECUTE_HANDLER lets the process end.
LONG WINAPI UnhandledFilter(EXCEPTION_POINTERS* pointers) {
    if (FirstDump()) {
        CrashContext context{pointers};
        WriteMiniDump(&context, kUnhandledTag);
    }
    return previousFilter != nullptr ? previousFilter(pointers) : EXCEPTION_EXECUTE_HANDLER;
}

// Always continues the search, so other handlers and the unhandled filter still see the exception;
// writing the dump does not consume it.
LONG WINAPI VectoredHandler(EXCEPTION_POINTERS* pointers) {
    if (pointers != nullptr && pointers->ExceptionRecord != nullptr &&
        IsDumpedFault(pointers->ExceptionRecord->ExceptionCode) && FirstDump()) {
        CrashContext context{pointers};
        WriteMiniDump(&context, kVectoredTag);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

// The executable's path, and its folder and file name without extension.
bool ModulePath(wchar_t (&path)[MAX_PATH]) {
    // GetModuleFileNameW returns MAX_PATH when it had to truncate, so only a length below that is
    // accepted.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return length > 0 && length < MAX_PATH;
}

// Creates `folder` with every missing parent; an existing folder is fine.
void CreateFolderTree(wchar_t* folder) {
    for (wchar_t* p = folder; *p != L'\0'; ++p) {
        // Creates the prefix up to each separator, skipping a leading separator and the one right
        // after a drive letter such as "C:", since neither prefix names a folder. Errors,
        // including folders that already exist, are ignored; a real failure shows up when the dump
        // file cannot be created.
        if ((*p == L'\\' || *p == L'/') && p != folder && p[-1] != L':') {
            const wchar_t kept = *p;
            *p = L'\0';
            CreateDirectoryW(folder, nullptr);
            *p = kept;
        }
    }
    CreateDirectoryW(folder, nullptr);
}

// The folder dumps go to: the executable's when none is set, environment
// references expanded (kept as they are when that fails).
bool ExpandedDumpFolder(wchar_t (&folder)[MAX_PATH]) {
    // Example: with the executable at C:\App\tool.exe the folder is C:\App.
    if (dumpFolder[0] == L'\0') {
        if (!ModulePath(folder)) return false;
        wchar_t* slash = std::wcsrchr(folder, L'\\');
        if (slash != nullptr) *slash = L'\0';
        return true;
    }
    // The returned length counts the NUL, so a value above MAX_PATH means the buffer was too
    // small.
    const DWORD length = ExpandEnvironmentStringsW(dumpFolder, folder, MAX_PATH);
    if (length == 0 || length > MAX_PATH) std::wcscpy(folder, dumpFolder);
    return true;
}

}  // namespace

// A folder too long for MAX_PATH is rejected before anything is written, so the previous setting
// stays.
bool SetDumpFolder(const char* folder) {
    return windows::Utf8ToWide(folder, dumpFolder, MAX_PATH);
}

bool SetDumpAppId(const char* appId) {
    return windows::Utf8ToWide(appId, dumpAppId, MAX_PATH);
}

std::string DefaultDumpFolder() {
    return "%LOCALAPPDATA%\\Packwright\\CrashDumps";
}

// Resolved the same way a dump resolves it. Empty when the executable's path cannot be read.
std::string CurrentDumpFolder() {
    wchar_t folder[MAX_PATH];
    return ExpandedDumpFolder(folder) ? windows::WideToUtf8(folder) : std::string();
}

void InstallCrashFilter() {
    previousFilter = SetUnhandledExceptionFilter(UnhandledFilter);
}

void InstallVectoredHandler() {
    // A first argument of 0 places this handler after any vectored handlers already registered.
    AddVectoredExceptionHandler(0, VectoredHandler);
}

// Looks up MiniDumpWriteDump at run time, builds the name folder\appId_tag_date_time_ms.dmp and
// writes the dump. On success it passes the UTF-8 path to outPath and to afterDumpAction. Every
// failure frees the library and returns false, and a dump that could not be written is deleted.
bool WriteMiniDump(const CrashContext* context, const char* reasonTag, char* outPath,
                   size_t outPathSize) {
    using WriteDump =
        BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                      PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
    HMODULE library = LoadLibraryW(L"dbghelp.dll");
    if (library == nullptr) return false;
    const auto writeDump = reinterpret_cast<WriteDump>(
        reinterpret_cast<void*>(GetProcAddress(library, "MiniDumpWriteDump")));
    if (writeDump == nullptr) {
        FreeLibrary(library);
        return false;
    }

    wchar_t folder[MAX_PATH];
    if (!ExpandedDumpFolder(folder)) {
        FreeLibrary(library);
        return false;
    }
    CreateFolderTree(folder);
    wchar_t appId[MAX_PATH];
    // The app id falls back to the executable's base name. If that lookup fails too, the id stays
    // empty and the name begins with "_".
    std::wcscpy(appId, dumpAppId);
    if (appId[0] == L'\0') {
        wchar_t module[MAX_PATH];
        if (ModulePath(module)) {
            const wchar_t* slash = std::wcsrchr(module, L'\\');
            std::wcscpy(appId, slash != nullptr ? slash + 1 : module);
            wchar_t* dot = std::wcsrchr(appId, L'.');
            if (dot != nullptr) *dot = L'\0';
        }
    }
    SYSTEMTIME now;
    GetLocalTime(&now);
    wchar_t path[MAX_PATH];
    // %hs takes the narrow reason tag. The zero-padded time fields make names with the same app
    // and tag sort in time order.
    const int length =
        std::swprintf(path, MAX_PATH, L"%ls\\%ls_%hs_%04u%02u%02u_%02u%02u%02u_%03u.dmp", folder,
                      appId, reasonTag, now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute,
                      now.wSecond, now.wMilliseconds);
    // A name that does not fit is not cut short into some other name: no dump.
    if (length < 0 || length >= MAX_PATH) {
        FreeLibrary(library);
        return false;
    }
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FreeLibrary(library);
        return false;
    }
    MINIDUMP_EXCEPTION_INFORMATION exception{};
    // Both handlers run on the faulting thread, so the current thread is the one that faulted.
    // ClientPointers FALSE means the pointers belong to this process.
    exception.ThreadId = GetCurrentThreadId();
    exception.ExceptionPointers = context != nullptr ? context->pointers : nullptr;
    exception.ClientPointers = FALSE;
    // With a null context there are no exception pointers, and a dump of the process without
    // exception data is written.
    const bool withException = exception.ExceptionPointers != nullptr;
    const BOOL written = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                                   static_cast<MINIDUMP_TYPE>(kDumpType),
                                   withException ? &exception : nullptr, nullptr, nullptr);
    CloseHandle(file);
    FreeLibrary(library);
    if (!written) {
        DeleteFileW(path);
        return false;
    }
    // Three bytes per UTF-16 unit is always enough: a surrogate pair of two units becomes four
    // bytes.
    char utf8[3 * MAX_PATH];
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, path, -1, utf8, sizeof utf8, nullptr, nullptr);
    // If the path cannot be converted, the dump still counts as written, but neither outPath nor
    // the action is told about it.
    if (bytes <= 0) return true;
    // outPath gets the path only when the whole text fits with its NUL; otherwise it is left
    // untouched.
    if (outPath != nullptr && outPathSize >= static_cast<size_t>(bytes))
        std::memcpy(outPath, utf8, static_cast<size_t>(bytes));
    if (AfterDumpAction action = afterDumpAction.load()) action(utf8, reasonTag);
    return true;
}

// Starts the executable again with /MiniDump:"path" and does not wait for it. Closing the returned
// handles only drops this process's references, and the child keeps running. FALSE keeps this
// process's handles out of the child.
void RelaunchForReport(const char* dumpPath, const char* /*reasonTag*/) {
    wchar_t module[MAX_PATH];
    wchar_t dump[MAX_PATH];
    if (!ModulePath(module) || !windows::Utf8ToWide(dumpPath, dump, MAX_PATH)) return;
    wchar_t commandLine[3 * MAX_PATH];
    std::swprintf(commandLine, 3 * MAX_PATH, L"\"%ls\" /MiniDump:\"%ls\"", module, dump);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessW(module, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &process)) {
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace crash
