#include "analyzer/NavPacket.h"

#include "analyzer/StreamIds.h"

namespace nav {

namespace {

// Packet lengths (the 16-bit field after the start code) and substream bytes.
constexpr size_t pciLength = 0x3D4;
constexpr size_t dsiLength = 0x3FA;
constexpr uint8_t pciSubstream = 0x00;
constexpr uint8_t dsiSubstream = 0x01;
// The packet's own data begins behind its 6-byte header and the substream byte.
constexpr uint16_t body = 7;

// PCI general information: vobu_s_ptm, vobu_e_ptm, vobu_se_e_ptm.
constexpr uint16_t pciTimes[] = {12, 16, 20};
// DSI general information: nv_pck_scr.
constexpr uint16_t dsiScr = 0;
// Seamless playback information: vob_v_s_s_ptm, vob_v_e_e_ptm, then per audio
// stream stp_ptm1, stp_ptm2 and two gap lengths (durations, left alone).
constexpr uint16_t dsiVideoTimes[] = {44, 48};
constexpr uint16_t dsiAudioStops = 52;
constexpr uint16_t dsiAudioStride = 16;
constexpr int audioStreams = 8;

}  // namespace

size_t FindTimeFields(const uint8_t* packet, size_t size, TimeFields& offsets) {
    if (size < body || packet[3] != ps::streamId::privateStream2) return 0;
    const size_t length = (size_t{packet[4]} << 8) | packet[5];
    if (size != 6 + length) return 0;
    size_t n = 0;
    if (length == pciLength && packet[6] == pciSubstream) {
        for (uint16_t at : pciTimes)
            offsets[n++] = static_cast<uint16_t>(body + at);
    } else if (length == dsiLength && packet[6] == dsiSubstream) {
        offsets[n++] = body + dsiScr;
        for (uint16_t at : dsiVideoTimes)
            offsets[n++] = static_cast<uint16_t>(body + at);
        for (int a = 0; a < audioStreams; ++a) {
            const auto at = static_cast<uint16_t>(body + dsiAudioStops + a * dsiAudioStride);
            offsets[n++] = at;
            offsets[n++] = static_cast<uint16_t>(at + 4);
        }
    }
    return n;
}

}  // namespace nav
