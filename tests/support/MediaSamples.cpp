/*
 * Makes five two-second ffmpeg test samples, one per MediaSample, and caches them in test-media
 * under SampleName. SamplePath writes each sample to a temporary name and renames it into place.
 * ProbePackets and FrameHashes run ffprobe and ffmpeg on a file and parse their text into packet
 * timings and per-stream frame hashes for comparison.
 */
#include "tests/support/MediaSamples.h"

#include <sstream>

#include "tests/support/Command.h"

namespace pwtest {

namespace {

std::filesystem::path CacheDir() {
    return std::filesystem::path(PW_TEST_BINARY_DIR) / "test-media";
}

// Two seconds of test picture and tone at a small frame size.
std::vector<std::string> SampleArgs(MediaSample sample) {
    const bool ntsc = sample == MediaSample::NtscDvd;
    // NTSC uses 352x240 at 30000/1001 fps, and the others 352x288 at 25. Only the VCD sample takes
    // 44,100 Hz audio, while the DVD samples take 48,000 Hz.
    std::vector<std::string> args = {
        "ffmpeg",
        "-v",
        "error",
        "-y",
        "-f",
        "lavfi",
        "-i",
        ntsc ? "testsrc=size=352x240:rate=30000/1001" : "testsrc=size=352x288:rate=25",
        "-f",
        "lavfi",
        "-i",
        sample == MediaSample::PalVcd ? "sine=frequency=440:sample_rate=44100"
                                      : "sine=frequency=440:sample_rate=48000",
        "-t",
        "2"};
    switch (sample) {
        case MediaSample::PalDvdAc3:
            args.insert(args.end(), {"-target", "pal-dvd", "-s", "352x288", "-c:a", "ac3"});
            break;
        case MediaSample::PalDvdMp2:
            args.insert(args.end(),
                        {"-target", "pal-dvd", "-s", "352x288", "-c:a", "mp2", "-b:a", "224k"});
            break;
        case MediaSample::PalDvdLpcm:
            args.insert(args.end(), {"-target", "pal-dvd", "-s", "352x288", "-c:a", "pcm_s16be"});
            break;
        case MediaSample::NtscDvd:
            args.insert(args.end(), {"-target", "ntsc-dvd", "-s", "352x240"});
            break;
        case MediaSample::PalVcd:
            args.insert(args.end(), {"-target", "pal-vcd"});
            break;
    }
    // The container is forced to the vcd or dvd muxer, whatever the output name's extension.
    args.insert(args.end(), {"-f", sample == MediaSample::PalVcd ? "vcd" : "dvd"});
    return args;
}

int64_t ParseTimestamp(const std::string& field) {
    // ffprobe prints N/A for a missing timestamp, and an empty field is treated the same. Any
    // other text that is not a number makes std::stoll throw.
    if (field.empty() || field == "N/A") return noTimestamp;
    return std::stoll(field);
}

}  // namespace

const char* SampleName(MediaSample sample) {
    switch (sample) {
        case MediaSample::PalDvdAc3:
            return "pal-dvd-ac3";
        case MediaSample::PalDvdMp2:
            return "pal-dvd-mp2";
        case MediaSample::PalDvdLpcm:
            return "pal-dvd-lpcm";
        case MediaSample::NtscDvd:
            return "ntsc-dvd";
        case MediaSample::PalVcd:
            return "pal-vcd";
    }
    // Reached only for values outside the enumerators.
    return "unknown";
}

std::vector<MediaSample> AllSamples() {
    return {MediaSample::PalDvdAc3, MediaSample::PalDvdMp2, MediaSample::PalDvdLpcm,
            MediaSample::NtscDvd, MediaSample::PalVcd};
}

bool HaveFfmpeg() {
    static const bool have = RunCommand({"ffmpeg", "-version"}).exitCode == 0 &&
                             RunCommand({"ffprobe", "-version"}).exitCode == 0;
    return have;
}

std::optional<std::filesystem::path> SamplePath(MediaSample sample, std::string* error) {
    const auto dir = CacheDir();
    const auto file = dir / (std::string(SampleName(sample)) + ".mpg");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    std::filesystem::create_directories(dir, ec);
    // A name of this process's own; the rename publishes it whole.
    TempDir scratch;
    // The temporary file borrows the scratch folder's unique name and sits in the cache folder
    // itself, so the rename stays within one directory.
    const auto temp =
        dir / (std::string(SampleName(sample)) + "." + scratch.Path().filename().string() + ".tmp");
    auto args = SampleArgs(sample);
    args.push_back(temp.string());
    const CommandResult result = RunCommand(args);
    if (result.exitCode != 0) {
        if (error) *error = "ffmpeg failed: " + result.errors;
        // The partial file is removed so that it cannot linger in the cache.
        std::filesystem::remove(temp, ec);
        return std::nullopt;
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (error) *error = "cannot store " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return std::nullopt;
    }
    return file;
}

std::vector<ProbedPacket> ProbePackets(const std::filesystem::path& file) {
    const CommandResult result =
        RunCommand({"ffprobe", "-v", "error", "-show_entries", "packet=stream_index,pts,dts,size",
                    "-of", "csv=p=0", file.string()});
    std::vector<ProbedPacket> packets;
    std::istringstream lines(result.output);
    std::string line;
    // Each line must give stream index, pts, dts and size in that order; shorter lines are
    // skipped, and no output gives an empty vector.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string index, pts, dts, size;
        if (!std::getline(fields, index, ',') || !std::getline(fields, pts, ',') ||
            !std::getline(fields, dts, ',') || !std::getline(fields, size, ',')) {
            continue;
        }
        packets.push_back(
            {std::stoi(index), ParseTimestamp(pts), ParseTimestamp(dts), std::stoll(size)});
    }
    return packets;
}

std::map<int, std::vector<std::string>> FrameHashes(const std::filesystem::path& file) {
    const CommandResult result =
        RunCommand({"ffmpeg", "-v", "error", "-i", file.string(), "-map", "0:v", "-map", "0:a",
                    "-fps_mode", "passthrough", "-f", "framemd5", "-"});
    std::map<int, std::vector<std::string>> hashes;
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        // stream, dts, pts, duration, size, hash
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, ','))
            fields.push_back(cell.substr(cell.find_first_not_of(' ')));
        if (fields.size() != 6) continue;
        // Size and hash are kept per stream index in frame order; timestamps are dropped.
        hashes[std::stoi(fields[0])].push_back(fields[4] + "," + fields[5]);
    }
    return hashes;
}

}  // namespace pwtest
