#pragma once

// Real program streams made by ffmpeg, and what ffprobe and ffmpeg's framemd5
// say about a file. Samples are generated once into a cache folder of the
// build tree and reused; generation writes a temporary name and renames it, so
// tests running in parallel never see a half-written sample.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace pwtest {

enum class MediaSample {
    PalDvdAc3,   // -target pal-dvd, AC3 audio (private stream 1)
    PalDvdMp2,   // -target pal-dvd, MPEG audio (0xC0)
    PalDvdLpcm,  // -target pal-dvd, LPCM audio (private stream 1)
    NtscDvd,     // -target ntsc-dvd, AC3 audio
    PalVcd,      // -target pal-vcd, MPEG-1 system stream
};

const char* SampleName(MediaSample sample);
std::vector<MediaSample> AllSamples();

// True when ffmpeg and ffprobe can be run. Tests skip with a clear message
// otherwise (scripts/setup installs both).
bool HaveFfmpeg();
constexpr const char* noFfmpegMessage = "ffmpeg/ffprobe not found: run scripts/setup";

// Path of the cached sample, generating it first if needed; nullopt (and the
// reason in *error) if ffmpeg failed.
std::optional<std::filesystem::path> SamplePath(MediaSample sample, std::string* error = nullptr);

constexpr int64_t noTimestamp = INT64_MIN;

struct ProbedPacket {
    int streamIndex = 0;
    int64_t pts = noTimestamp;  // 90 kHz ticks as ffprobe reports them
    int64_t dts = noTimestamp;
    int64_t size = 0;
};

// Every packet ffprobe finds, in file order.
std::vector<ProbedPacket> ProbePackets(const std::filesystem::path& file);

// Per stream index, the "size,hash" of every decoded frame (ffmpeg -f
// framemd5 of the video and audio streams), timestamps left out.
std::map<int, std::vector<std::string>> FrameHashes(const std::filesystem::path& file);

}  // namespace pwtest
