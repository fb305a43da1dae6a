#pragma once

// Real discs made by authoring tools: Video CD and SVCD images built by
// vcdimager, with their MPEG track cut out into a RIFF/CDXA file as a disc
// shows it (tests/support/cut-cdxa), DVD-Video titles authored by
// dvdauthor, and a stream multiplexed by mplex. Made once into the build tree's media cache and
// reused; each set is made in a folder of its own and published by a rename, so test programs
// running in parallel never see half of one.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pwtest {

// True when ffmpeg, vcdimager, vcd-info, dvdauthor and mplex can be run.
bool HaveDiscTools();
constexpr const char* noDiscToolsMessage =
    "ffmpeg, vcdimager, dvdauthor or mplex not found: run scripts/setup";

enum class VideoCd {
    Vcd,   // MPEG-1, 20 s, AVSEQ01.DAT
    Svcd,  // MPEG-2, 20 s, AVSEQ01.MPG
};

struct CdxaSample {
    std::filesystem::path stream;  // the program stream that went into the image
    std::filesystem::path cdxa;    // the track's file as the disc shows it
};

std::optional<CdxaSample> MakeCdxaSample(VideoCd kind, std::string* error = nullptr);

// Two titles of one DVD-Video disc (VTS_01_1.VOB and VTS_02_1.VOB), each
// with a navigation pack at the start of every VOBU.
std::optional<std::vector<std::filesystem::path>> MakeDvdTitles(std::string* error = nullptr);

// A short MPEG-1 program stream multiplexed by mplex (mjpegtools), which,
// unlike ffmpeg, ends its streams with a program end code.
std::optional<std::filesystem::path> MakeMplexStream(std::string* error = nullptr);

// Material for joins whose clocks restart: three DVD clips made by ffmpeg (2 s
// each, different pictures), the one dvdauthor title made of them (a cell per
// clip, each restarting the clock), and a Video CD clip made by ffmpeg to
// follow the mplex stream.
struct JoinMaterial {
    std::vector<std::filesystem::path> clips;
    std::filesystem::path title;  // VTS_01_1.VOB
    std::filesystem::path vcdClip;
};
std::optional<JoinMaterial> MakeJoinMaterial(std::string* error = nullptr);

}  // namespace pwtest
