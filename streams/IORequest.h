// IORequest: one overlapped transfer on a stream and its result.
//
// Ownership and lifetime: owned by whoever issues transfers with it (one per stream in the
// conversion job). When bound to a stream it owns the event in overlapped.hEvent and closes it
// when destroyed; it never owns the stream, and must not outlive it. A heap block handed over
// with AdoptBlock is freed after the first Wait of a transfer or with the request. A request
// destroyed while its transfer is still pending first waits for the transfer, so the system
// never writes into freed memory.
//
// Use: Prepare(buffer, count), then IssueRead() or IssueWrite() (or the stream's Read/Write with
// this request when isOverlapped, null otherwise, and Issued() with the result), then Wait().
// IOByteCnt() holds the bytes moved. Prepare always collects an outstanding transfer first.
//
// Threading: the thread that issues also waits; the transfer itself runs in the background.
#pragma once

#include "platform/win32/Win32Types.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

class XFileStream;

class IORequest {
  public:
    // An unbound request (no stream, no event): Wait only compares the counts.
    IORequest() = default;
    // Bound to s: a manual-reset event in the signalled state, s's InitRequest, s's overlapped
    // flag.
    explicit IORequest(XFileStream* s);
    ~IORequest();
    IORequest(const IORequest&) = delete;
    IORequest& operator=(const IORequest&) = delete;

    void Prepare(void* data, uint32_t count);
    // Read or Write of the prepared buffer on the bound stream, passing this request when the
    // stream is overlapped; returns what the stream returned.
    uint32_t IssueRead() { return Issue(false); }
    uint32_t IssueWrite() { return Issue(true); }
    // Records the result of a transfer issued with this request's buffer and count.
    void Issued(uint32_t result);
    // Collects the transfer and tells whether it succeeded: every byte asked for moved, or a
    // transfer that completed at once (or that a multi-file stream finished itself) completed.
    // IOByteCnt() then holds the bytes moved (0 after a failure at issue time). previousWaits
    // receives how often Wait ran since Prepare; waiting again does no I/O.
    bool Wait(uint32_t* previousWaits = nullptr);
    // Whether the transfer has ended, waiting at most that long; it is not collected (Wait).
    bool Finished(uint32_t milliseconds);
    uint32_t IOByteCnt() const { return transferred; }
    uint32_t Requested() const { return requested; }
    // Takes the block (allocated with malloc) when none is held; false leaves it the caller's.
    bool AdoptBlock(void* block);

    win32::OVERLAPPED overlapped;
    XFileStream* stream = nullptr;
    bool issuerOverlapped = false;
    uint32_t waitCount = 0;
    void* ownedBlock = nullptr;
    void* buffer = nullptr;
    uint32_t requested = 0;
    uint32_t transferred = 0;
    bool done = true;

  private:
    uint32_t Issue(bool write);
};
