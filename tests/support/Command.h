#pragma once

// Running external programs from tests (ffmpeg, ffprobe, the developer tools)
// and scratch folders that tests running in parallel do not share.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pwtest {

struct CommandResult {
    int exitCode = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

// Runs args[0] with the other args, each passed as one word (quoted for the
// shell), and captures both output streams.
CommandResult RunCommand(const std::vector<std::string>& args);

// A fresh folder below the system temp folder, removed with its contents.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

  private:
    std::filesystem::path path;
};

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);

}  // namespace pwtest
