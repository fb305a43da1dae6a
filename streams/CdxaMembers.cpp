#include "streams/CdxaMembers.h"

#include "streams/XMultiFileStream.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsCdxa(XFileStream& member) {
    uint8_t head[CdxaUnwrapper::probeSize];
    member.Seek(0);
    const uint32_t got = member.Read(head, sizeof head, nullptr);
    member.Seek(0);
    return got != XFileStream::kFailed32 && CdxaUnwrapper::Recognise(head, got);
}

}  // namespace

CdxaMembers::CdxaMembers(XMultiFileStream& input) {
    uint64_t start = 0;
    for (uint32_t i = 0; i < input.MemberCount(); ++i) {
        XFileStream& file = *input.Member(i);
        Member member;
        member.start = start;
        member.size = file.Size();
        // A pipe cannot be read ahead without losing what was read: it is taken as it comes.
        if (file.SizeKnown() && IsCdxa(file)) {
            member.sectors = std::make_unique<CdxaUnwrapper>();
            any = true;
        }
        start += member.size;
        members.push_back(std::move(member));
    }
    input.Seek(0);
}

size_t CdxaMembers::Unwrap(uint64_t offset, const uint8_t* data, size_t size, uint8_t* out) {
    size_t n = 0;
    size_t done = 0;
    for (Member& m : members) {
        if (done == size) break;
        const uint64_t at = offset + done;
        const uint64_t end = m.start + m.size;
        // Bytes beyond the last member (a file that grew) count as the last member's.
        const bool last = &m == &members.back();
        if (at >= end && !last) continue;
        const size_t part =
            last ? size - done : static_cast<size_t>(std::min<uint64_t>(size - done, end - at));
        if (m.sectors) {
            n += m.sectors->Feed(at - m.start, data + done, part, out + n);
        } else {
            std::memcpy(out + n, data + done, part);
            n += part;
        }
        done += part;
    }
    // Bytes of no member at all (no members) pass as they are.
    std::memcpy(out + n, data + done, size - done);
    return n + size - done;
}
