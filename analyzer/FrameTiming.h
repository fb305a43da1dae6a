#pragma once

// Frame durations and frame starts read from elementary-stream bytes: the
// frame rate of an MPEG video sequence header, MPEG audio frame headers and
// the frame count of DVD audio substreams. Used to find where a stream's last
// frame ends. All functions read only the bytes they are given.

#include <cstddef>
#include <cstdint>

namespace frames {

// Duration of one picture in 90 kHz ticks from the first sequence header in
// bytes, 0 when there is none or its rate code is not a standard one.
double VideoFrameTicks(const uint8_t* bytes, size_t size);

struct MpegAudioFrame {
    uint32_t bytes = 0;  // 0: not a valid header
    double ticks = 0;
};
// The MPEG audio frame whose 4-byte header starts at header.
MpegAudioFrame ReadMpegAudioHeader(const uint8_t* header);

// Follows MPEG audio frames from packet to packet and counts the frames that
// start in each. It loses sync where a header is cut by a packet end or is not
// valid, and finds it again at the next valid header.
class MpegAudioWalker {
  public:
    // Frames starting in this payload; frameTicks is set from the first header read.
    uint32_t Count(const uint8_t* payload, size_t size, double& frameTicks);

  private:
    size_t skip = 0;  // bytes of the current frame still to come
    bool synced = false;
};

// DVD audio substreams of private stream 1 carry the number of frames that
// start in the packet in the byte after the substream id. Returns the frame
// duration in ticks for AC-3 (0x80..0x87), else 0.
double DvdAudioFrameTicks(uint8_t substream);
inline bool IsDvdAudio(uint8_t substream) {
    return substream >= 0x80 && substream <= 0xAF;
}
inline bool IsDvdLpcm(uint8_t substream) {
    return substream >= 0xA0 && substream <= 0xA7;
}

// The samples of a DVD LPCM packet (payload from its substream id on) and the
// duration of one sample in ticks; false when its header is cut or unknown.
bool ReadDvdLpcm(const uint8_t* payload, size_t size, uint32_t& samples, double& sampleTicks);

}  // namespace frames
