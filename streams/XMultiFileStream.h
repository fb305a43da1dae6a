// XMultiFileStream: an ordered list of member streams presented as one continuous stream;
// MultiFileStream<T> opens its members as T.
//
// Ownership and lifetime: the stream owns its members (deleting it deletes them and so closes
// their files). Members are added at the end by the constructor, AddFile and AppendMember, and
// never removed; a member that is not open when offered is deleted at once and left out, with
// its error in lastError. Current() is the member that holds the position; it stays owned by the
// stream and valid until the stream is deleted.
//
// Reading and writing: a transfer that fits in the current member goes to it directly (with the
// caller's request, so it may stay pending); one that crosses a member's end is done
// synchronously piece by piece, and the request is marked as finished by the stream
// (InternalHigh 0xFFFFFFFF). With a split size, writes beyond the last member start numbered
// part files: name01, name02, ...
//
// Threading: one thread at a time; at most one transfer with a request is outstanding, and it
// belongs to Current(), which changes only when the transfer is completed.
#pragma once

#include "foundation/ObjectArray.h"
#include "streams/OpenByName.h"
#include "streams/XFileStream.h"

#include <type_traits>

class XMultiFileStream : public XFileStream {
  public:
    static constexpr uint64_t kFillChunkDefault = 0x3FFFF800;  // 1 GiB - 2048

    // Takes ownership of first (which may be null or a stream whose open failed).
    XMultiFileStream(XFileStream* first, uint32_t flags);
    ~XMultiFileStream() override;

    // Opens name as the new last member; its handle, or 0 when it did not open.
    StreamHandle AddFile(const XString& fileName, uint32_t mode, uint32_t flags);
    // Takes ownership of member and inserts it at index when it is open; its handle, or 0.
    StreamHandle AppendMember(uint32_t index, XFileStream* member);

    uint32_t MemberCount() const { return members.Count(); }
    // The member holding the position; null without members.
    XFileStream* Current() const { return current; }

    uint64_t Seek(uint64_t pos) override;
    uint64_t Pos() override;
    void SetSize(uint64_t size) override;
    uint64_t Size() override;
    uint32_t Read(void* buffer, uint32_t count, IORequest* req) override;
    uint32_t Write(const void* data, uint32_t count, IORequest* req) override;
    uint64_t WriteOrFill(const void* data, uint64_t count, bool fill, IORequest* req) override;
    uint64_t Fill(uint8_t value, uint64_t count, IORequest* req) override;
    bool Flush() override;
    StreamHandle IsOpen() override;
    StreamHandle Handle() override;
    const XString& Name() override;
    const XString& MemberName(uint32_t index) override;
    XString Describe(uint32_t flags) override;
    XString RangeTag(uint32_t flags, uint64_t start, uint64_t trim) override;
    XString AuxText() override;
    bool SetAttributes(uint32_t attributes) override;
    const XString& FinalPath(int32_t index) override;
    XFileStream* Member(uint32_t index) override;
    XFileStream* FindByName(const XString& n) override;
    XFileStream* LastMember() override;
    uint64_t SetSplitSize(uint64_t size) override;
    uint64_t MemberOffset(uint32_t index) override;
    uint64_t OffsetOf(XFileStream* member) override;
    uint32_t Capabilities() override;
    uint64_t KindTag() override;
    bool HasMarkA() override;
    bool HasMarkB() override;
    IORequest* InitRequestWithEvent(IORequest* req) override;
    void InitRequest(IORequest* req) override;
    bool CompleteRequest(IORequest* req) override;
    bool WaitRequest(IORequest* req, uint32_t* transferred) override;
    // Every member's size is known. One that is not (a pipe) is read to its end when it is the
    // last member; the joined size then grows with what was read.
    bool SizeKnown() override;
    void CancelIo() override;
    // Takes the members' sizes anew, for files that grew while they were read.
    void Remeasure();

    virtual XFileStream* FindByHandle(StreamHandle h);
    // Creates one member stream (never null; its open may have failed) from the first
    // "|"-separated part of name, reading the name's prefixes.
    virtual XFileStream* OpenMember(const XString& memberName, uint32_t mode, uint32_t flags);

    // The first part of a "|"-separated list of names.
    static XString FirstName(const XString& names);

  protected:
    uint64_t SeekAbsolute(uint64_t target);
    // Opens and appends the part file partName; its handle, or 0.
    StreamHandle OpenPartFile(const XString& partName, uint32_t flags);
    // Marks a transfer that the stream finished itself.
    static void MarkFinished(IORequest* req);

    ObjectSingleArrayMngr<XFileStream> members;
    XFileStream* current = nullptr;
    uint32_t currentIndex = 0;
    uint64_t currentStart = 0;
    uint64_t kindSum = 0;
    uint64_t splitSize = 0;
    int64_t pendingRemaining = -1;
};

// Members opened as T. For T = WinAPIFileStream member names keep their prefixes' meaning
// (view window, prompt), so input names typed by users work in joined streams too.
template <class T>
class MultiFileStream : public XMultiFileStream {
  public:
    MultiFileStream(const XString& streamName, uint32_t mode, uint32_t flags)
        : XMultiFileStream(Open(streamName, mode, flags), flags) {}

    XFileStream* OpenMember(const XString& memberName, uint32_t mode, uint32_t flags) override {
        return Open(memberName, mode, flags);
    }

  private:
    static XFileStream* Open(const XString& memberName, uint32_t mode, uint32_t flags) {
        if constexpr (std::is_same_v<T, WinAPIFileStream>)
            return OpenFileStream(FirstName(memberName), mode, flags).release();
        else
            return new T(FirstName(memberName), mode, flags);
    }
};
