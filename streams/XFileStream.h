// XFileStream: the abstract 64-bit byte stream all file data passes through.
//
// Ownership and lifetime: a stream opens what it reads in its concrete class's constructor and
// closes it in its destructor; there is no separate open or close. Callers test IsOpen() after
// construction and delete the stream (through the virtual destructor) when done or when the open
// failed.
//
// The view window: visible position p is absolute position startOffset + p, and the visible size
// is the absolute size - startOffset - endTrim. Seek, Pos, Size and SetSize speak in visible
// positions.
//
// Results: 32-bit counts come back as 0xFFFFFFFF (kFailed32) when a call failed or is still
// pending, 64-bit counts as all ones (kFailed64); the Win32 error code of the last failure stays
// in lastError. ERROR_IO_PENDING (997) there together with kFailed32 from an overlapped stream
// means pending, not failed. No operation throws for an I/O failure.
//
// Threading: one thread uses a stream and its requests at a time; nothing here is locked.
// Overlapped transfers run in the background and are collected through IORequest::Wait.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

class IORequest;

// A pointer-sized value that is nonzero when the stream is usable.
using StreamHandle = void*;

class XFileStream {
  public:
    static constexpr uint32_t kFailed32 = 0xFFFFFFFFu;
    static constexpr uint64_t kFailed64 = ~uint64_t{0};
    static constexpr uint32_t kFillChunk = 204800;

    // Flags of Describe and RangeTag.
    static constexpr uint32_t kTagAlways = 0x20;
    static constexpr uint32_t kTagAny = 0x30;
    static constexpr uint32_t kDescribeAllMembers = 0x1000;
    static constexpr uint32_t kDescribeMember = 0x1000000;
    static constexpr uint32_t kDescribeNoTag = 0x2000000;
    static constexpr uint32_t kDescribeFileName = 0x100000;
    static constexpr uint32_t kDescribeFolder = 0x200000;

    explicit XFileStream(const XString& streamName);
    virtual ~XFileStream();
    XFileStream(const XFileStream&) = delete;
    XFileStream& operator=(const XFileStream&) = delete;

    virtual uint64_t Seek(uint64_t pos);
    virtual uint64_t Pos();
    virtual void SetSize(uint64_t size);
    virtual uint64_t Size();
    virtual uint32_t Read(void* buffer, uint32_t count, IORequest* req) = 0;
    virtual uint32_t Write(const void* data, uint32_t count, IORequest* req) = 0;
    virtual uint64_t WriteOrFill(const void* data, uint64_t count, bool fill, IORequest* req);
    virtual uint64_t Fill(uint8_t value, uint64_t count, IORequest* req);
    virtual bool Flush();
    virtual StreamHandle IsOpen() = 0;
    virtual StreamHandle Handle();
    virtual const XString& Name();
    virtual const XString& MemberName(uint32_t index);
    virtual XString Describe(uint32_t flags);
    virtual XString RangeTag(uint32_t flags, uint64_t start, uint64_t trim);
    virtual XString AuxText();
    virtual uint64_t AuxValue();
    virtual uint64_t AuxValue2();
    virtual XString AuxText2();
    virtual bool SetAttributes(uint32_t attributes);
    virtual const XString& FinalPath(int32_t index);
    virtual bool IsValid();
    virtual XFileStream* Member(uint32_t index);
    virtual XFileStream* FindByName(const XString& n);
    virtual XFileStream* LastMember();
    virtual uint64_t SetSplitSize(uint64_t size);
    virtual uint64_t MemberOffset(uint32_t index);
    virtual uint64_t OffsetOf(XFileStream* member);
    virtual uint64_t Start();
    virtual void SetStart(uint64_t start);
    virtual uint64_t Trim();
    virtual void SetTrim(uint64_t trim);
    virtual uint32_t Capabilities();
    virtual uint64_t KindTag();
    virtual bool HasMarkA();
    virtual bool HasMarkB();
    virtual IORequest* InitRequestWithEvent(IORequest* req);
    virtual void InitRequest(IORequest* req);
    virtual bool CompleteRequest(IORequest* req);
    virtual bool WaitRequest(IORequest* req, uint32_t* transferred);
    // False for pipes, FIFOs and devices, whose end shows only when it is read.
    virtual bool SizeKnown() { return true; }
    // Ends a transfer that waits for data (a pipe without a writer); later ones end too.
    virtual void CancelIo() {}

    // Win32 error code of the last failed call; 0 after construction.
    uint32_t lastError = 0;
    // True when the stream does overlapped I/O.
    bool isOverlapped = false;

  protected:
    // Writes count bytes of value in chunks of kFillChunk through Write, stopping at the first
    // chunk written short; returns the bytes written.
    uint64_t FillByChunks(uint8_t value, uint64_t count);
    // RangeTag with the marker given ("\\#\" or, for joined streams, "\\#\\#\").
    static XString FormatRangeTag(const char16_t* marker, uint32_t flags, uint64_t start,
                                  uint64_t trim);

    XString name;
    uint64_t startOffset = 0;
    uint64_t endTrim = 0;
    uint64_t position = 0;
    uint64_t totalSize = 0;
};
