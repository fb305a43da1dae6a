#include "streams/IORequest.h"

#include "platform/win32/Win32File.h"
#include "streams/XFileStream.h"

IORequest::IORequest(XFileStream* s) : stream(s) {
    if (stream == nullptr) return;
    overlapped.hEvent = win32::CreateEventW(nullptr, 1, 1, nullptr);
    stream->InitRequest(this);
    issuerOverlapped = stream->isOverlapped;
    done = true;
}

IORequest::~IORequest() {
    if (!done) Wait();
    if (stream != nullptr && overlapped.hEvent != nullptr) win32::CloseHandle(overlapped.hEvent);
    std::free(ownedBlock);
}

void IORequest::Prepare(void* data, uint32_t count) {
    Wait();
    buffer = data;
    requested = count;
    transferred = 0;
    done = true;
    waitCount = 0;
}

void IORequest::Issued(uint32_t result) {
    transferred = result;
    done = !(result == XFileStream::kFailed32 && issuerOverlapped && stream != nullptr &&
             stream->lastError == win32::ERROR_IO_PENDING);
}

uint32_t IORequest::Issue(bool write) {
    IORequest* passed = issuerOverlapped ? this : nullptr;
    uint32_t result = XFileStream::kFailed32;
    if (stream != nullptr)
        result = write ? stream->Write(buffer, requested, passed)
                       : stream->Read(buffer, requested, passed);
    Issued(result);
    return result;
}

// A result known at issue time counts when every byte moved; a transfer the system finished at
// once is completed through the stream (which moves the file pointer past it) and counts when
// that succeeds. A pending transfer counts when waiting and completing succeed and every byte
// moved. Waiting again does no I/O and repeats the count comparison.
bool IORequest::Wait(uint32_t* previousWaits) {
    if (previousWaits != nullptr) *previousWaits = waitCount;
    bool answer;
    if (done) {
        answer = transferred == requested;
        if (transferred != XFileStream::kFailed32 && overlapped.InternalHigh != 0 &&
            waitCount == 0 && stream != nullptr)
            answer = stream->CompleteRequest(this);
        if (transferred == XFileStream::kFailed32) transferred = 0;
    } else {
        done = true;
        answer = stream->WaitRequest(this, &transferred) && stream->CompleteRequest(this) &&
                 transferred == requested;
    }
    if (ownedBlock != nullptr && waitCount == 0) {
        std::free(ownedBlock);
        ownedBlock = nullptr;
    }
    ++waitCount;
    return answer;
}

bool IORequest::Finished(uint32_t milliseconds) {
    if (done || overlapped.hEvent == nullptr) return true;
    return win32::WaitForSingleObject(overlapped.hEvent, milliseconds) == win32::WAIT_OBJECT_0;
}

bool IORequest::AdoptBlock(void* block) {
    if (ownedBlock != nullptr) return false;
    ownedBlock = block;
    return true;
}
