#include "analyzer/PsScanner.h"

#include <algorithm>
#include <cstring>

#include "analyzer/StreamIds.h"

bool ScanWindow::Grow(size_t end) {
    const size_t need = end - size;
    if (growFrom == nullptr || need > growLeft) return false;
    std::memcpy(growInto + size, growFrom, need);
    growFrom += need;
    growLeft -= need;
    size = end;
    return true;
}

namespace {

namespace id = ps::streamId;

// How far ahead of the scan the stream is asked into the cache. Packets are
// read header first and then copied whole, a dependent chain that the
// hardware prefetcher loses at every page boundary; asking for the bytes a
// few packets early keeps the copies fed from cache. A hint only: nothing is
// read outside the window and no result depends on it.
constexpr size_t prefetchDistance = 8192;
constexpr size_t cacheLine = 64;

void PrefetchAhead(const ScanWindow& w, size_t& ahead, size_t from) {
    const size_t end = std::min(from + prefetchDistance, w.size);
    if (ahead < from) ahead = from;
#if defined(__GNUC__) || defined(__clang__)
    for (; ahead < end; ahead += cacheLine)
        __builtin_prefetch(w.data + ahead);
#else
    ahead = end;
#endif
}

}  // namespace

size_t FindStartCode(const uint8_t* data, size_t from, size_t end) {
    // Look for the 01 with memchr and check the two bytes before it.
    size_t i = from + 2;
    while (i < end) {
        const auto* hit = static_cast<const uint8_t*>(std::memchr(data + i, 0x01, end - i));
        if (hit == nullptr) break;
        const auto r = static_cast<size_t>(hit - data);
        if (data[r - 1] == 0 && data[r - 2] == 0) return r - 2;
        i = r + 2;  // a 01 right behind this one has no 00 before it
    }
    return end;
}

PesTimestamps ReadPesTimestamps(const uint8_t* packet, size_t size, PackSyntax syntax) {
    PesTimestamps ts;
    if (syntax == PackSyntax::Mpeg2) {
        // Flags at 7, header data length at 8, PTS at 9, DTS at 14.
        if (size < 8) return ts;
        const unsigned flags = packet[7] >> 6;
        if (flags == 2 && size >= 14) {
            ts.ptsOffset = 9;
        } else if (flags == 3 && size >= 19) {
            ts.ptsOffset = 9;
            ts.hasDts = true;
        }
        return ts;
    }
    // MPEG-1: up to 16 stuffing bytes, an optional STD buffer field, then
    // '0010' PTS, '0011' PTS DTS, or 0x0F.
    size_t i = 6;
    for (int stuffing = 0; stuffing < 16 && i < size && packet[i] == 0xFF; ++stuffing)
        ++i;
    if (i < size && (packet[i] & 0xC0) == 0x40) i += 2;
    if (i >= size) return ts;
    const unsigned prefix = packet[i] >> 4;
    if (prefix == 0x2 && i + 5 <= size) {
        ts.ptsOffset = static_cast<uint32_t>(i);
    } else if (prefix == 0x3 && i + 10 <= size) {
        ts.ptsOffset = static_cast<uint32_t>(i);
        ts.hasDts = true;
    }
    return ts;
}

ScanStop PsScanner::Scan(ScanWindow& w, size_t p) {
    size_t ahead = p;
    for (;;) {
        if (p >= w.startLimit || !w.Hold(p + 4)) return {p, false};
        PrefetchAhead(w, ahead, p);
        const uint8_t* d = w.data;
        if (d[p] != 0 || d[p + 1] != 0 || d[p + 2] != 1) {
            const size_t end = std::min(w.size, w.startLimit + 2);
            const size_t q = FindStartCode(d, p, end);
            // Without a hit, no start code begins before end - 2.
            p = q != end ? q : std::max(p, end - 2);
            continue;
        }
        const size_t s = p;
        const uint8_t streamId = d[s + 3];
        if (streamId < id::programEnd) {  // elementary-stream and reserved codes
            p = s + 4;
            continue;
        }
        if (streamId == id::programEnd) {  // the final run writes the output's only one
            p = s + 4;
            continue;
        }
        if (streamId == id::packHeader) {
            if (!w.Hold(s + 5)) return {s, true};
            const uint8_t mark = d[s + 4];
            PackSyntax syntax = packVersion;
            if ((mark & 0xC0) == 0x40) {
                syntax = PackSyntax::Mpeg2;
            } else if ((mark & 0xF0) == 0x20) {
                syntax = PackSyntax::Mpeg1;
            }
            size_t size = syntax == PackSyntax::Mpeg2 ? 14 : 12;
            if (!w.Hold(s + size)) return {s, true};
            if (syntax == PackSyntax::Mpeg2) {
                size += d[s + 13] & 0x07u;  // stuffing bytes go with the header
                if (!w.Hold(s + size)) return {s, true};
            }
            packVersion = syntax;
            out.PackHeader(d + s, size, syntax);
            p = s + size;
            continue;
        }
        // Length-prefixed structures, id::systemHeader to id::directory.
        if (id::IsVideo(streamId)) out.VideoStartCode();
        if (!w.Hold(s + 6)) return {s, true};
        const size_t length = (size_t{d[s + 4]} << 8) | d[s + 5];
        if (length == 0) {  // unusable
            p = s + 6;
            continue;
        }
        if (!w.Hold(s + 6 + length)) return {s, true};
        LengthPrefixed(d + s, 6 + length);
        p = s + 6 + length;
    }
}

void PsScanner::LengthPrefixed(const uint8_t* packet, size_t size) {
    const ExtractOptions& on = out.Options();
    const uint8_t streamId = packet[3];
    if (id::IsAudio(streamId) || id::IsVideo(streamId)) {
        const PesTimestamps ts = ReadPesTimestamps(packet, size, packVersion);
        if (id::IsVideo(streamId)) {
            out.VideoPacket(packet, size, ts, packVersion);
        } else {
            out.TimedPacket(on.AudioPackets, packet, size, ts, packVersion);
        }
        return;
    }
    switch (streamId) {
        case id::systemHeader:
            out.SystemHeader(packet, size);
            break;
        case id::programStreamMap:
            out.PlainPacket(on.ProgramStreamMapPackets, packet, size);
            break;
        case id::privateStream1:
            out.TimedPacket(on.PrivateStream1Packets, packet, size,
                            ReadPesTimestamps(packet, size, packVersion), packVersion);
            break;
        case id::padding:
            out.PlainPacket(on.PaddingPackets, packet, size);
            break;
        case id::privateStream2:
            out.PrivateStream2(packet, size);
            break;
        default:  // id::firstData to id::directory
            out.PlainPacket(on.DataPackets, packet, size);
            break;
    }
}
