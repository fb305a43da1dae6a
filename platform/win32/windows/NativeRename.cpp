// Renaming, replacing and deleting files by name, locks, cancelling and the
// kind of a handle, on the real Win32 API.
#include "platform/win32/Win32File.h"

// After the layer's own names, which the system's macros would otherwise replace.
#include <windows.h>

#include <string>

namespace win32 {
namespace {

const wchar_t* Wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

}  // namespace

BOOL MoveFileExW(const char16_t* existingName, const char16_t* newName, DWORD flags) {
    return ::MoveFileExW(Wide(existingName), Wide(newName), flags);
}

BOOL ReplaceFileW(const char16_t* replaced, const char16_t* replacement, const char16_t* backup,
                  DWORD flags, void* exclude, void* reserved) {
    if (backup != nullptr || flags != 0 || exclude != nullptr || reserved != nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (::ReplaceFileW(Wide(replaced), Wide(replacement), nullptr, 0, nullptr, nullptr)) return 1;
    // The system's replace refuses a replacement that is still open for writing (as the caller's
    // is), and some file systems have no replace: the replacing move does it then, with the old
    // file's attributes carried over by hand.
    const DWORD error = ::GetLastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
        error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION)
        return 0;
    const DWORD attributes = ::GetFileAttributesW(Wide(replaced));
    if (attributes != INVALID_FILE_ATTRIBUTES)
        ::SetFileAttributesW(
            Wide(replacement),
            attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED));
    return ::MoveFileExW(Wide(replacement), Wide(replaced),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

BOOL DeleteFileW(const char16_t* fileName) {
    return ::DeleteFileW(Wide(fileName));
}

BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD lowBytes, DWORD highBytes,
                OVERLAPPED* overlapped) {
    // The lock is granted or refused at once, so the record is only read for its offset.
    ::OVERLAPPED native{};
    if (overlapped != nullptr) {
        native.Offset = overlapped->Offset;
        native.OffsetHigh = overlapped->OffsetHigh;
    }
    return ::LockFileEx(file, flags, reserved, lowBytes, highBytes, &native);
}

BOOL CancelIoEx(HANDLE file, OVERLAPPED* overlapped) {
    return ::CancelIoEx(file, reinterpret_cast<::OVERLAPPED*>(overlapped));
}

DWORD ResolveLinksW(const char16_t* fileName, char16_t* buffer, DWORD size) {
    // An existing file's final name follows every link; a link to a file not made yet is not
    // followed here (0: the name is used as given).
    HANDLE file =
        ::CreateFileW(Wide(fileName), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const DWORD length = GetFinalPathNameByHandleW(file, buffer, size, 0);
    ::CloseHandle(file);
    return length;
}

DWORD GetFileType(HANDLE file) {
    return ::GetFileType(file);
}

}  // namespace win32
