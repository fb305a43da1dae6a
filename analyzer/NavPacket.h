#pragma once

// DVD-Video navigation packets: the PCI and DSI packets that private stream 2
// carries at the start of every VOBU. Some of their fields are times on the
// stream's 90 kHz clock (32 bits, big-endian) that must move with the audio
// and video; addresses, sector offsets and cell elapsed times must not.
// Other private stream 2 packets (those of DVD-VR recordings) have no fields
// listed here.

#include <array>
#include <cstddef>
#include <cstdint>

namespace nav {

// PCI: the VOBU's start, end and sequence-end presentation times. DSI: the
// pack's system clock reference, the VOB's first and last video presentation
// times and two audio stop times for each of eight audio streams.
constexpr size_t maxTimeFields = 4 + 2 * 8;
using TimeFields = std::array<uint16_t, maxTimeFields>;

// Offsets (from the packet's first byte, 00 00 01 BF) of the time fields of a
// complete private stream 2 packet of `size` bytes; returns how many there
// are, 0 when it is not a PCI or DSI packet. Recognised by the substream byte
// and the packet length of each kind.
size_t FindTimeFields(const uint8_t* packet, size_t size, TimeFields& offsets);

// Whether field `index` of the `count` found is a DSI's copy of its pack's clock.
constexpr size_t dsiTimeFieldCount = 1 + 2 + 2 * 8;
inline bool IsPackClockField(size_t index, size_t count) {
    return count == dsiTimeFieldCount && index == 0;
}

inline uint32_t ReadTime(const uint8_t* field) {
    return (uint32_t{field[0]} << 24) | (uint32_t{field[1]} << 16) | (uint32_t{field[2]} << 8) |
           field[3];
}

// The low 32 bits of a 90 kHz count.
inline void WriteTime(uint8_t* field, uint64_t ticks) {
    field[0] = static_cast<uint8_t>(ticks >> 24);
    field[1] = static_cast<uint8_t>(ticks >> 16);
    field[2] = static_cast<uint8_t>(ticks >> 8);
    field[3] = static_cast<uint8_t>(ticks);
}

}  // namespace nav
