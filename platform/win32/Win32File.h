// The Win32 file API subset the streams call, implemented on POSIX file descriptors.
//
// Handles: a file handle owns one descriptor; an event handle owns a manual- or auto-reset
// event. Every handle stays valid until CloseHandle; a closed or unknown handle gives
// ERROR_INVALID_HANDLE. GetLastError is per thread.
//
// Overlapped handles (FILE_FLAG_OVERLAPPED): ReadFile and WriteFile queue the transfer on
// the handle's own I/O thread and return FALSE with ERROR_IO_PENDING at once; the request's
// event is reset when the transfer is queued and set when it ends. The file pointer of such
// a handle never moves by itself. GetOverlappedResult with bWait waits for the transfer; if
// the I/O thread has not started it yet, the waiting thread runs it itself rather than idle.
// Synchronous handles transfer at the file pointer (or at the OVERLAPPED's offset when one is
// given) and move the pointer.
//
// Threading: one thread uses a handle at a time, as with the real API; transfers of an
// overlapped handle run on its I/O thread, which is joined by CloseHandle.
#pragma once

#include "platform/win32/Win32Types.h"

namespace win32 {

DWORD GetLastError();
void SetLastError(DWORD code);

HANDLE CreateFileW(const char16_t* fileName, DWORD desiredAccess, DWORD shareMode,
                   void* securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE templateFile);
// INVALID_HANDLE_VALUE is what CreateFileW returns on failure.
inline HANDLE InvalidHandleValue() {
    return reinterpret_cast<HANDLE>(~ULONG_PTR{0});
}
BOOL CloseHandle(HANDLE object);

BOOL ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* bytesRead, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* data, DWORD toWrite, DWORD* bytesWritten,
               OVERLAPPED* overlapped);
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, DWORD* transferred, BOOL wait);
// True once the transfer behind overlapped has ended (successfully or not).
bool HasOverlappedIoCompleted(const OVERLAPPED* overlapped);

HANDLE CreateEventW(void* securityAttributes, BOOL manualReset, BOOL initialState,
                    const char16_t* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds);

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPointer,
                      DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
BOOL DeviceIoControl(HANDLE device, DWORD code, void* inBuffer, DWORD inSize, void* outBuffer,
                     DWORD outSize, DWORD* bytesReturned, OVERLAPPED* overlapped);
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS infoClass, void* info,
                                  DWORD infoSize);
// Writes the path of the open file into buffer (size in characters, NUL included) and returns
// its length; when buffer is too small, returns the size needed including the NUL.
DWORD GetFinalPathNameByHandleW(HANDLE file, char16_t* buffer, DWORD size, DWORD flags);

// Renames a file in one step; with MOVEFILE_REPLACE_EXISTING an existing target is replaced
// (readers see the old or the new file, never a mix); MOVEFILE_WRITE_THROUGH returns only when
// the new name is on the disk.
BOOL MoveFileExW(const char16_t* existingName, const char16_t* newName, DWORD flags);
// Puts replacement in the place of the existing file replaced, which keeps its attributes (here:
// permission bits and, where allowed, owner and group). No backup; flags and reserved must be 0
// or null.
BOOL ReplaceFileW(const char16_t* replaced, const char16_t* replacement, const char16_t* backup,
                  DWORD flags, void* exclude, void* reserved);
BOOL DeleteFileW(const char16_t* fileName);
// Byte-range locks between processes; they end when the handle is closed. Here they are
// advisory: they keep out other lockers, not readers and writers.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD lowBytes, DWORD highBytes,
                OVERLAPPED* overlapped);
// Ends a transfer that waits for data from a pipe, FIFO or device with ERROR_OPERATION_ABORTED.
// Here it also ends every later transfer of the handle, whatever overlapped names.
BOOL CancelIoEx(HANDLE file, OVERLAPPED* overlapped);
// The name with every symbolic link in its last component followed, also to a file that does not
// exist yet (length as GetFinalPathNameByHandleW gives it); 0 when it cannot be read.
DWORD ResolveLinksW(const char16_t* fileName, char16_t* buffer, DWORD size);
// FILE_TYPE_DISK for files and block devices, FILE_TYPE_CHAR for character devices and
// terminals, FILE_TYPE_PIPE for pipes, FIFOs and sockets.
DWORD GetFileType(HANDLE file);

DWORD GetFileAttributesW(const char16_t* fileName);
BOOL SetFileAttributesW(const char16_t* fileName, DWORD attributes);

}  // namespace win32
