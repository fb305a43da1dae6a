// Stream ids: the byte after a 00 00 01 start code in a program stream. Ids
// below programEnd start elementary-stream structures (slices, sequence
// headers) and are not structures of the program stream itself.
#pragma once

#include <cstdint>

namespace ps::streamId {

constexpr uint8_t programEnd = 0xB9;  // four bytes, no length
constexpr uint8_t packHeader = 0xBA;
// From here on every structure carries a 16-bit length after its id.
constexpr uint8_t systemHeader = 0xBB;
constexpr uint8_t programStreamMap = 0xBC;
constexpr uint8_t privateStream1 = 0xBD;
constexpr uint8_t padding = 0xBE;
constexpr uint8_t privateStream2 = 0xBF;
constexpr uint8_t firstAudio = 0xC0;  // 32 audio streams, 0xC0 to 0xDF
constexpr uint8_t lastAudio = 0xDF;
constexpr uint8_t firstVideo = 0xE0;  // 16 video streams, 0xE0 to 0xEF
constexpr uint8_t lastVideo = 0xEF;
// 0xF0 to 0xFF: the other system streams, kept or dropped together.
constexpr uint8_t firstData = 0xF0;
constexpr uint8_t ecm = 0xF0;
constexpr uint8_t emm = 0xF1;
constexpr uint8_t directory = 0xFF;

constexpr bool IsAudio(uint8_t id) {
    return id >= firstAudio && id <= lastAudio;
}
constexpr bool IsVideo(uint8_t id) {
    return id >= firstVideo && id <= lastVideo;
}

}  // namespace ps::streamId
