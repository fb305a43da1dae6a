/*
 * Helpers for the crash tests. RunProcess starts a program with posix_spawn, gathers its stdout
 * and stderr through one pipe until the pipe closes or a deadline passes, and reports how the
 * process ended. MinidumpReader reads little-endian fields of a dump at fixed offsets: U32 and the
 * stream readers call Check before touching bytes, so a short dump throws std::out_of_range. Find
 * looks streams up in the header's directory, and each reader interprets the bytes of one stream.
 */
#include "tests/platform/crash/crash_test_support.h"

#include <chrono>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace crashtest {

ProcessResult RunProcess(const std::vector<std::string>& argv,
                         const std::vector<std::string>& environment, int timeoutSeconds) {
    ProcessResult result;
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
        envText.emplace_back(*e);
    for (const std::string& added : environment) {
        // The prefix keeps the '=', so "A=" does not match an entry named "AB".
        const std::string name = added.substr(0, added.find('=') + 1);
        // rfind at position 0 is a prefix test.
        std::erase_if(envText, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
        envText.push_back(added);
    }
    std::vector<char*> args, env;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : envText)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);

    int pipeFds[2];
    // With O_CLOEXEC the read end is not left open in the child; the dup2 actions below put the
    // write end on descriptors 1 and 2, and dup2 leaves those without the flag.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input comes from /dev/null, so the child never waits for input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    // With posix_spawn rather than posix_spawnp there is no PATH search, so args[0] must be a
    // path; failure comes back as an error number, not through errno.
    const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write end so that read reports end of file once the child's copies are
    // closed.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
    }

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Past the deadline the child is killed, and the output read so far is kept.
        if (left.count() <= 0) {
            result.timedOut = true;
            kill(pid, SIGKILL);
            break;
        }
        pollfd p = {pipeFds[0], POLLIN, 0};
        // A poll that times out or is interrupted goes back to the deadline check.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        // 0 means end of file, when every write end is closed.
        if (n <= 0) break;
        result.output.append(buffer, static_cast<size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child, killed or not; only the field matching how it ended is set, and the other
    // keeps its default.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signalNumber = WTERMSIG(status);
    return result;
}

MinidumpReader::MinidumpReader(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    // The first word must match the minidump signature.
    if (U32(0) != 0x504D444D) throw std::out_of_range("not a minidump");
}

void MinidumpReader::Check(size_t offset, size_t size) const {
    // Checking offset first and then comparing size with the space left never computes offset +
    // size, so huge values cannot wrap past the test.
    if (offset > bytes_.size() || size > bytes_.size() - offset)
        throw std::out_of_range("minidump offset outside the file");
}

uint32_t MinidumpReader::U32(size_t offset) const {
    Check(offset, 4);
    uint32_t v = 0;
    // Builds the value from the highest byte down, so the byte at offset + 3 ends up most
    // significant.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | bytes_[offset + size_t(i)];
    return v;
}

uint64_t MinidumpReader::U64(size_t offset) const {
    // The low word comes first in the file.
    return U32(offset) | uint64_t(U32(offset + 4)) << 32;
}

uint64_t MinidumpReader::Flags() const {
    return U64(24);
}

std::vector<uint32_t> MinidumpReader::StreamTypes() const {
    std::vector<uint32_t> types;
    // The header gives the stream count at offset 8 and the directory's offset at 12; each
    // directory entry is 12 bytes and starts with the stream type.
    const uint32_t count = U32(8), directory = U32(12);
    for (uint32_t i = 0; i < count; ++i)
        types.push_back(U32(directory + 12 * size_t(i)));
    return types;
}

std::optional<MinidumpReader::Location> MinidumpReader::Find(uint32_t type) const {
    const uint32_t count = U32(8), directory = U32(12);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = directory + 12 * size_t(i);
        if (U32(entry) != type) continue;
        Location where{U32(entry + 4), U32(entry + 8)};
        // The first entry of the type wins, and its range is checked here, so callers may read
        // inside it.
        Check(where.rva, where.size);
        return where;
    }
    return std::nullopt;
}

std::optional<DumpException> MinidumpReader::Exception() const {
    const auto where = Find(6);
    if (!where) return std::nullopt;
    // The stream must hold 168 bytes; mappedCode and instructionAddress are read only when the
    // word at offset 32 is at least 2, and otherwise keep DumpException's defaults.
    Check(where->rva, 168);
    DumpException e;
    e.threadId = U32(where->rva);
    e.signalNumber = U32(where->rva + 8);
    e.siCode = U32(where->rva + 12);
    e.address = U64(where->rva + 24);
    if (U32(where->rva + 32) >= 2) {
        e.mappedCode = U64(where->rva + 40);
        e.instructionAddress = U64(where->rva + 48);
    }
    return e;
}

std::vector<DumpModule> MinidumpReader::Modules() const {
    std::vector<DumpModule> modules;
    const auto where = Find(4);
    if (!where) return modules;
    const uint32_t count = U32(where->rva);
    for (uint32_t i = 0; i < count; ++i) {
        // A count word followed by records of 108 bytes.
        const size_t record = where->rva + 4 + 108 * size_t(i);
        Check(record, 108);
        DumpModule m;
        const uint32_t nameRva = U32(record + 20);
        // The name is a length in bytes followed by 2-byte units, and only the first byte of each
        // unit is kept.
        const uint32_t nameBytes = U32(nameRva);
        Check(nameRva + 4, nameBytes);
        for (uint32_t k = 0; k < nameBytes; k += 2)
            m.name.push_back(static_cast<char>(bytes_[nameRva + 4 + k]));  // ASCII names here
        const uint32_t cvSize = U32(record + 76), cvRva = U32(record + 80);
        if (cvSize > 4) {
            Check(cvRva, cvSize);
            // Only a record whose first word matches this value gives a build ID, which is the
            // bytes after that word.
            if (U32(cvRva) == 0x4270454C)
                m.buildId.assign(bytes_.begin() + cvRva + 4, bytes_.begin() + cvRva + cvSize);
        }
        modules.push_back(m);
    }
    return modules;
}

std::vector<DumpMemory> MinidumpReader::Memory() const {
    std::vector<DumpMemory> ranges;
    const auto where = Find(5);
    if (!where) return ranges;
    const uint32_t count = U32(where->rva);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t d = where->rva + 4 + 16 * size_t(i);
        // Descriptors of 16 bytes: start address, a 32-bit size at 8 and the data's offset at 12;
        // the data is checked but not copied.
        DumpMemory m{U64(d), U32(d + 8)};
        Check(U32(d + 12), m.size);
        ranges.push_back(m);
    }
    return ranges;
}

uint32_t MinidumpReader::ThreadCount() const {
    const auto where = Find(3);
    // The first word of the thread list is its count; an absent list counts as 0.
    return where ? U32(where->rva) : 0;
}

std::string MinidumpReader::Text(uint32_t streamType) const {
    const auto where = Find(streamType);
    if (!where) return {};
    // The stream's raw bytes, with any terminating zero bytes left in; empty when no stream has
    // that type.
    return std::string(bytes_.begin() + where->rva, bytes_.begin() + where->rva + where->size);
}

}  // namespace crashtest
