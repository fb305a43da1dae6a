/*
 * Assembles RIFF/CDXA test files byte by byte. CdxaHeader writes the 44-byte header sized for a
 * sector count, CdxaSectorBytes lays out one raw 2,352-byte sector, and CdxaFile joins them.
 * WrapInCdxa cuts a stream into sectors, brackets it with empty ones and passes the list to
 * CdxaFile.
 */
#include "tests/support/CdxaBuilder.h"

#include <algorithm>
#include <string_view>

namespace pwtest {

namespace {

void PutLe32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint8_t Bcd(uint32_t v) {
    return static_cast<uint8_t>((v / 10) << 4 | (v % 10));
}

}  // namespace

Bytes CdxaHeader(size_t sectors) {
    const auto data = static_cast<uint32_t>(sectors * cdxaSectorSize);
    Bytes h = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after its own 8 bytes, which is 36 more header bytes plus
    // the data: 10 sectors give 23,520 + 36 = 23,556.
    PutLe32(h, data + 36);
    for (char c : std::string_view("CDXAfmt "))
        h.push_back(static_cast<uint8_t>(c));
    PutLe32(h, 16);
    const Bytes xa = {0, 0, 0, 0, 0x15, 0x55, 'X', 'A', 1, 0, 0, 0, 0, 0, 0, 0};
    h.insert(h.end(), xa.begin(), xa.end());
    for (char c : std::string_view("data"))
        h.push_back(static_cast<uint8_t>(c));
    PutLe32(h, data);
    return h;
}

Bytes CdxaSectorBytes(const CdxaSector& s, uint32_t index) {
    Bytes b(cdxaSectorSize, 0);
    std::fill(b.begin() + 1, b.begin() + 11, 0xFF);
    if (s.badSync) b[5] = 0xFE;
    const uint32_t lba = index + 150;  // two seconds of lead-in
    // Minute, second and frame are written in BCD at 75 frames a second: index 0 gives address
    // 150, written as 00, 02, 00.
    b[12] = Bcd(lba / 75 / 60);
    b[13] = Bcd(lba / 75 % 60);
    b[14] = Bcd(lba % 75);
    b[15] = s.mode;
    const Bytes subheader = {1, 0, s.submode, 0x0F};
    std::copy(subheader.begin(), subheader.end(), b.begin() + 16);
    std::copy(subheader.begin(), subheader.end(), b.begin() + 20);
    if (s.subheaderCopiesDiffer) b[23] ^= 0x01;
    // Submode bit 0x20 picks the 2,324-byte area. Shorter userData leaves zeros, and longer
    // userData is cut.
    const size_t userSize = (s.submode & 0x20) != 0 ? 2324 : 2048;
    std::copy_n(s.userData.begin(), std::min(userSize, s.userData.size()), b.begin() + 24);
    // Error-detection (and in Form 1 correction) bytes: a false packet start.
    const Bytes fake = {0x00, 0x00, 0x01, 0xBD, 0x1B, 0x00};
    // In Form 2 only 4 bytes remain after the user data, so the last copy is cut to 00 00 01 BD.
    for (size_t at = 24 + userSize; at < cdxaSectorSize; at += fake.size())
        std::copy_n(fake.begin(), std::min(fake.size(), cdxaSectorSize - at), b.begin() + at);
    return b;
}

Bytes CdxaFile(const std::vector<CdxaSector>& sectors) {
    Bytes file = CdxaHeader(sectors.size());
    for (size_t i = 0; i < sectors.size(); ++i) {
        const Bytes s = CdxaSectorBytes(sectors[i], static_cast<uint32_t>(i));
        file.insert(file.end(), s.begin(), s.end());
    }
    return file;
}

Bytes WrapInCdxa(const Bytes& stream) {
    std::vector<CdxaSector> sectors(3, CdxaSector{0x60, {}});
    for (size_t at = 0; at < stream.size(); at += 2324) {
        CdxaSector s;
        s.userData.assign(stream.begin() + at, stream.begin() + std::min(stream.size(), at + 2324));
        sectors.push_back(std::move(s));
    }
    sectors.push_back(CdxaSector{0xE0, {}});
    return CdxaFile(sectors);
}

}  // namespace pwtest
