// Helpers of the crash handler tests: running a program with extra
// environment variables and a time limit, and reading a minidump back with
// every offset checked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace crashtest {

struct ProcessResult {
    bool timedOut = false;
    int exitCode = -1;     // when it exited
    int signalNumber = 0;  // when a signal ended it
    std::string output;    // standard output and standard error together
};

// Runs argv[0] (no shell) with `environment` ("NAME=value") added to ours.
ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, int timeoutSeconds);

struct DumpException {
    uint32_t threadId = 0;
    uint32_t signalNumber = 0;
    uint32_t siCode = 0;
    uint64_t address = 0;
    uint64_t mappedCode = 0;
    uint64_t instructionAddress = 0;
};

struct DumpModule {
    std::string name;
    std::vector<uint8_t> buildId;
};

struct DumpMemory {
    uint64_t start = 0;
    uint32_t size = 0;
};

// Throws std::out_of_range when the file is cut or an offset points outside.
class MinidumpReader {
  public:
    explicit MinidumpReader(std::vector<uint8_t> bytes);

    uint64_t Flags() const;
    std::vector<uint32_t> StreamTypes() const;
    std::optional<DumpException> Exception() const;
    std::vector<DumpModule> Modules() const;
    std::vector<DumpMemory> Memory() const;
    uint32_t ThreadCount() const;
    std::string Text(uint32_t streamType) const;

  private:
    struct Location {
        uint32_t size;
        uint32_t rva;
    };
    std::optional<Location> Find(uint32_t type) const;
    uint32_t U32(size_t offset) const;
    uint64_t U64(size_t offset) const;
    void Check(size_t offset, size_t size) const;

    std::vector<uint8_t> bytes_;
};

}  // namespace crashtest
