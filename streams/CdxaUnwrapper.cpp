/*
 * Extracts the user data of a RIFF/CDXA file's sectors as its bytes arrive in chunks of any size.
 * Recognise checks a file's first bytes. Feed skips the RIFF header and walks each chunk by
 * sector, emitting whole sectors straight from the input and gathering split ones in held.
 * SectorPayload picks which part of a sector is passed on. expected and heldFill carry a partial
 * sector into the next call only when that call continues where the last one ended.
 */
#include "streams/CdxaUnwrapper.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t syncPattern[12] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t modeByte = 15;
constexpr size_t subheader = 16;
constexpr size_t submodeByte = subheader + 2;
constexpr size_t userData = subheader + 8;
constexpr size_t form1Size = 2048;
constexpr size_t form2Size = 2324;

// Submode bits.
constexpr uint8_t carriesVideo = 0x02;
constexpr uint8_t carriesAudio = 0x04;
constexpr uint8_t carriesData = 0x08;
constexpr uint8_t form2 = 0x20;

}  // namespace

bool CdxaUnwrapper::Recognise(const uint8_t* head, size_t size) {
    return size >= headerSize + sizeof syncPattern && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "CDXA", 4) == 0 &&
           std::memcmp(head + headerSize, syncPattern, sizeof syncPattern) == 0;
}

CdxaUnwrapper::Payload CdxaUnwrapper::SectorPayload(const uint8_t* sector) {
    // A sector failing the sync, mode or repeated-subheader checks gets a default Payload.
    if (std::memcmp(sector, syncPattern, sizeof syncPattern) != 0 || sector[modeByte] != 2 ||
        std::memcmp(sector + subheader, sector + subheader + 4, 4) != 0) {
        return {};
    }
    const uint8_t submode = sector[submodeByte];
    // A sector with none of the video, audio or data bits gets a default Payload too.
    if ((submode & (carriesVideo | carriesAudio | carriesData)) == 0) return {};
    // The form-2 bit chooses 2324 bytes, otherwise 2048, both starting after the subheader.
    return {userData, (submode & form2) != 0 ? form2Size : form1Size};
}

size_t CdxaUnwrapper::Emit(const uint8_t* sector, uint8_t* out) const {
    const Payload payload = SectorPayload(sector);
    std::memcpy(out, sector + payload.offset, payload.size);
    return payload.size;
}

size_t CdxaUnwrapper::Feed(uint64_t offset, const uint8_t* data, size_t size, uint8_t* out) {
    if (offset != expected) heldFill = 0;  // the sector cut by the gap is lost
    expected = offset + size;
    size_t n = 0;
    size_t i = 0;
    // Bytes of the RIFF header are skipped.
    if (offset < headerSize) i = static_cast<size_t>(std::min<uint64_t>(size, headerSize - offset));
    while (i < size) {
        const uint64_t at = offset + i;
        const auto inSector = static_cast<size_t>((at - headerSize) % sectorSize);
        const size_t left = size - i;
        // A sector whose start was never seen is dropped up to the next boundary.
        if (heldFill == 0 && inSector != 0) {  // the rest of a sector whose start is missing
            i += std::min(left, sectorSize - inSector);
        } else if (heldFill == 0 && left >= sectorSize) {
            n += Emit(data + i, out + n);
            i += sectorSize;
        } else {
            const size_t take = std::min(left, sectorSize - heldFill);
            std::memcpy(held.data() + heldFill, data + i, take);
            heldFill += take;
            i += take;
            if (heldFill == sectorSize) {
                n += Emit(held.data(), out + n);
                heldFill = 0;
            }
        }
    }
    return n;
}
