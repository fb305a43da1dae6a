// The report run's file services on the Win32 API.
#include "platform/crash/ReportFiles.h"

#include <windows.h>

#include "platform/crash/windows/WidePaths.h"

namespace crash {
namespace {

// The path the system resolves `path` to (links followed), without the
// "\\?\" it puts in front; empty when it cannot be opened.
std::wstring FinalPath(const std::wstring& path) {
    // Access 0 with all share modes opens only for metadata and blocks no one. Backup semantics
    // allow a folder to be opened as well as a file.
    HANDLE handle =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    std::wstring final(32768, L'\0');
    const DWORD length =
        GetFinalPathNameByHandleW(handle, final.data(), static_cast<DWORD>(final.size()), 0);
    CloseHandle(handle);
    // A result at least as large as the buffer means the name did not fit.
    if (length == 0 || length >= final.size()) return {};
    final.resize(length);
    // Example: \\?\UNC\server\share\x becomes \\server\share\x, and \\?\C:\x becomes C:\x, so the
    // dump and the folder compare in the same form.
    if (final.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + final.substr(8);
    if (final.rfind(L"\\\\?\\", 0) == 0) return final.substr(4);
    return final;
}

// An ordinal comparison that ignores case, with no locale rules.
bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::string ResolveDumpInFolder(const std::string& dumpPath, const std::string& folder) {
    const std::wstring dump = FinalPath(windows::Utf8ToWide(dumpPath));
    const std::wstring home = FinalPath(windows::Utf8ToWide(folder));
    if (dump.empty() || home.empty()) return {};
    const DWORD attributes = GetFileAttributesW(dump.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {};
    // The parent of the resolved dump must equal the resolved folder itself. A file in a
    // subfolder, or one that a link leads out of the folder, fails the match.
    const size_t slash = dump.rfind(L'\\');
    if (slash == std::wstring::npos || !SameName(dump.substr(0, slash), home)) return {};
    return windows::WideToUtf8(dump.c_str());
}

bool WriteWholeFile(const std::string& path, const void* bytes, size_t size) {
    // A link at that name is replaced, not followed.
    HANDLE file =
        CreateFileW(windows::Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const char* p = static_cast<const char*>(bytes);
    bool complete = true;
    while (size > 0 && complete) {
        // WriteFile takes a DWORD count, so a large buffer goes out in pieces of at most 1 GiB. A
        // short or failed write stops the loop and returns false, leaving a partial file.
        const DWORD piece = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
        DWORD written = 0;
        complete = WriteFile(file, p, piece, &written, nullptr) && written == piece;
        p += written;
        size -= written;
    }
    CloseHandle(file);
    return complete;
}

}  // namespace crash
