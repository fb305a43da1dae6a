/*
 * A base stream that keeps its position and size in memory. position and totalSize are absolute,
 * and startOffset and endTrim cut the visible window out of them, so Pos, Size, Seek and SetSize
 * all convert between visible and absolute values. Fill and WriteOrFill go through the subclass's
 * Write. Describe prints the window back as the same "\\#\(start,trim)" prefix that the name
 * parser reads. Most other members answer for a single plain stream: one member, offset 0, and no
 * request work.
 */
#include "streams/XFileStream.h"

#include "streams/NamePrefixes.h"
#include "streams/PathAttributes.h"

#include <algorithm>
#include <vector>

XFileStream::XFileStream(const XString& streamName) : name(streamName) {}

XFileStream::~XFileStream() = default;

uint64_t XFileStream::Seek(uint64_t pos) {
    if (pos > Size()) return Pos();  // startOffset + pos beyond the visible end, without overflow
    position = startOffset + pos;
    return pos;
}

uint64_t XFileStream::Pos() {
    return position - startOffset;
}

void XFileStream::SetSize(uint64_t size) {
    // The window parts are added so that the trimmed tail keeps its length.
    totalSize = size + startOffset + endTrim;
}

uint64_t XFileStream::Size() {
    return totalSize - startOffset - endTrim;
}

uint64_t XFileStream::WriteOrFill(const void* data, uint64_t count, bool fill, IORequest* req) {
    if (fill) {
        // With fill set, data points at the single byte to repeat, not at count bytes.
        uint8_t value = *static_cast<const uint8_t*>(data);
        // A partial fill counts as failure.
        return Fill(value, count, req) == count ? count : kFailed64;
    }
    uint32_t written = Write(data, static_cast<uint32_t>(count), req);
    return written == kFailed32 ? kFailed64 : written;
}

uint64_t XFileStream::Fill(uint8_t value, uint64_t count, IORequest*) {
    return FillByChunks(value, count);
}

uint64_t XFileStream::FillByChunks(uint8_t value, uint64_t count) {
    // The buffer is at most one chunk, so a fill of a few bytes does not allocate a full chunk.
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kFillChunk)), value);
    uint64_t total = 0;
    // A short write still adds its bytes to total; a failed write adds nothing.
    auto writeChunk = [&](uint32_t bytes) {
        uint32_t written = Write(chunk.data(), bytes, nullptr);
        if (written != kFailed32) total += written;
        return written == bytes;
    };
    // Example: 2 * kFillChunk + 10 bytes make two full writes and then one of 10. The first full
    // write that comes up short ends the fill.
    for (uint64_t full = count / kFillChunk; full > 0; --full) {
        if (!writeChunk(kFillChunk)) return total;
    }
    if (count % kFillChunk != 0) writeChunk(static_cast<uint32_t>(count % kFillChunk));
    return total;
}

bool XFileStream::Flush() {
    return true;
}

StreamHandle XFileStream::Handle() {
    return this;
}

const XString& XFileStream::Name() {
    return name;
}

const XString& XFileStream::MemberName(uint32_t) {
    return Name();
}

XString XFileStream::Describe(uint32_t flags) {
    XString body;
    // The file-name and folder forms apply only when KindTag is 0; otherwise the whole name is
    // shown.
    if ((flags & kDescribeFileName) != 0 && KindTag() == 0) {
        body = Name().FileName();
    } else if ((flags & kDescribeFolder) != 0 && KindTag() == 0) {
        body = Name();
        body.RemoveFileName();
    } else {
        body = Name();
    }
    if ((flags & kTagAny) != 0 && (flags & kDescribeNoTag) == 0)
        return RangeTag(flags, startOffset, endTrim) + body;
    return body;
}

XString XFileStream::FormatRangeTag(const char16_t* marker, uint32_t flags, uint64_t start,
                                    uint64_t trim) {
    // Without kTagAlways, an empty window produces no tag at all.
    if ((flags & kTagAlways) == 0 && start == 0 && trim == 0) return XString();
    // Precision 0 writes a zero as nothing: a window with only a start reads "\\#\(2048,)".
    return XString(marker) + XString::Formatted(u"(%.0llu,%.0llu)", start, trim);
}

XString XFileStream::RangeTag(uint32_t flags, uint64_t start, uint64_t trim) {
    return FormatRangeTag(u"\\\\#\\", flags, start, trim);
}

XString XFileStream::AuxText() {
    return XString();
}
uint64_t XFileStream::AuxValue() {
    return 0;
}
uint64_t XFileStream::AuxValue2() {
    return 0;
}
XString XFileStream::AuxText2() {
    return XString();
}

bool XFileStream::SetAttributes(uint32_t attributes) {
    // The attributes go to the file named by Name(), not through any open handle.
    return SetPathAttributes(Name(), static_cast<uint16_t>(attributes));
}

const XString& XFileStream::FinalPath(int32_t) {
    return name;
}

bool XFileStream::IsValid() {
    return Handle() != nullptr;
}

XFileStream* XFileStream::Member(uint32_t index) {
    return index == 0 ? this : nullptr;
}

XFileStream* XFileStream::FindByName(const XString& n) {
    return NamesEqualIgnoringCase(name, n) ? this : nullptr;
}

XFileStream* XFileStream::LastMember() {
    return this;
}

uint64_t XFileStream::SetSplitSize(uint64_t) {
    return 0;
}

uint64_t XFileStream::MemberOffset(uint32_t) {
    return 0;
}

uint64_t XFileStream::OffsetOf(XFileStream*) {
    return 0;
}

uint64_t XFileStream::Start() {
    return startOffset;
}

void XFileStream::SetStart(uint64_t start) {
    // The start is clamped against the current visible size. Example: a stream with visible size
    // 1000 asked for start 2048 gets start 1000 and then shows 0 bytes. Seek(0) then puts the
    // position at the new start.
    startOffset = std::min(start, Size());
    Seek(0);
}

uint64_t XFileStream::Trim() {
    return endTrim;
}

void XFileStream::SetTrim(uint64_t trim) {
    // The trim is clamped against the size with the start already taken off, so SetStart must come
    // first.
    endTrim = std::min(trim, Size());
}

uint32_t XFileStream::Capabilities() {
    return 0x300;
}

uint64_t XFileStream::KindTag() {
    return 0;
}

bool XFileStream::HasMarkA() {
    return false;
}

bool XFileStream::HasMarkB() {
    return false;
}

IORequest* XFileStream::InitRequestWithEvent(IORequest* req) {
    return req;
}

void XFileStream::InitRequest(IORequest*) {}

bool XFileStream::CompleteRequest(IORequest*) {
    return true;
}

bool XFileStream::WaitRequest(IORequest*, uint32_t*) {
    return true;
}
