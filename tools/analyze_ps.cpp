// analyze-ps [--chunk N] [--off SWITCH[,SWITCH...]] [--close-gaps] OUTPUT INPUT...
//
// Without --close-gaps every part of the input keeps its distance to its pack
// clocks where the clock restarts (the plain output clock); with it, each
// stream goes on where its last frame ended, and every join is listed on
// standard error with the hole it left.
//
// Reads the inputs back to back as one stream (of a RIFF/CDXA file, such as a
// Video CD's .DAT, only the user data of its sectors), feeds one StreamAnalyzer
// in chunks of N file bytes, runs the final run and writes the output. The output is
// written to OUTPUT.partial first and renamed when complete, so a failed run
// leaves no half-written file under the output's name; Ctrl+C or SIGTERM removes
// OUTPUT.partial before the tool ends by that signal. A write beyond the file size limit
// is a write error, not the end of the tool.
// Exit codes: 0 success, 1 an input or the output failed, 2 usage error.

#include <signal.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/ExtractSwitches.h"
#include "analyzer/StreamAnalyzer.h"
#include "streams/CdxaUnwrapper.h"

namespace {

constexpr long defaultChunk = 524288;

// The stop signal that arrived, 0 while none has.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signalNumber) {
    stopSignal = signalNumber;
}

// Ctrl+C and SIGTERM stop the run between chunks (a read they interrupt fails at once); a file
// size limit makes a write fail instead of ending the tool.
void HandleSignals() {
#ifdef _WIN32
    // The C runtime turns Ctrl+C into SIGINT; Windows has no file size limit signal.
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
#else
    struct sigaction stop = {};
    stop.sa_handler = OnStopSignal;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGINT, &stop, nullptr);
    sigaction(SIGTERM, &stop, nullptr);
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

// Ends the tool by the stop signal that came, as it would have ended without the handler.
void EndByStopSignal() {
    const int signalNumber = stopSignal;
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "analyze-ps: %s\n"
                 "usage: analyze-ps [--chunk N] [--off SWITCH[,SWITCH...]] [--close-gaps] OUTPUT "
                 "INPUT...\n"
                 "  N: 1 to %d bytes (default %ld)\n  SWITCH:",
                 problem.c_str(), StreamAnalyzer::carryCapacity, defaultChunk);
    for (const ExtractSwitch& s : kExtractSwitches)
        if (s.field != &ExtractOptions::CloseGaps) std::fprintf(stderr, " %s", s.name);
    std::fprintf(stderr, "\n");
    return 2;
}

bool SwitchOff(ExtractOptions& options, std::string_view list) {
    while (!list.empty()) {
        const size_t comma = list.find(',');
        const std::string_view name = list.substr(0, comma);
        bool known = false;
        for (const ExtractSwitch& s : kExtractSwitches) {
            if (name == s.name) {
                options.*s.field = false;
                known = true;
            }
        }
        if (!known) return false;
        list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The inputs read one after the other as a single stream. A RIFF/CDXA file
// (a Video CD's .DAT) gives only the user data of its sectors, as in the job.
class JoinedInput {
  public:
    // The most Read writes beyond the file bytes it reads.
    static constexpr size_t maxGrowth = CdxaUnwrapper::sectorSize;

    explicit JoinedInput(std::vector<std::string> names) : paths(std::move(names)) {}

    // Reads up to size file bytes into raw and writes their program-stream
    // bytes to out (room for size + maxGrowth) and their count to *produced.
    // Returns the file bytes read: 0 at the end, -1 after a read error.
    long Read(uint8_t* raw, size_t size, uint8_t* out, size_t* produced) {
        size_t filled = 0;
        *produced = 0;
        while (filled < size) {
            if (!current && !OpenNext()) {
                if (failed) return -1;
                break;
            }
            const size_t got = std::fread(raw + filled, 1, size - filled, current.get());
            if (std::ferror(current.get())) return Fail(paths[next - 1]);
            if (sectors) {
                *produced += sectors->Feed(offset, raw + filled, got, out + *produced);
            } else {
                std::memcpy(out + *produced, raw + filled, got);
                *produced += got;
            }
            offset += got;
            filled += got;
            if (filled < size) current.reset();
        }
        return static_cast<long>(filled);
    }

  private:
    // Opens the next file and tells a CDXA file by its first bytes; false at
    // the end of the list or after an error.
    bool OpenNext() {
        if (next == paths.size()) return false;
        const std::string& path = paths[next++];
        current.reset(std::fopen(path.c_str(), "rb"));
        uint8_t head[CdxaUnwrapper::probeSize];
        size_t got = 0;
        if (current) got = std::fread(head, 1, sizeof head, current.get());
        if (!current || std::ferror(current.get()) || std::fseek(current.get(), 0, SEEK_SET) != 0) {
            Fail(path);
            failed = true;
            return false;
        }
        sectors.reset(CdxaUnwrapper::Recognise(head, got) ? new CdxaUnwrapper : nullptr);
        offset = 0;
        return true;
    }

    long Fail(const std::string& path) {
        std::fprintf(stderr, "analyze-ps: cannot read %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return -1;
    }

    std::vector<std::string> paths;
    size_t next = 0;
    File current;
    std::unique_ptr<CdxaUnwrapper> sectors;  // of the current file, when it is CDXA
    uint64_t offset = 0;                     // file bytes read from the current file
    bool failed = false;
};

bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

int Convert(const std::string& output, const std::vector<std::string>& inputs, size_t chunkSize,
            const ExtractOptions& options) {
    for (const std::string& input : inputs) {
        File probe(std::fopen(input.c_str(), "rb"));
        if (!probe) {
            std::fprintf(stderr, "analyze-ps: cannot open %s: %s\n", input.c_str(),
                         std::strerror(errno));
            return 1;
        }
        if (SameFile(input, output)) {
            std::fprintf(stderr, "analyze-ps: the output %s is also an input\n", output.c_str());
            return 1;
        }
    }
    const std::string partial = output + ".partial";
    File out(std::fopen(partial.c_str(), "wb"));
    if (!out) {
        std::fprintf(stderr, "analyze-ps: cannot create %s: %s\n", partial.c_str(),
                     std::strerror(errno));
        return 1;
    }
    std::vector<uint8_t> raw(chunkSize);
    std::vector<uint8_t> chunk(chunkSize + JoinedInput::maxGrowth);
    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    StreamAnalyzer analyzer(options);
    JoinedInput input(inputs);
    bool ok = true;
    for (;;) {
        if (stopSignal != 0) {
            ok = false;
            break;
        }
        size_t produced = 0;
        const long n = input.Read(raw.data(), raw.size(), chunk.data(), &produced);
        if (n < 0) {
            ok = false;
            break;
        }
        // A zero count is the final run; file bytes without stream bytes (the
        // empty sectors of a CDXA file) give no run at all.
        if (n > 0 && produced == 0) continue;
        const uint32_t written =
            analyzer.Analyze(chunk.data(), static_cast<int32_t>(produced), area.data());
        if (std::fwrite(area.data(), 1, written, out.get()) != written) {
            std::fprintf(stderr, "analyze-ps: cannot write %s: %s\n", partial.c_str(),
                         std::strerror(errno));
            ok = false;
            break;
        }
        if (n == 0) break;
    }
    if (const GapCloser* gaps = analyzer.Gaps(); gaps != nullptr && ok) {
        for (const GapCloser::Join& join : gaps->Joins())
            std::fprintf(stderr, "join at %.6f s: %s, hole %.6f s\n", join.atTicks / 90000.0,
                         join.damagedClock ? "damaged pack clock mended" : "clock restart",
                         join.holeTicks / 90000.0);
    }
    if (std::fclose(out.release()) != 0 && ok) {
        std::fprintf(stderr, "analyze-ps: cannot write %s: %s\n", partial.c_str(),
                     std::strerror(errno));
        ok = false;
    }
    std::error_code ec;
    if (ok && stopSignal == 0) {
        std::filesystem::rename(partial, output, ec);
        if (!ec) return 0;
        std::fprintf(stderr, "analyze-ps: cannot write %s: %s\n", output.c_str(),
                     ec.message().c_str());
    }
    std::filesystem::remove(partial, ec);
    if (stopSignal != 0) {
        std::fprintf(stderr, "analyze-ps: stopped; %s removed\n", partial.c_str());
        EndByStopSignal();
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    ExtractOptions options;
    options.CloseGaps = false;
    long chunkSize = defaultChunk;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--chunk" || arg == "--off") {
            if (i + 1 >= argc) return Usage(std::string(arg) + " needs a value");
            const char* value = argv[++i];
            if (arg == "--off") {
                if (!SwitchOff(options, value))
                    return Usage("unknown switch in: " + std::string(value));
                continue;
            }
            char* end = nullptr;
            errno = 0;
            chunkSize = std::strtol(value, &end, 10);
            if (errno != 0 || end == value || *end != '\0' || chunkSize < 1 ||
                chunkSize > StreamAnalyzer::carryCapacity) {
                return Usage("bad chunk size: " + std::string(value));
            }
        } else if (arg == "--close-gaps") {
            options.CloseGaps = true;
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return Usage("unknown option: " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.size() < 2) return Usage("an output and at least one input are needed");
    const std::string output = files.front();
    files.erase(files.begin());
    HandleSignals();
    return Convert(output, files, static_cast<size_t>(chunkSize), options);
}
