/*
 * Reads frame durations from elementary-stream bytes, all in 90 kHz ticks: the picture rate of an
 * MPEG video sequence header, the size and duration of MPEG audio frames, and the duration and
 * sample count of DVD AC-3 and LPCM payloads. MpegAudioWalker is the only part with state. It
 * carries the unfinished end of the last frame from one payload to the next, so each frame is
 * counted in the packet where its header starts. A walker must therefore be fed the payloads of
 * one stream, in order.
 */
#include "analyzer/FrameTiming.h"

#include <cstring>
#include <iterator>

namespace frames {

namespace {

constexpr double ticksPerSecond = 90000.0;

}  // namespace

double VideoFrameTicks(const uint8_t* bytes, size_t size) {
    // Indexed by the 4-bit rate code, with codes 0 and past the table refused. Code 4 gives 90000
    // / (30000/1001) = 3003 ticks per picture.
    static constexpr double rates[] = {0,  24000.0 / 1001, 24, 25, 30000.0 / 1001, 30,
                                       50, 60000.0 / 1001, 60};
    // 00 00 01 B3, 12 bits width, 12 bits height, aspect and rate code.
    for (size_t i = 3; i + 5 <= size; ++i) {
        // The search ends 4 bytes short so that a hit always leaves bytes[i + 4], which holds the
        // rate code, inside the buffer. Starting at 3 leaves room for the 00 00 01 prefix checked
        // behind the hit.
        const auto* hit = static_cast<const uint8_t*>(std::memchr(bytes + i, 0xB3, size - 4 - i));
        if (hit == nullptr) return 0;
        i = static_cast<size_t>(hit - bytes);
        if (bytes[i - 3] != 0 || bytes[i - 2] != 0 || bytes[i - 1] != 1) continue;
        const unsigned code = bytes[i + 4] & 0x0F;
        if (code == 0 || code >= std::size(rates)) return 0;
        return ticksPerSecond / rates[code];
    }
    return 0;
}

MpegAudioFrame ReadMpegAudioHeader(const uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return {};
    const unsigned version = (h[1] >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const unsigned layer = 4 - ((h[1] >> 1) & 3);
    const unsigned rateIndex = h[2] >> 4;
    const unsigned freqIndex = (h[2] >> 2) & 3;
    const unsigned padding = (h[2] >> 1) & 1;
    // Version 1 and layer bits 0 are reserved, as are bitrate indexes 0 and 15 and sample-rate
    // index 3; each gives an empty frame.
    if (version == 1 || layer == 4 || rateIndex == 0 || rateIndex == 15 || freqIndex == 3)
        return {};
    static constexpr uint16_t kbps[2][3][15] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static constexpr uint32_t freqs[3] = {44100, 48000, 32000};
    const bool mpeg1 = version == 3;
    // MPEG-2 halves and MPEG-2.5 quarters the MPEG-1 sample rates.
    const uint32_t freq = freqs[freqIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const uint32_t bitrate = kbps[mpeg1 ? 0 : 1][layer - 1][rateIndex] * 1000u;
    uint32_t samples = 1152;
    MpegAudioFrame frame;
    if (layer == 1) {
        samples = 384;
        frame.bytes = (12 * bitrate / freq + padding) * 4;
    } else if (layer == 3 && !mpeg1) {
        samples = 576;
        frame.bytes = 72 * bitrate / freq + padding;
    } else {
        frame.bytes = 144 * bitrate / freq + padding;
    }
    if (frame.bytes < 4) return {};
    frame.ticks = samples * ticksPerSecond / freq;
    return frame;
}

uint32_t MpegAudioWalker::Count(const uint8_t* payload, size_t size, double& frameTicks) {
    uint32_t count = 0;
    size_t pos = 0;
    if (synced) {
        // The first skip bytes end a frame begun in an earlier packet, so a payload lying wholly
        // inside it starts no frame.
        if (skip >= size) {
            skip -= size;
            return 0;
        }
        pos = skip;
    }
    while (pos < size) {
        // The cut frame is counted here because its header starts here; the next call scans its
        // payload from the start.
        if (pos + 4 > size) {  // a header cut by the packet end
            synced = false;
            return count + 1;
        }
        const MpegAudioFrame frame = ReadMpegAudioHeader(payload + pos);
        if (frame.bytes == 0) {
            // Not a header, so the scan moves on byte by byte until one is found.
            if (synced) synced = false;
            ++pos;
            continue;
        }
        if (frameTicks == 0) frameTicks = frame.ticks;
        synced = true;
        ++count;
        pos += frame.bytes;
    }
    // pos has passed size by the part of the last frame that lies in later packets; the next call
    // skips exactly that.
    skip = pos - size;
    return count;
}

double DvdAudioFrameTicks(uint8_t substream) {
    // 1536 samples at 48 kHz give 2880 ticks; the other DVD substreams give 0.
    if (substream >= 0x80 && substream <= 0x87) return 1536 * ticksPerSecond / 48000;  // AC-3
    return 0;
}

bool ReadDvdLpcm(const uint8_t* payload, size_t size, uint32_t& samples, double& sampleTicks) {
    // Substream id, frame count, first access unit (2), emphasis and frame
    // number, quantization / rate / channels, dynamic range, then samples.
    constexpr size_t header = 7;
    if (size < header) return false;
    const unsigned quantization = payload[5] >> 6;
    if (quantization == 3) return false;
    const unsigned bits = 16 + 4 * quantization;
    const unsigned rate = (payload[5] & 0x30) == 0 ? 48000 : 96000;
    const unsigned channels = (payload[5] & 0x07) + 1u;
    // Counts samples per channel set. For example, 2000 sample bytes of 16-bit stereo give 2000 *
    // 8 / 32 = 500 samples, each lasting 90000 / 48000 = 1.875 ticks.
    samples = static_cast<uint32_t>((size - header) * 8 / (bits * channels));
    sampleTicks = ticksPerSecond / rate;
    return true;
}

}  // namespace frames
