/*
 * Appends program-stream structures to one growing byte vector through chained PsBuilder calls, so
 * a test sets every byte of the stream it feeds to the code under test. PutTimestamp and
 * GetTimestamp pack and unpack 33-bit 90 kHz values in the five-byte marker-bit layout that both
 * the PES writer and WalkStream use. DvdLikeStream combines builder calls into 2048-byte packs.
 * WalkStream reads such a stream back into PsUnit records, hopping from start code to start code
 * by each structure's own size.
 */
#include "tests/support/PsBuilder.h"

namespace pwtest {

namespace {

// Writes the low 16 bits of value, high byte first, as the length fields after a start code are
// stored.
void Put16(Bytes& b, size_t value) {
    b.push_back(static_cast<uint8_t>(value >> 8));
    b.push_back(static_cast<uint8_t>(value));
}

void StartCode(Bytes& b, uint8_t id) {
    b.insert(b.end(), {0x00, 0x00, 0x01, id});
}

void Timestamp(Bytes& b, uint8_t prefix, uint64_t ticks) {
    uint8_t field[5];
    PutTimestamp(field, prefix, ticks);
    b.insert(b.end(), field, field + 5);
}

// With fill 0 each byte is 0x80 + (i*7) % 0x70, which stays within 0x80..0xEF, so the payload
// never holds a zero byte and so never a 00 00 01 prefix; for example i = 16 gives 0x80 + 112 %
// 112 = 0x80.
void Payload(Bytes& b, size_t count, uint8_t fill) {
    for (size_t i = 0; i < count; ++i) {
        b.push_back(fill != 0 ? fill : static_cast<uint8_t>(0x80 + (i * 7) % 0x70));
    }
}

}  // namespace

// Splits the 33-bit count into 3, 15 and 15 bits, each group followed by a marker bit 1, with
// prefix in the top nibble; for example t = 2^32 with prefix 2 gives f[0] = 0x20 | 4<<1 | 1 = 0x29
// and f[1] = 0.
void PutTimestamp(uint8_t* f, uint8_t prefix, uint64_t t) {
    f[0] = static_cast<uint8_t>(prefix << 4 | ((t >> 30) & 7) << 1 | 1);
    f[1] = static_cast<uint8_t>(t >> 22);
    f[2] = static_cast<uint8_t>(((t >> 15) & 0x7F) << 1 | 1);
    f[3] = static_cast<uint8_t>(t >> 7);
    f[4] = static_cast<uint8_t>((t & 0x7F) << 1 | 1);
}

// Drops the prefix nibble and the three marker bits, so GetTimestamp of PutTimestamp(t) gives back
// t for any t below 2^33.
uint64_t GetTimestamp(const uint8_t* f) {
    return uint64_t((f[0] >> 1) & 7) << 30 | uint64_t(f[1]) << 22 | uint64_t(f[2] >> 1) << 15 |
           uint64_t(f[3]) << 7 | uint64_t(f[4] >> 1);
}

// Writes the SCR split 3+15+15 around marker bits behind the leading 01 bits, a zero SCR
// extension, a 22-bit mux rate and the stuffing count; with no stuffing the header is 14 bytes.
// WalkStream reads only the low three bits of the count, so it skips the 0xFF bytes correctly only
// for stuffing 0 to 7.
PsBuilder& PsBuilder::Mpeg2Pack(uint64_t scr, uint32_t muxRate, size_t stuffing) {
    StartCode(bytes, 0xBA);
    bytes.push_back(static_cast<uint8_t>(0x44 | ((scr >> 30) & 7) << 3 | ((scr >> 28) & 3)));
    bytes.push_back(static_cast<uint8_t>(scr >> 20));
    bytes.push_back(static_cast<uint8_t>(((scr >> 15) & 0x1F) << 3 | 4 | ((scr >> 13) & 3)));
    bytes.push_back(static_cast<uint8_t>(scr >> 5));
    bytes.push_back(static_cast<uint8_t>((scr & 0x1F) << 3 | 4));
    bytes.push_back(0x01);
    bytes.push_back(static_cast<uint8_t>(muxRate >> 14));
    bytes.push_back(static_cast<uint8_t>(muxRate >> 6));
    bytes.push_back(static_cast<uint8_t>((muxRate & 0x3F) << 2 | 3));
    bytes.push_back(static_cast<uint8_t>(0xF8 | stuffing));
    bytes.insert(bytes.end(), stuffing, 0xFF);
    return *this;
}

// The 12-byte MPEG-1 pack header reuses the timestamp layout with prefix 2, whose top two bits 00
// are how WalkStream tells it from MPEG-2.
PsBuilder& PsBuilder::Mpeg1Pack(uint64_t scr, uint32_t muxRate) {
    StartCode(bytes, 0xBA);
    Timestamp(bytes, 0x2, scr);
    bytes.push_back(static_cast<uint8_t>(0x80 | muxRate >> 15));
    bytes.push_back(static_cast<uint8_t>(muxRate >> 7));
    bytes.push_back(static_cast<uint8_t>((muxRate & 0x7F) << 1 | 1));
    return *this;
}

// The fixed body is 20 bytes, so the structure takes the 24 bytes DvdLikeStream counts for it.
PsBuilder& PsBuilder::SystemHeader() {
    StartCode(bytes, 0xBB);
    bytes.insert(bytes.end(), {0x00, 0x12, 0x80, 0xC4, 0xE1, 0x04, 0xE1, 0xFF, 0xB9, 0xE0,
                               0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02});
    return *this;
}

// A fixed 20-byte structure; WalkStream sizes it, like every id above 0xBA, from its first two
// body bytes.
PsBuilder& PsBuilder::Map() {
    StartCode(bytes, 0xBC);
    bytes.insert(bytes.end(), {0x00, 0x0E, 0xE0, 0xFF, 0x00, 0x00, 0x00, 0x04, 0x02, 0xE0, 0x00,
                               0x00, 0x12, 0x34, 0x56, 0x78});
    return *this;
}

// The header is built in its own vector first because the length after the start code must count
// header and payload together.
PsBuilder& PsBuilder::Pes(const PesSpec& s) {
    Bytes header;
    // In both syntaxes a dts without a pts is ignored, as every branch tests pts first; MPEG-1
    // writes a single 0x0F byte when there is no pts, and no length counts its extraHeaderData.
    if (s.mpeg1) {
        header.insert(header.end(), s.stuffing, 0xFF);
        if (s.stdBuffer) header.insert(header.end(), {0x60, 0x2E});
        if (s.pts && s.dts) {
            Timestamp(header, 0x3, *s.pts);
            Timestamp(header, 0x1, *s.dts);
        } else if (s.pts) {
            Timestamp(header, 0x2, *s.pts);
        } else {
            header.push_back(0x0F);
        }
        header.insert(header.end(), s.extraHeaderData, 0xFF);
    } else {
        const uint8_t flags = s.pts ? (s.dts ? 0xC0 : 0x80) : 0x00;
        // The header-data length counts the 5 or 10 timestamp bytes plus extraHeaderData, so a
        // reader skipping by it lands on the payload.
        const size_t timestamps = s.pts ? (s.dts ? 10 : 5) : 0;
        header.push_back(0x81);
        header.push_back(flags);
        header.push_back(static_cast<uint8_t>(timestamps + s.extraHeaderData));
        if (s.pts && s.dts) {
            Timestamp(header, 0x3, *s.pts);
            Timestamp(header, 0x1, *s.dts);
        } else if (s.pts) {
            Timestamp(header, 0x2, *s.pts);
        }
        header.insert(header.end(), s.extraHeaderData, 0xFF);
    }
    StartCode(bytes, s.id);
    Put16(bytes, header.size() + s.payload);
    bytes.insert(bytes.end(), header.begin(), header.end());
    Payload(bytes, s.payload, s.fill);
    return *this;
}

// A packet with no PES header: the length field, then length copies of fill.
PsBuilder& PsBuilder::Plain(uint8_t id, size_t length, uint8_t fill) {
    StartCode(bytes, id);
    Put16(bytes, length);
    bytes.insert(bytes.end(), length, fill);
    return *this;
}

PsBuilder& PsBuilder::EndCode() {
    StartCode(bytes, 0xB9);
    return *this;
}

PsBuilder& PsBuilder::Raw(const Bytes& raw) {
    bytes.insert(bytes.end(), raw.begin(), raw.end());
    return *this;
}

// Each pack is 2048 bytes. For example, a video pack carries 2048 - 14 - 6 - 3 = 2025 payload
// bytes behind a 3-byte header. With PTS and DTS the header is 13 bytes, and 10 payload bytes are
// taken off to keep the size.
Bytes DvdLikeStream(size_t packs, uint64_t startScr) {
    // Every pack is 2048 bytes: a 14-byte header and packets filling the rest.
    constexpr size_t pack = 2048, header = 14;
    PsBuilder b;
    for (size_t i = 0; i < packs; ++i) {
        const uint64_t scr = startScr + i * 1800;  // 20 ms a pack
        b.Mpeg2Pack(scr);
        if (i % 16 == 0) {  // NAV pack: system header, PCI and DSI
            b.SystemHeader();
            // The 14-byte pack header plus the 24-byte system header use 38 bytes. The first
            // padding-like packet takes 986 bytes and the second takes 2048 - 38 - 986 = 1024, its
            // length field being 1018.
            const size_t used = header + 24;
            b.Plain(0xBF, 980);
            b.Plain(0xBF, pack - used - 986 - 6);
        } else if (i % 4 == 3) {  // AC3 audio in private stream 1
            // An 8-byte header (3 fixed + 5 PTS) leaves 2048 - 14 - 6 - 8 = 2020 payload bytes,
            // the stamp running 36000 ticks ahead of the pack clock.
            b.Pes(PesSpec(0xBD).Pts(scr + 36000).Payload(pack - header - 6 - 8));
        } else {
            PesSpec video = PesSpec(0xE0).Payload(pack - header - 6 - 3);
            // Only the first video pack of each 16 has timestamps; with startScr 0, pack 1 has scr
            // 1800, pts 46800 and dts 43200.
            if (i % 16 == 1) {
                video.pts = scr + 45000;
                video.dts = scr + 41400;
                video.payload -= 10;
            }
            b.Pes(video);
        }
    }
    return b.Data();
}

std::optional<std::vector<PsUnit>> WalkStream(const Bytes& s, bool mpeg2) {
    std::vector<PsUnit> units;
    size_t p = 0;
    while (p < s.size()) {
        if (p + 4 > s.size() || s[p] != 0 || s[p + 1] != 0 || s[p + 2] != 1) return std::nullopt;
        PsUnit u;
        u.id = s[p + 3];
        u.offset = p;
        if (u.id == 0xB9) {
            u.size = 4;
        } else if (u.id == 0xBA) {
            if (p + 12 > s.size()) return std::nullopt;
            // Each pack header sets the syntax used for the PES packets after it, until the next
            // pack header.
            mpeg2 = (s[p + 4] & 0xC0) == 0x40;
            if (mpeg2) {
                if (p + 14 > s.size()) return std::nullopt;
                const uint8_t* h = &s[p + 4];
                // Reverses Mpeg2Pack's split; for example SCR 1800 is written with h[3] = 0x38 and
                // h[4] = 0x44, read back as 56<<5 | 0x44>>3 = 1792 + 8.
                u.scrBase = uint64_t((h[0] >> 3) & 7) << 30 | uint64_t(h[0] & 3) << 28 |
                            uint64_t(h[1]) << 20 | uint64_t(h[2] >> 3) << 15 |
                            uint64_t(h[2] & 3) << 13 | uint64_t(h[3]) << 5 | (h[4] >> 3);
                u.scrExtension = uint32_t(h[4] & 3) << 7 | h[5] >> 1;
                // The low three bits of the last header byte count the stuffing bytes that follow.
                u.size = 14 + (s[p + 13] & 7);
            } else {
                u.scrBase = GetTimestamp(&s[p + 4]);
                u.size = 12;
            }
        } else if (u.id > 0xBA) {
            if (p + 6 > s.size()) return std::nullopt;
            // Every id above 0xBA is sized by its 16-bit length. Ids below 0xB9 fail the walk, as
            // do bytes that do not start with 00 00 01.
            u.size = 6 + (size_t(s[p + 4]) << 8 | s[p + 5]);
        } else {
            return std::nullopt;
        }
        u.mpeg2 = mpeg2;
        if (p + u.size > s.size()) return std::nullopt;
        const bool timed = u.id == 0xBD || (u.id >= 0xC0 && u.id <= 0xEF);
        // In MPEG-2 the flag byte sits at offset 7, the PTS at 9 and the DTS at 14, hence the
        // minimum sizes 14 and 19.
        if (timed && mpeg2 && u.size >= 14 && (s[p + 7] & 0x80)) {
            u.pts = GetTimestamp(&s[p + 9]);
            if ((s[p + 7] & 0x40) && u.size >= 19) u.dts = GetTimestamp(&s[p + 14]);
        } else if (timed && !mpeg2) {
            // The MPEG-1 header is read in order: 0xFF stuffing, a two-byte STD field whose first
            // byte begins with bits 01, then a timestamp block whose prefix nibble 2 or 3 says PTS
            // alone or PTS with DTS; the 0x0F byte gives neither.
            size_t i = p + 6;
            while (i < p + u.size && s[i] == 0xFF)
                ++i;
            if (i < p + u.size && (s[i] & 0xC0) == 0x40) i += 2;
            if (i + 5 <= p + u.size && (s[i] >> 4) >= 2 && (s[i] >> 4) <= 3) {
                u.pts = GetTimestamp(&s[i]);
                if ((s[i] >> 4) == 3 && i + 10 <= p + u.size) u.dts = GetTimestamp(&s[i + 5]);
            }
        }
        units.push_back(u);
        p += u.size;
    }
    return units;
}

}  // namespace pwtest
