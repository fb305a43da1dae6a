#include "tests/support/Command.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace pwtest {

namespace {

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& args) {
    TempDir scratch;
    std::string line;
    for (const std::string& arg : args)
        line += Quote(arg) + " ";
    const auto out = scratch / "out";
    const auto err = scratch / "err";
    line += "> " + Quote(out.string()) + " 2> " + Quote(err.string()) + " < /dev/null";
    CommandResult result;
    const int status = std::system(line.c_str());
    // std::system returns a wait status on POSIX systems.
    result.exitCode = status >= 0 && (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;
    result.output = ReadText(out);
    result.errors = ReadText(err);
    return result;
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> UnattendedPackwright(const std::filesystem::path& home,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment) {
    std::vector<std::string> command = {"env",
                                        "-u",
                                        "DISPLAY",
                                        "-u",
                                        "WAYLAND_DISPLAY",
                                        "-u",
                                        "QT_QPA_PLATFORM",
                                        "-u",
                                        "DBUS_SESSION_BUS_ADDRESS",
                                        "XDG_CONFIG_HOME=" + (home / "config").string(),
                                        "XDG_STATE_HOME=" + (home / "state").string()};
    command.insert(command.end(), environment.begin(), environment.end());
    command.push_back(std::string(PW_TEST_BINARY_DIR) + "/packwright");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

}  // namespace pwtest
