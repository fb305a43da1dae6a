// The Win32 file API subset on the real Win32 API: each call forwards to the
// system, with names made long-path safe and read faults of the tests applied.
#include "platform/win32/Win32File.h"
#include "platform/win32/windows/NativeFaults.h"

// After the layer's own names, which the system's macros would otherwise replace.
#include <windows.h>
#undef HasOverlappedIoCompleted

#include <cstddef>
#include <string>

namespace win32 {

// The layer's vocabulary has the system's layout, so records pass through.
static_assert(sizeof(win32::OVERLAPPED) == sizeof(::OVERLAPPED));
// Offsets are checked field by field because Native() hands the layer's record to the system,
// which writes Internal and InternalHigh and reads the offsets and event; equal sizes alone would
// not catch reordered fields.
static_assert(offsetof(win32::OVERLAPPED, Internal) == offsetof(::OVERLAPPED, Internal));
static_assert(offsetof(win32::OVERLAPPED, InternalHigh) == offsetof(::OVERLAPPED, InternalHigh));
static_assert(offsetof(win32::OVERLAPPED, Offset) == offsetof(::OVERLAPPED, Offset));
static_assert(offsetof(win32::OVERLAPPED, OffsetHigh) == offsetof(::OVERLAPPED, OffsetHigh));
static_assert(offsetof(win32::OVERLAPPED, hEvent) == offsetof(::OVERLAPPED, hEvent));
static_assert(sizeof(win32::FILE_ID_INFO) == sizeof(::FILE_ID_INFO));
static_assert(sizeof(win32::FILE_ZERO_DATA_INFORMATION) == sizeof(::FILE_ZERO_DATA_INFORMATION));
// Lets Wide and the casts to wchar_t buffers reinterpret text without changing its length.
static_assert(sizeof(char16_t) == sizeof(wchar_t));

namespace {

::OVERLAPPED* Native(win32::OVERLAPPED* overlapped) {
    return reinterpret_cast<::OVERLAPPED*>(overlapped);
}

const wchar_t* Wide(const char16_t* text) {
    return reinterpret_cast<const wchar_t*>(text);
}

// Names past MAX_PATH take the "\\?\" form, which lifts the limit; it turns
// normalisation off, so the name is made full first.
std::wstring ApiName(const char16_t* name) {
    // A null name becomes an empty string, which the system then judges.
    std::wstring given = name == nullptr ? std::wstring() : std::wstring(Wide(name));
    // Short names and names already in "\\?\" form pass unchanged.
    if (given.size() < MAX_PATH - 12 || given.rfind(L"\\\\?\\", 0) == 0) return given;
    // Asked with size 0, the system returns the length including the terminator; the second call
    // returns it without, so resize drops the terminator.
    DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    // When no full name can be made, the name goes to the system as given.
    if (size == 0) return given;
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    full.resize(size);
    // A network name "\\server\share\x" becomes "\\?\UNC\server\share\x"; a drive name "C:\x"
    // becomes "\\?\C:\x".
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

}  // namespace

DWORD GetLastError() {
    return ::GetLastError();
}

void SetLastError(DWORD code) {
    ::SetLastError(code);
}

HANDLE CreateFileW(const char16_t* fileName, DWORD desiredAccess, DWORD shareMode,
                   void* securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE templateFile) {
    return ::CreateFileW(ApiName(fileName).c_str(), desiredAccess, shareMode,
                         static_cast<SECURITY_ATTRIBUTES*>(securityAttributes), creationDisposition,
                         flagsAndAttributes, templateFile);
}

BOOL CloseHandle(HANDLE object) {
    // Faulted reads of the handle end before the system closes it, so no worker thread reads from
    // a closed handle; handles without faulted reads pass straight through.
    detail::EndFaultedTransfers(object);
    return ::CloseHandle(object);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead, OVERLAPPED* overlapped) {
    BOOL result = 0;
    // A faulted read returns here with its result and last error already set.
    if (detail::ReadWithFaults(file, buffer, toRead, bytesRead, overlapped, result)) return result;
    ::DWORD done = 0;
    result = ::ReadFile(file, buffer, toRead, &done, Native(overlapped));
    if (bytesRead != nullptr) *bytesRead = done;
    // In the tests' complete-at-once mode a pending request is waited for here, so the caller sees
    // its outcome instead of ERROR_IO_PENDING.
    if (overlapped != nullptr && detail::CompletesAtOnce(result))
        return GetOverlappedResult(file, overlapped, bytesRead, 1);
    return result;
}

BOOL WriteFile(HANDLE file, const void* data, DWORD toWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped) {
    ::DWORD done = 0;
    BOOL result = ::WriteFile(file, data, toWrite, &done, Native(overlapped));
    if (bytesWritten != nullptr) *bytesWritten = done;
    if (overlapped != nullptr && detail::CompletesAtOnce(result))
        return GetOverlappedResult(file, overlapped, bytesWritten, 1);
    return result;
}

BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait) {
    BOOL result = 0;
    // Faulted requests are answered from the fault map; every other request goes to the system.
    if (detail::FaultedResult(overlapped, transferred, wait, result)) return result;
    ::DWORD done = 0;
    result = ::GetOverlappedResult(file, Native(overlapped), &done, wait);
    if (transferred != nullptr) *transferred = done;
    return result;
}

bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped) {
    // Looks only at Internal, which both system and faulted requests hold at STATUS_PENDING until
    // they end.
    return overlapped->Internal != STATUS_PENDING;
}

HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState,
                    const char16_t* name) {
    return ::CreateEventW(static_cast<SECURITY_ATTRIBUTES*>(securityAttributes), manualReset,
                          initialState, Wide(name));
}

BOOL SetEvent(HANDLE event) {
    return ::SetEvent(event);
}

BOOL ResetEvent(HANDLE event) {
    return ::ResetEvent(event);
}

DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds) {
    return ::WaitForSingleObject(event, milliseconds);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer,
                      DWORD moveMethod) {
    ::LARGE_INTEGER move{};
    move.QuadPart = distance.QuadPart;
    ::LARGE_INTEGER now{};
    BOOL result = ::SetFilePointerEx(file, move, &now, moveMethod);
    // newPointer is written only on success.
    if (result && newPointer != nullptr) newPointer->QuadPart = now.QuadPart;
    return result;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    ::LARGE_INTEGER now{};
    BOOL result = ::GetFileSizeEx(file, &now);
    if (result && size != nullptr) size->QuadPart = now.QuadPart;
    return result;
}

BOOL SetEndOfFile(HANDLE file) {
    return ::SetEndOfFile(file);
}

BOOL FlushFileBuffers(HANDLE file) {
    return ::FlushFileBuffers(file);
}

BOOL DeviceIoControl(HANDLE device, DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                     DWORD outSize, DWORD* bytesReturned, OVERLAPPED* overlapped) {
    ::DWORD returned = 0;
    BOOL result = ::DeviceIoControl(device, code, inBuffer, inSize, outBuffer, outSize, &returned,
                                    Native(overlapped));
    if (bytesReturned != nullptr) *bytesReturned = returned;
    return result;
}

BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, void* info,
                                  DWORD infoSize) {
    if (::GetFileInformationByHandleEx(file, static_cast<::FILE_INFO_BY_HANDLE_CLASS>(infoClass),
                                       info, infoSize))
        return 1;
    // File systems without 128-bit ids (FAT, some network shares) still
    // have the volume serial number and the 64-bit file index.
    BY_HANDLE_FILE_INFORMATION legacy{};
    // The fallback serves only FileIdInfo with room for the record; any other failure keeps the
    // system's result and error.
    if (infoClass != FileIdInfo || infoSize < sizeof(FILE_ID_INFO) ||
        !::GetFileInformationByHandle(file, &legacy))
        return 0;
    auto* id = static_cast<FILE_ID_INFO*>(info);
    *id = FILE_ID_INFO{};
    id->VolumeSerialNumber = legacy.dwVolumeSerialNumber;
    const ULONGLONG index = ULONGLONG{legacy.nFileIndexHigh} << 32 | legacy.nFileIndexLow;
    // The index fills the first 8 bytes low byte first, the rest stay zero: index 0x0102 gives
    // Identifier[0] = 0x02 and Identifier[1] = 0x01.
    for (int i = 0; i < 8; ++i)
        id->FileId.Identifier[i] = static_cast<std::uint8_t>(index >> (8 * i));
    return 1;
}

DWORD GetFinalPathNameByHandleW(HANDLE file, char16_t* buffer, DWORD size, DWORD flags) {
    // The system answers in the "\\?\" form; callers show and compare plain names.
    std::wstring path(MAX_PATH, L'\0');
    DWORD length =
        ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), flags);
    // A result not below the buffer size is the size needed, terminator included, so the buffer
    // grows and the call repeats.
    if (length >= path.size()) {
        path.resize(length);
        length =
            ::GetFinalPathNameByHandleW(file, path.data(), static_cast<DWORD>(path.size()), flags);
    }
    // Zero on failure, or when the name outgrew the buffer again between the calls.
    if (length == 0 || length >= path.size()) return 0;
    path.resize(length);
    // "\\?\UNC\server\share" becomes "\\server\share"; other names lose the prefix only if they
    // stay shorter than MAX_PATH without it.
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        path = L"\\\\" + path.substr(8);
    } else if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() < MAX_PATH + 4) {
        path.erase(0, 4);
    }
    // When the buffer is too small, it is left untouched and the size needed with the terminator
    // is returned; on success the length without it is returned.
    if (path.size() + 1 > size) return static_cast<DWORD>(path.size() + 1);
    path.copy(reinterpret_cast<wchar_t*>(buffer), path.size());
    buffer[path.size()] = u'\0';
    return static_cast<DWORD>(path.size());
}

DWORD GetFileAttributesW(const char16_t* fileName) {
    // Names go through ApiName so long paths work.
    return ::GetFileAttributesW(ApiName(fileName).c_str());
}

BOOL SetFileAttributesW(const char16_t* fileName, DWORD attributes) {
    return ::SetFileAttributesW(ApiName(fileName).c_str(), attributes);
}

}  // namespace win32
