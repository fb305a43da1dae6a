/*
 * Presents an ordered list of owned member streams as one stream by tracking the member that holds
 * the position (current), its index and its absolute start (currentStart), with totalSize as the
 * sum of member sizes. SeekAbsolute alone maps an absolute position to a member, and Read,
 * WriteOrFill, SetSize and CompleteRequest call it to move on to the next member. A transfer that
 * fits in the current member goes to it with the caller's request. One that crosses a member's end
 * is split here synchronously, and its request is marked finished so CompleteRequest leaves it
 * alone. Writes past the last member's split size open numbered part files, appended as new
 * members.
 */
#include "streams/XMultiFileStream.h"

#include "foundation/XStringList.h"
#include "platform/win32/Win32Types.h"
#include "streams/IORequest.h"
#include "streams/NamePrefixes.h"
#include "streams/PathAttributes.h"

#include <algorithm>

namespace {

constexpr uint64_t kSparseGap = 0x40000000;  // gaps of 1 GiB or more are written when seeking
// Stored in a request's InternalHigh, where Win32 keeps the bytes transferred, to tell
// CompleteRequest that the stream already finished the transfer itself.
constexpr uint32_t kFinishedByStream = 0xFFFFFFFF;

}  // namespace

// Ends with zero or one member. When first is not open or cannot be stored, it is deleted and
// current stays null, so IsOpen reports 0; the name was copied from first before that.
XMultiFileStream::XMultiFileStream(XFileStream* first, uint32_t flags)
    : XFileStream(first != nullptr ? first->Name() : XString()), current(first) {
    if ((flags & win32::FILE_FLAG_OVERLAPPED) != 0) isOverlapped = true;
    if (first == nullptr) return;
    if (first->IsOpen() != nullptr &&
        members.Add(first) != ObjectSingleArrayMngr<XFileStream>::npos) {
        totalSize = first->Size();
        kindSum = first->KindTag();
        // Rewinds the member so its own pointer matches the joined position 0.
        first->Seek(0);
        return;
    }
    // An open stream that could not be stored means the array ran out of memory; otherwise the
    // member's own open error is kept.
    lastError = first->IsOpen() != nullptr ? win32::ERROR_NOT_ENOUGH_MEMORY : first->lastError;
    delete first;
    current = nullptr;
}

XMultiFileStream::~XMultiFileStream() = default;

// For "a|b" gives "a"; a name without "|" comes back whole.
XString XMultiFileStream::FirstName(const XString& names) {
    return XStringList::Multi(names, u'|') ? XStringList::AtIndex(names, 0, u'|') : names;
}

XFileStream* XMultiFileStream::OpenMember(const XString& memberName, uint32_t mode,
                                          uint32_t flags) {
    return OpenFileStream(FirstName(memberName), mode, flags).release();
}

StreamHandle XMultiFileStream::AddFile(const XString& fileName, uint32_t mode, uint32_t flags) {
    return AppendMember(members.Count(), OpenMember(fileName, mode, flags));
}

// Rejects a null or unopened member, and deletes one it cannot insert; Insert reports failure as
// nonzero, and an index past the end counts as an invalid parameter.
StreamHandle XMultiFileStream::AppendMember(uint32_t index, XFileStream* member) {
    if (member == nullptr) return nullptr;
    if (member->IsOpen() == nullptr) {
        lastError = member->lastError;
        delete member;
        return nullptr;
    }
    if (members.Insert(member, index) != 0) {
        lastError = index > members.Count() ? win32::ERROR_INVALID_PARAMETER
                                            : win32::ERROR_NOT_ENOUGH_MEMORY;
        delete member;
        return nullptr;
    }
    uint64_t size = member->Size();
    totalSize += size;
    kindSum += member->KindTag();
    member->Seek(0);
    // The first member to arrive becomes current and gives the joined stream its name.
    if (current == nullptr && members.Count() == 1) {
        current = member;
        currentIndex = 0;
        currentStart = 0;
        name = member->Name();
    } else if (current != nullptr && index <= currentIndex) {
        // Inserted in front of the current member: keep its index and start true.
        ++currentIndex;
        // Example: current is member 1, starting at 100, with position 150; inserting a 40-byte
        // member at index 0 makes it member 2 starting at 140, with position 190, so the same byte
        // is still addressed.
        currentStart += size;
        position += size;
    }
    return member->Handle();
}

// Takes an absolute position, startOffset included. A target at least kSparseGap past the end, or
// past a nonzero split size, is first reached by writing zeros from the current end, so the bytes
// and any part files exist. The inner call targets totalSize exactly and so does not fill again.
// Example: totalSize 100, splitSize 50 and target 120 seek to 100 and fill 20 zero bytes.
uint64_t XMultiFileStream::SeekAbsolute(uint64_t target) {
    if (target > totalSize &&
        (target - totalSize >= kSparseGap || (splitSize != 0 && target > splitSize))) {
        uint64_t gap = target - totalSize;
        if (SeekAbsolute(totalSize) == totalSize) Fill(0, gap, nullptr);
    }
    uint32_t count = members.Count();
    if (count == 0) {
        position = 0;
        return position;
    }
    // A single member needs no search; its own Seek decides how far past its end it goes.
    if (count == 1) {
        position = members.Get(0)->Seek(target);
        return position;
    }
    uint32_t i = 0;
    uint64_t start = 0;
    // The search starts at the current member when the target is not before it, else at member 0.
    if (current != nullptr && target >= currentStart) {
        i = currentIndex;
        start = currentStart;
    }
    // Adds member sizes until the target falls inside one. A target on a boundary goes to the
    // following member, empty members are passed over, and the last member takes any target beyond
    // the end. Example: sizes 100, 50, 80 and target 170 end at member 2, start 150, member offset
    // 20.
    for (;; ++i) {
        uint64_t size = members.Get(i)->Size();
        if (target < start + size || i + 1 == count) break;
        start += size;
    }
    current = members.Get(i);
    currentIndex = i;
    currentStart = start;
    position = start + current->Seek(target - start);
    return position;
}

uint64_t XMultiFileStream::Seek(uint64_t pos) {
    return SeekAbsolute(pos + startOffset) - startOffset;
}

uint64_t XMultiFileStream::Pos() {
    return position - startOffset;
}

uint64_t XMultiFileStream::Size() {
    return totalSize - startOffset - endTrim;
}

// Only shrinks. It seeks to the new end, sets every later member to size 0 (they stay in the list
// and Read passes over them), cuts the current member at its pointer and sums the sizes again.
// Example: sizes 100, 50, 80 and SetSize(120) leave 100, 20, 0 with position 120.
void XMultiFileStream::SetSize(uint64_t size) {
    if (current == nullptr || size >= Size()) return;  // only shrinks
    Seek(size);
    for (uint32_t i = currentIndex + 1; i < members.Count(); ++i)
        members.Get(i)->SetSize(0);
    current->SetSize(current->Pos());
    // The members now hold less: the joined size follows them.
    totalSize = 0;
    for (uint32_t i = 0; i < members.Count(); ++i)
        totalSize += members.Get(i)->Size();
    position = currentStart + current->Pos();
}

void XMultiFileStream::MarkFinished(IORequest* req) {
    if (req != nullptr) req->overlapped.InternalHigh = kFinishedByStream;
}

uint32_t XMultiFileStream::Read(void* buffer, uint32_t count, IORequest* req) {
    if (current == nullptr) return kFailed32;
    uint64_t memberEnd = currentStart + current->Size();
    // An empty member or one read to its end is passed over before reading on.
    if (memberEnd <= position && count > 0 && currentIndex + 1 < members.Count()) {
        // A boundary maps to the next member, so this makes the following non-empty member
        // current; a zero-byte read leaves the member as it is.
        SeekAbsolute(position);
        memberEnd = currentStart + current->Size();
    }
    uint64_t remaining = memberEnd > position ? memberEnd - position : 0;
    // A last member whose size is not known is read without the remaining bound.
    const bool openEnded = currentIndex + 1 == members.Count() && !current->SizeKnown();
    if (openEnded) {
        // Read to its end: the joined size follows the position (CompleteRequest, or here).
        uint32_t result = current->Read(buffer, count, req);
        lastError = current->lastError;
        if (req != nullptr) {
            // -1 tells CompleteRequest to grow totalSize rather than test for the member's end; a
            // pending read returns at once and leaves position to CompleteRequest.
            pendingRemaining = -1;
            if (result == kFailed32 && lastError == win32::ERROR_IO_PENDING &&
                current->isOverlapped)
                return kFailed32;
        }
        position = currentStart + current->Pos();
        totalSize = std::max(totalSize, position);
        return result;
    }
    if (remaining >= count) {
        uint32_t result = current->Read(buffer, count, req);
        lastError = current->lastError;
        if (req != nullptr) {
            // CompleteRequest compares the bytes transferred with this value to know whether the
            // read reached the member's end.
            pendingRemaining = static_cast<int64_t>(remaining);
            if (result == kFailed32 && lastError == win32::ERROR_IO_PENDING &&
                current->isOverlapped)
                return kFailed32;
        }
        position = currentStart + current->Pos();
        // With a request, CompleteRequest moves on once the pointer is behind the data.
        if (req == nullptr && remaining == count) SeekAbsolute(memberEnd);
        return result;
    }
    // The read crosses the member's end: done here, piece by piece, without the request.
    auto got = current->Read(buffer, static_cast<uint32_t>(remaining), nullptr);
    position = currentStart + current->Pos();
    uint32_t result = got;
    // Stops when there is no later member or the member gave fewer bytes than it holds. A failed
    // read keeps kFailed32 as the result, since remaining is below count and so cannot equal it.
    if (currentIndex + 1 >= members.Count() || got != remaining) {
        lastError = current->lastError;
    } else if (got != 0 && got != kFailed32) {
        // Moves onto the next member and reads the rest through Read again, which may cross
        // further members. If the seek misses the boundary or the rest fails, only the bytes
        // already read count. Example: sizes 100, 50, position 90 and count 30 read 10 here and 20
        // from member 1.
        SeekAbsolute(memberEnd);
        if (position == memberEnd) {
            uint32_t rest = Read(static_cast<uint8_t*>(buffer) + got, count - got, nullptr);
            if (rest != kFailed32) result += rest;
        }
    }
    // Even a read done synchronously is marked, so a later CompleteRequest does not move the
    // position again.
    MarkFinished(req);
    return result;
}

// Lets the member finish, then takes the position from its pointer. When the bytes transferred
// equal pendingRemaining, the member is used up and the next becomes current: with remaining 4096,
// a 4096-byte read moves on, while 4000 bytes stay in this member.
bool XMultiFileStream::CompleteRequest(IORequest* req) {
    if (current == nullptr || req->overlapped.InternalHigh == kFinishedByStream) return true;
    current->CompleteRequest(req);
    position = currentStart + current->Pos();
    if (pendingRemaining == -1) {
        totalSize = std::max(totalSize, position);
    } else if (static_cast<uint64_t>(pendingRemaining) == req->overlapped.InternalHigh) {
        SeekAbsolute(currentStart + current->Size());  // the read took the rest of the member
    }
    return true;
}

uint32_t XMultiFileStream::Write(const void* data, uint32_t count, IORequest* req) {
    // kFailed64 narrowed to 32 bits is kFailed32, so a failure keeps its meaning.
    return static_cast<uint32_t>(WriteOrFill(data, count, false, req));
}

uint64_t XMultiFileStream::WriteOrFill(const void* data, uint64_t count, bool fill,
                                       IORequest* req) {
    if (current == nullptr) return kFailed64;
    bool isLast = currentIndex + 1 >= members.Count();
    // Only a last member of kind 0 without a split size may grow without bound.
    bool unlimited = isLast && current->KindTag() == 0 && splitSize == 0;
    uint64_t room = 0;
    if (!unlimited) {
        uint64_t at = current->Pos();
        // A growable last member may reach the split size, any other member only its current size.
        // Example: splitSize 1000 and pointer 900 leave room 100, so a 250-byte write puts 100
        // here and 150 into a new part.
        if (isLast && current->KindTag() == 0 && at <= splitSize) {
            room = splitSize - at;
        } else {
            uint64_t size = current->Size();
            room = size > at ? size - at : 0;
        }
    }
    if (unlimited || count <= room) {
        uint64_t result = current->WriteOrFill(data, count, fill, req);
        lastError = current->lastError;
        if (req != nullptr) {
            pendingRemaining = -1;
            if (result == kFailed64 && lastError == win32::ERROR_IO_PENDING &&
                current->isOverlapped)
                return kFailed64;
        }
        position = currentStart + current->Pos();
        totalSize = std::max(totalSize, position);
        return result;
    }
    // The write crosses the member's end (or the split size): done here, piece by piece.
    MarkFinished(req);
    uint64_t written = current->WriteOrFill(data, room, fill, nullptr);
    position = currentStart + current->Pos();
    totalSize = std::max(totalSize, position);
    if (written != room) {
        // What the member did not take must not be skipped over: stop with what was written.
        lastError = current->lastError;
        return written;
    }
    // The last member is full, so a part named after the joined stream gets the next two-digit
    // number: "out.bin" with currentIndex 0 opens "out.bin01".
    if (isLast) {
        XString base = name;
        // A device path cannot be numbered; with two or more members, the last member's name is
        // used instead.
        if (IsDevicePath(base) && members.Count() >= 2) base = LastMember()->Name();
        if (IsDevicePath(base)) return written;  // a device has no name to number parts after
        XString partName = base + XString::Formatted(u"%02d", currentIndex + 1);
        if (OpenPartFile(partName, isOverlapped ? win32::FILE_FLAG_OVERLAPPED : 0) == nullptr)
            return kFailed64;
    }
    // Seeking to the current member's end moves to the next member, either the part just opened or
    // an existing later member.
    uint64_t memberEnd = currentStart + current->Size();
    if (SeekAbsolute(memberEnd) != memberEnd) return kFailed64;
    // When filling, data points at the one fill byte, so the same pointer serves the rest.
    const void* rest = fill ? data : static_cast<const uint8_t*>(data) + written;
    uint64_t more = WriteOrFill(rest, count - written, fill, nullptr);
    return more == kFailed64 ? written : written + more;
}

// Tries to open partName for writing, first as an existing file shared for reading, then by
// creating it. A read-only probe then tells a missing or unreachable file from one that exists but
// refuses writing. For the missing one, AppendMember deletes the failed stream and keeps its
// error.
StreamHandle XMultiFileStream::OpenPartFile(const XString& partName, uint32_t flags) {
    auto tryMode = [&](uint32_t mode) -> XFileStream* {
        XFileStream* member = OpenMember(partName, mode, flags);
        if (member->IsOpen() != nullptr) return member;
        lastError = member->lastError;
        delete member;
        return nullptr;
    };
    for (uint32_t mode : {OpenMode::kReadWriteShareRead, OpenMode::kReadWriteCreate}) {
        if (XFileStream* member = tryMode(mode)) return AppendMember(members.Count(), member);
    }
    XFileStream* readOnly = OpenMember(partName, OpenMode::kReadShared, flags);
    if (readOnly->IsOpen() == nullptr) return AppendMember(members.Count(), readOnly);
    delete readOnly;
    // The file is there but refuses writing: a read-only file is made writable once.
    uint32_t attributes = GetPathAttributes(partName);
    if (attributes != win32::INVALID_FILE_ATTRIBUTES &&
        (attributes & win32::FILE_ATTRIBUTE_READONLY) != 0) {
        // When clearing the read-only bit leaves no attributes, FILE_ATTRIBUTE_NORMAL is passed,
        // the Win32 value for no other attributes.
        uint32_t writable = attributes & ~win32::FILE_ATTRIBUTE_READONLY;
        if (SetPathAttributes(
                partName,
                static_cast<uint16_t>(writable != 0 ? writable : win32::FILE_ATTRIBUTE_NORMAL)))
            return AppendMember(members.Count(),
                                OpenMember(partName, OpenMode::kReadWriteShareRead, flags));
    }
    return AppendMember(members.Count(), OpenMember(partName, OpenMode::kReadWriteCreate, flags));
}

// Nonzero bytes go through the base chunked fill. Zeros go through WriteOrFill in fill mode, in
// chunks of the split size or kFillChunkDefault, so crossing members opens parts. It stops at the
// first short chunk; failed chunks add nothing. Example: count 2500 with splitSize 1000 writes
// 1000, 1000, 500. The request is not used.
uint64_t XMultiFileStream::Fill(uint8_t value, uint64_t count, IORequest*) {
    if (value != 0) return FillByChunks(value, count);
    uint64_t chunk = splitSize != 0 ? splitSize : kFillChunkDefault;
    uint64_t total = 0;
    auto fillChunk = [&](uint64_t bytes) {
        uint64_t written = WriteOrFill(&value, bytes, true, nullptr);
        if (written != kFailed64) total += written;
        return written == bytes;
    };
    for (uint64_t full = count / chunk; full > 0; --full) {
        if (!fillChunk(chunk)) return total;
    }
    if (count % chunk != 0) fillChunk(count % chunk);
    return total;
}

// The members' results are not checked; true is always returned.
bool XMultiFileStream::Flush() {
    for (uint32_t i = 0; i < members.Count(); ++i)
        members.Get(i)->Flush();
    return true;
}

StreamHandle XMultiFileStream::IsOpen() {
    return members.Count() > 0 ? members.Get(0)->IsOpen() : nullptr;
}

StreamHandle XMultiFileStream::Handle() {
    return members.Count() > 0 ? members.Get(0)->Handle() : nullptr;
}

const XString& XMultiFileStream::Name() {
    return name;
}

const XString& XMultiFileStream::MemberName(uint32_t index) {
    return index < members.Count() ? members.Get(index)->Name() : name;
}

// Without kDescribeAllMembers, only the first member is described. Members get kDescribeMember and
// lose kDescribeNoTag. Parts are joined with "|", or with "||" when this stream is itself
// described as a member. The range tag uses startOffset and endTrim.
XString XMultiFileStream::Describe(uint32_t flags) {
    uint32_t count = members.Count();
    uint32_t shown = (flags & kDescribeAllMembers) != 0 ? count : std::min(count, 1u);
    uint32_t memberFlags = (flags & ~kDescribeNoTag) | kDescribeMember;
    XString text;
    for (uint32_t i = 0; i < shown; ++i) {
        if (i > 0) text += (flags & kDescribeMember) != 0 ? u"||" : u"|";
        text += members.Get(i)->Describe(memberFlags);
    }
    if ((flags & kTagAny) != 0 && (flags & kDescribeNoTag) == 0)
        return RangeTag(flags, startOffset, endTrim) + text;
    return text;
}

XString XMultiFileStream::RangeTag(uint32_t flags, uint64_t start, uint64_t trim) {
    return FormatRangeTag(u"\\\\#\\\\#\\", flags, start, trim);
}

XString XMultiFileStream::AuxText() {
    return members.Count() > 0 ? members.Get(0)->AuxText() : XString();
}

// Every member is tried even after one fails; the result is true only if all succeed.
bool XMultiFileStream::SetAttributes(uint32_t attributes) {
    bool all = true;
    for (uint32_t i = 0; i < members.Count(); ++i)
        all = members.Get(i)->SetAttributes(attributes) && all;
    return all;
}

// -1 runs this for each member. Index 0 also takes the first member's resulting name as the joined
// name; indexes out of range just return the name.
const XString& XMultiFileStream::FinalPath(int32_t index) {
    uint32_t count = members.Count();
    if (index == -1) {
        for (uint32_t i = 0; i < count; ++i)
            FinalPath(static_cast<int32_t>(i));
        return name;
    }
    if (index == 0 && count > 0) {
        members.Get(0)->FinalPath(0);
        name = members.Get(0)->Name();
        return name;
    }
    if (index > 0 && static_cast<uint32_t>(index) < count)
        return members.Get(index)->FinalPath(index);
    return name;
}

XFileStream* XMultiFileStream::Member(uint32_t index) {
    return members.At(index);
}

XFileStream* XMultiFileStream::FindByName(const XString& n) {
    for (uint32_t i = 0; i < members.Count(); ++i) {
        if (NamesEqualIgnoringCase(members.Get(i)->Name(), n)) return members.Get(i);
    }
    return nullptr;
}

XFileStream* XMultiFileStream::FindByHandle(StreamHandle h) {
    for (uint32_t i = 0; i < members.Count(); ++i) {
        if (members.Get(i)->Handle() == h) return members.Get(i);
    }
    return nullptr;
}

XFileStream* XMultiFileStream::LastMember() {
    return members.Count() > 0 ? members.Get(members.Count() - 1) : nullptr;
}

// Applies to later seeks and writes; 0 turns splitting off.
uint64_t XMultiFileStream::SetSplitSize(uint64_t size) {
    splitSize = size;
    return size;
}

// Sum of the sizes before index; index 0 and indexes out of range give 0. Example: sizes 100, 50,
// 80 and index 2 give 150.
uint64_t XMultiFileStream::MemberOffset(uint32_t index) {
    uint64_t offset = 0;
    if (index == 0 || index >= members.Count()) return 0;
    for (uint32_t i = 0; i < index; ++i)
        offset += members.Get(i)->Size();
    return offset;
}

// Matched by pointer; kFailed64 when member is not in the list.
uint64_t XMultiFileStream::OffsetOf(XFileStream* member) {
    uint64_t offset = 0;
    for (uint32_t i = 0; i < members.Count(); ++i) {
        if (members.Get(i) == member) return offset;
        offset += members.Get(i)->Size();
    }
    return kFailed64;
}

// ORs every member's bits into a fixed bit of its own.
uint32_t XMultiFileStream::Capabilities() {
    uint32_t bits = 0x1000;
    for (uint32_t i = 0; i < members.Count(); ++i)
        bits |= members.Get(i)->Capabilities();
    return bits;
}

// Summed as members were added and not recomputed; WriteOrFill looks at the current member's own
// tag instead.
uint64_t XMultiFileStream::KindTag() {
    return kindSum;
}

// True when any member has the mark; HasMarkB works the same way.
bool XMultiFileStream::HasMarkA() {
    for (uint32_t i = 0; i < members.Count(); ++i) {
        if (members.Get(i)->HasMarkA()) return true;
    }
    return false;
}

bool XMultiFileStream::HasMarkB() {
    for (uint32_t i = 0; i < members.Count(); ++i) {
        if (members.Get(i)->HasMarkB()) return true;
    }
    return false;
}

// Requests are prepared by the member that holds the position, the one a fitting Read or Write
// hands them to; without one, req comes back unchanged.
IORequest* XMultiFileStream::InitRequestWithEvent(IORequest* req) {
    return current != nullptr ? current->InitRequestWithEvent(req) : req;
}

void XMultiFileStream::InitRequest(IORequest* req) {
    if (current != nullptr) current->InitRequest(req);
}

bool XMultiFileStream::SizeKnown() {
    for (uint32_t i = 0; i < members.Count(); ++i)
        if (!members.Get(i)->SizeKnown()) return false;
    return true;
}

void XMultiFileStream::CancelIo() {
    if (current != nullptr) current->CancelIo();
}

// Never drops totalSize below position, so bytes already read from an open-ended member keep
// counting.
void XMultiFileStream::Remeasure() {
    uint64_t total = 0;
    for (uint32_t i = 0; i < members.Count(); ++i)
        total += members.Get(i)->Size();
    totalSize = std::max(total, position);
}

// Only the current member is waited on; position and totalSize are left to CompleteRequest.
bool XMultiFileStream::WaitRequest(IORequest* req, uint32_t* transferred) {
    if (current == nullptr) return false;
    if (current->WaitRequest(req, transferred)) return true;
    lastError = current->lastError;
    return false;
}
