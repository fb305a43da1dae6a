/*
 * Builds reference media with ffmpeg, vcdimager, cut-cdxa, dvdauthor and mplex, and caches each
 * set under the build tree's test-media folder. Each Make function gives Cached a lambda that
 * fills scratch/set; Cached then publishes that folder by renaming it to the set's name and
 * returns the path. Run turns a failed tool into a message, while Lavfi and With assemble ffmpeg
 * argument lists for test pictures and sine tones. Callers get std::nullopt and, if they pass a
 * string, the reason.
 */
#include "tests/support/DiscImages.h"

#include <functional>

#include "tests/support/Command.h"
#include "tests/support/TempDir.h"

namespace pwtest {

namespace {

namespace fs = std::filesystem;

fs::path CacheDir() {
    return fs::path(PW_TEST_BINARY_DIR) / "test-media";
}

// Runs the steps in a scratch folder beside the cache and publishes it as
// `name`; a folder that is already there (made by a parallel run) is kept.
std::optional<fs::path> Cached(const std::string& name, std::string* error,
                               const std::function<bool(const fs::path&, std::string&)>& make) {
    // An existing folder is returned without checking its contents; only a completed rename puts a
    // folder at this name.
    const fs::path dir = CacheDir() / name;
    std::error_code ec;
    if (fs::exists(dir, ec)) return dir;
    fs::create_directories(CacheDir(), ec);
    // The scratch folder sits inside the cache folder so the rename stays within one directory.
    TempDir scratch(CacheDir());
    std::string why;
    if (!make(scratch.Path(), why)) {
        if (error) *error = name + ": " + why;
        return std::nullopt;
    }
    fs::rename(scratch.Path() / "set", dir, ec);
    // If the rename fails but the folder now exists, another run published first, and its set is
    // used.
    if (ec && !fs::exists(dir)) {
        if (error) *error = "cannot store " + dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    return dir;
}

bool Run(const std::vector<std::string>& args, std::string& why) {
    const CommandResult result = RunCommand(args);
    if (result.exitCode == 0) return true;
    // The message carries standard error, then standard output, of the failing tool.
    why = args[0] + " failed: " + result.errors + result.output;
    return false;
}

std::vector<std::string> Lavfi(const std::string& picture, const std::string& size, int rate,
                               int seconds) {
    // The picture rate is fixed at 25 while the audio rate varies. The -t after both inputs limits
    // the output length, and callers append the output options and file name.
    return {"ffmpeg", "-v",
            "error",  "-y",
            "-f",     "lavfi",
            "-i",     picture + "=size=" + size + ":rate=25",
            "-f",     "lavfi",
            "-i",     "sine=frequency=440:sample_rate=" + std::to_string(rate),
            "-t",     std::to_string(seconds)};
}

std::vector<std::string> With(std::vector<std::string> args,
                              std::initializer_list<std::string> more) {
    args.insert(args.end(), more);
    return args;
}

}  // namespace

bool HaveDiscTools() {
    // Static, so the tools are probed once per process. The sh call fails if either dvdauthor or
    // mplex is missing.
    static const bool have = RunCommand({"ffmpeg", "-version"}).exitCode == 0 &&
                             RunCommand({"vcdimager", "--version"}).exitCode == 0 &&
                             RunCommand({"vcd-info", "--version"}).exitCode == 0 &&
                             RunCommand({"sh", "-c", "command -v dvdauthor mplex"}).exitCode == 0;
    return have;
}

std::optional<CdxaSample> MakeCdxaSample(VideoCd kind, std::string* error) {
    const bool vcd = kind == VideoCd::Vcd;
    // VCD and SVCD use different track names and separate cache folders, so both kinds can be
    // cached side by side.
    const std::string track = vcd ? "AVSEQ01.DAT" : "AVSEQ01.MPG";
    const auto dir = Cached(
        vcd ? "vcd-image" : "svcd-image", error, [&](const fs::path& scratch, std::string& why) {
            const fs::path set = scratch / "set";
            fs::create_directory(set);
            const std::string stream = (set / "stream.mpg").string();
            const std::string image = (scratch / "image.bin").string();
            // Only stream.mpg and the cut track are written into set; the image and cue stay in
            // scratch and are not published.
            return Run(With(Lavfi("testsrc2", vcd ? "352x288" : "480x576", 44100, 20),
                            {"-target", vcd ? "pal-vcd" : "pal-svcd", stream}),
                       why) &&
                   Run({"vcdimager", "-q", "-t", vcd ? "vcd2" : "svcd", "-c",
                        (scratch / "image.cue").string(), "-b", image, stream},
                       why) &&
                   Run({std::string(PW_TEST_SUPPORT_DIR) + "/cut-cdxa", image, track,
                        (set / track).string()},
                       why);
        });
    if (!dir) return std::nullopt;
    return CdxaSample{*dir / "stream.mpg", *dir / track};
}

std::optional<std::vector<fs::path>> MakeDvdTitles(std::string* error) {
    const auto dir = Cached("dvd-titles", error, [](const fs::path& scratch, std::string& why) {
        const std::string disc = (scratch / "disc").string();
        // Each dvdauthor -t call adds one titleset, so testsrc (6 s) becomes VTS_01 and testsrc2
        // (4 s) becomes VTS_02.
        for (const auto& [picture, seconds] : {std::pair{"testsrc", 6}, {"testsrc2", 4}}) {
            const std::string title = (scratch / (std::string(picture) + ".mpg")).string();
            if (!Run(With(Lavfi(picture, "352x288", 48000, seconds),
                          {"-target", "pal-dvd", "-s", "352x288", title}),
                     why) ||
                !Run({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", disc, "-t", title}, why)) {
                return false;
            }
        }
        // -T writes the disc's table of contents once all titles exist; VIDEO_TS itself then
        // becomes the published set.
        if (!Run({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", disc, "-T"}, why)) return false;
        fs::rename(scratch / "disc" / "VIDEO_TS", scratch / "set");
        return true;
    });
    if (!dir) return std::nullopt;
    return std::vector<fs::path>{*dir / "VTS_01_1.VOB", *dir / "VTS_02_1.VOB"};
}

std::optional<fs::path> MakeMplexStream(std::string* error) {
    const auto dir = Cached("mplex-stream", error, [](const fs::path& scratch, std::string& why) {
        const fs::path set = scratch / "set";
        fs::create_directory(set);
        const std::string video = (scratch / "video.m1v").string();
        const std::string audio = (scratch / "audio.mp2").string();
        // One ffmpeg run writes two outputs, the video from input 0 and the audio from input 1,
        // which mplex then multiplexes.
        return Run(With(Lavfi("testsrc", "352x288", 44100, 4),
                        {"-map", "0:v", "-c:v", "mpeg1video", "-b:v", "1150k", "-f", "mpeg1video",
                         video, "-map", "1:a", "-t", "4", "-c:a", "mp2", "-b:a", "224k", audio}),
                   why) &&
               Run({"mplex", "-v", "0", "-f", "1", "-o", (set / "stream.mpg").string(), video,
                    audio},
                   why);
    });
    if (!dir) return std::nullopt;
    return *dir / "stream.mpg";
}

std::optional<JoinMaterial> MakeJoinMaterial(std::string* error) {
    static const char* const pictures[] = {"testsrc", "testsrc2", "smptebars"};
    const auto dir = Cached("join-material", error, [](const fs::path& scratch, std::string& why) {
        const fs::path set = scratch / "set";
        fs::create_directory(set);
        // All three clips go to a single -t call, so they form one title rather than three.
        std::vector<std::string> author = {"env", "VIDEO_FORMAT=PAL",          "dvdauthor",
                                           "-o",  (scratch / "disc").string(), "-t"};
        for (int n = 0; n < 3; ++n) {
            const std::string clip = (set / ("clip" + std::to_string(n + 1) + ".mpg")).string();
            if (!Run(With(Lavfi(pictures[n], "352x288", 48000, 2),
                          {"-target", "pal-dvd", "-s", "352x288", clip}),
                     why)) {
                return false;
            }
            author.push_back(clip);
        }
        if (!Run(author, why) ||
            !Run({"env", "VIDEO_FORMAT=PAL", "dvdauthor", "-o", (scratch / "disc").string(), "-T"},
                 why)) {
            return false;
        }
        // Only the title's VOB is moved into the set; the rest of the authored disc stays in
        // scratch.
        fs::rename(scratch / "disc" / "VIDEO_TS" / "VTS_01_1.VOB", set / "VTS_01_1.VOB");
        // The VCD clip uses 44,100 Hz audio and lasts 3 seconds, unlike the 48,000 Hz DVD clips.
        return Run(With(Lavfi("testsrc2", "352x288", 44100, 3),
                        {"-target", "pal-vcd", (set / "vcd.mpg").string()}),
                   why);
    });
    if (!dir) return std::nullopt;
    return JoinMaterial{{*dir / "clip1.mpg", *dir / "clip2.mpg", *dir / "clip3.mpg"},
                        *dir / "VTS_01_1.VOB",
                        *dir / "vcd.mpg"};
}

}  // namespace pwtest
