// Runs a fuzz target's entry point once on every file named on the command
// line, or on every file in a named folder (in name order), without libFuzzer:
// the kept corpus becomes an ordinary test in any build. A crash or a failed
// check inside the target ends the program abnormally; a missing or empty
// corpus, or a file that cannot be read, makes it exit with 1.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

bool Replay(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) {
        std::fprintf(stderr, "replay: cannot read %s\n", file.string().c_str());
        return false;
    }
    // Each input in an allocation of its own size, as libFuzzer gives it: a read past its end
    // is caught under the sanitizers.
    bytes.shrink_to_fit();
    LLVMFuzzerTestOneInput(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        const fs::path named(argv[i]);
        std::error_code ec;
        if (fs::is_directory(named, ec)) {
            for (const fs::directory_entry& entry : fs::directory_iterator(named, ec))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else if (fs::is_regular_file(named, ec)) {
            files.push_back(named);
        } else {
            std::fprintf(stderr, "replay: no such file or folder: %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 1;
    }
    for (const fs::path& file : files) {
        std::printf("replay: %s\n", file.string().c_str());
        std::fflush(stdout);
        if (!Replay(file)) return 1;
    }
    std::printf("replay: %zu inputs, all passed\n", files.size());
    return 0;
}
