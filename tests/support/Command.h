#pragma once

// Running external programs from tests (ffmpeg, ffprobe, the developer tools)
// and reading and writing whole files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace pwtest {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs args[0] with the other args, each passed as one word (quoted for the
// shell), and captures both output streams.
CommandResult RunCommand(const std::vector<std::string>& args);

#ifdef _WIN32
// A path of this Windows process as the host names it (under wine).
std::string HostPath(const std::string& path);
#endif

// Makes `link` a symbolic link to `target`; false where links cannot be made.
bool TryCreateSymlink(const std::filesystem::path& target, const std::filesystem::path& link);
// Why links cannot be made on this platform, for the tests that skip.
extern const char* const kNoSymlinksReason;

// The command that runs the packwright executable with arguments as a server would: no display,
// no session bus, settings and state below home; environment adds NAME=VALUE words.
std::vector<std::string> UnattendedPackwright(const std::filesystem::path& home,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment = {});

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace pwtest
