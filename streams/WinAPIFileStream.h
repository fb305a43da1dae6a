// WinAPIFileStream: one file or device opened through the Win32 file API.
//
// Ownership and lifetime: opens in its constructor and owns the handle, which its destructor
// closes. A failed open leaves a valid object with a null handle (IsOpen() 0) and the Win32 code
// in lastError. Collect every transfer issued with a request (IORequest::Wait) before deleting
// the stream.
//
// Position and size: the handle's file pointer is the position (absolute, window start
// included) and the file's size is the size; the base class's position/totalSize are unused.
// Overlapped transfers with a request leave the pointer where the transfer began until
// CompleteRequest moves it behind the data (IORequest::Wait does that).
//
// Threading: one thread at a time; no buffer of its own, every Read/Write is one transfer on
// the caller's memory.
#pragma once

#include "platform/win32/Win32Types.h"
#include "streams/OpenMode.h"
#include "streams/XFileStream.h"

#include <stdexcept>

// What ControlCode throws when an overlapped stream is given a request without an event.
class ControlCodeError : public std::logic_error {
  public:
    ControlCodeError() : std::logic_error("overlapped control code needs an event") {}
    int code() const { return 123; }
};

class WinAPIFileStream : public XFileStream {
  public:
    // The CreateFileW parameters as they are.
    WinAPIFileStream(const XString& streamName, uint32_t desiredAccess, uint32_t shareMode,
                     void* securityAttributes, uint32_t creationDisposition,
                     uint32_t flagsAndAttributes, win32::HANDLE templateFile);
    // An open-mode word (OpenMode) and the flags word (OpenFlag).
    WinAPIFileStream(const XString& streamName, uint32_t mode, uint32_t flags);
    ~WinAPIFileStream() override;

    uint64_t Seek(uint64_t pos) override;
    uint64_t Pos() override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;
    uint32_t Read(void* buffer, uint32_t count, IORequest* req) override;
    uint32_t Write(const void* data, uint32_t count, IORequest* req) override;
    uint64_t Fill(uint8_t value, uint64_t count, IORequest* req) override;
    bool Flush() override;
    StreamHandle IsOpen() override;
    StreamHandle Handle() override;
    const XString& FinalPath(int32_t index) override;
    IORequest* InitRequestWithEvent(IORequest* req) override;
    void InitRequest(IORequest* req) override;
    bool CompleteRequest(IORequest* req) override;
    bool WaitRequest(IORequest* req, uint32_t* transferred) override;
    bool SizeKnown() override;
    void CancelIo() override;

    // DeviceIoControl on the handle, overlapped-aware. Throws ControlCodeError when the stream
    // is overlapped and req has no event.
    bool ControlCode(uint32_t code, void* in, uint64_t inSize, void* out, uint32_t outSize,
                     uint32_t* bytesReturned, IORequest* req);

  private:
    void Open(uint32_t access, uint32_t share, void* security, uint32_t disposition, uint32_t flags,
              win32::HANDLE templateFile);
    // The absolute file pointer; 0 (with the error recorded) when it cannot be read.
    uint64_t FilePointer();
    bool MoveFilePointer(uint64_t absolute);
    // Read or write with the OVERLAPPED the rules choose (caller's, a local one, or none).
    uint32_t Transfer(bool isWrite, void* buffer, uint32_t count, IORequest* req);

    win32::HANDLE handle = nullptr;
};
