/*
 * Runs external programs for tests and captures their standard output and error through files in a
 * TempDir. On POSIX each word is single-quoted into one shell line for std::system. On Windows,
 * programs found as .exe files start directly through CreateProcessW with redirected handles, and
 * other programs go through the host's /bin/sh under wine, which reports back through a status
 * file. Also provides a symlink helper, whole-file read and write that throw on failure, and the
 * command line that runs packwright unattended.
 */
#include "tests/support/Command.h"

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <thread>
#endif

namespace pwtest {

namespace {

// Wraps the word in single quotes and turns each embedded quote into '\'' so the shell sees one
// word: it's becomes 'it'\''s'.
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

#ifdef _WIN32
// The tools run on the Linux side of wine, which maps every drive to a host folder.
std::string HostPath(const std::string& word) {
    // Only paths like C:\x or C:/x, or ones rooted at a single slash, are mapped; \\server paths
    // and relative words pass through unchanged.
    const bool drivePath = word.size() > 2 && std::isalpha(static_cast<unsigned char>(word[0])) &&
                           word[1] == ':' && (word[2] == '\\' || word[2] == '/');
    const bool rootedPath =
        word.size() > 1 && (word[0] == '/' || word[0] == '\\') && word[1] != '/' && word[1] != '\\';
    if (!drivePath && !rootedPath) return word;
    using ToUnix = char*(__cdecl*)(const wchar_t*);
    // The lookup happens once per process; a null result means the wine entry point is absent, and
    // the word is then returned as given.
    static const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix == nullptr) return word;
    const std::wstring full = std::filesystem::absolute(std::filesystem::path(word)).wstring();
    char* unixName = toUnix(full.c_str());
    if (unixName == nullptr) return word;
    // The name is copied before HeapFree releases the buffer the wine function returned.
    std::string result(unixName);
    HeapFree(GetProcessHeap(), 0, unixName);
    return result;
}

namespace {

// Only files on disk are checked, so a bare name such as ffmpeg that resolves through PATH goes to
// the host shell instead.
bool IsWindowsProgram(const std::string& name) {
    std::error_code ec;
    return std::filesystem::exists(name + ".exe", ec) ||
           (name.ends_with(".exe") && std::filesystem::exists(name, ec));
}

// A word in UTF-8 as such (names the ANSI code page cannot hold), else as a path in that page.
std::wstring WideWord(const std::string& word) {
    const int size = static_cast<int>(word.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, word.data(), size, nullptr, 0);
    // MB_ERR_INVALID_CHARS makes the size query fail on bytes that are not UTF-8, and the word is
    // then converted by std::filesystem::path. An empty word yields an empty string.
    if (size > 0 && length <= 0) return std::filesystem::path(word).wstring();
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, word.data(), size, wide.data(), length);
    return wide;
}

// One word of a Windows command line, as CommandLineToArgvW reads it back.
std::wstring QuoteWindows(const std::string& word) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : WideWord(word)) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: there they are doubled and one more escapes the
        // quote. For example, a\"b becomes a\\\"b.
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// Programs of this build run here, with their output in files.
CommandResult RunWindowsProgram(const std::vector<std::string>& args) {
    TempDir scratch;
    const auto out = scratch / "out";
    const auto err = scratch / "err";
    std::wstring line;
    for (const std::string& arg : args)
        line += QuoteWindows(arg) + L" ";
    // The handles must be inheritable, and CreateProcessW is called with inheritance on, for the
    // child to write into the files.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto create = [&](const std::filesystem::path& file, DWORD access, DWORD disposition) {
        return CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inherit, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = create("NUL", GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = create(out, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = create(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION process{};
    CommandResult result;
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The parent's copies are closed at once so that only the child holds the files. If the start
    // failed, the result keeps exit code -1 and empty text.
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        CloseHandle(handle);
    if (!started) return result;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(process.hProcess, &code)) result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Output is read only after the process has ended, so the files are complete.
    result.output = ReadText(out);
    result.errors = ReadText(err);
    return result;
}

}  // namespace

// Under wine, CreateProcess of a host (ELF) program starts it on the host,
// but its end and exit code are not reported back: the shell around it
// leaves the exit code in a file, renamed into place when complete, and the
// test waits for that file.
CommandResult RunCommand(const std::vector<std::string>& args) {
    if (!args.empty() && IsWindowsProgram(args[0])) return RunWindowsProgram(args);
    TempDir scratch;
    const auto out = scratch / "out";
    const auto err = scratch / "err";
    const auto status = scratch / "status";
    // PATH is set explicitly so that the host tools are found regardless of the environment wine
    // passes on.
    std::string script = "PATH=/usr/local/bin:/usr/bin:/bin; export PATH; ";
    for (const std::string& arg : args)
        script += Quote(HostPath(arg)) + " ";
    // The exit status goes to a .part file first and is renamed into place, so the status file's
    // existence means its text is complete.
    script += "> " + Quote(HostPath(out.string())) + " 2> " + Quote(HostPath(err.string())) +
              " < /dev/null; echo $? > " + Quote(HostPath(status.string()) + ".part") + " && mv " +
              Quote(HostPath(status.string()) + ".part") + " " + Quote(HostPath(status.string()));
    std::wstring line = L"Z:\\bin\\sh -c \"";
    for (char c : script) {
        // Double quotes are escaped for the Windows command line; each byte is widened on its own,
        // so only ASCII survives unchanged.
        if (c == '"') line += L'\\';
        line += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    line += L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    CommandResult result;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        result.errors = "cannot start the host shell";
        return result;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // Polls every 10 ms with no time limit; the status text, such as "0" plus a newline, is parsed
    // by std::stoi.
    while (!std::filesystem::exists(status))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result.exitCode = std::stoi(ReadText(status));
    result.output = ReadText(out);
    result.errors = ReadText(err);
    return result;
}
#else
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
#endif

#ifdef _WIN32
const char* const kNoSymlinksReason =
    "Windows makes them only with a privilege or in developer mode, and wine's links are not "
    "followed as the system's are";

bool TryCreateSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    const bool underWine =
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    // Under wine no link is attempted, and the function returns false.
    if (underWine) return false;
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return CreateSymbolicLinkW(link.wstring().c_str(), target.wstring().c_str(), kUnprivileged) !=
           0;
}
#else
const char* const kNoSymlinksReason = "";

bool TryCreateSymlink(const std::filesystem::path& target, const std::filesystem::path& link) {
    // Failure is reported by the exception create_symlink throws, not by a false return.
    std::filesystem::create_symlink(target, link);
    return true;
}
#endif

std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Throws instead of returning an empty vector, so a missing file cannot pass for an empty one.
    if (!in) throw std::runtime_error("cannot read " + file.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream state is checked after the write, so a failed open or write both throw.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::string> UnattendedPackwright(const std::filesystem::path& home,
                                              const std::vector<std::string>& arguments,
                                              const std::vector<std::string>& environment) {
    // env -u removes display and session-bus variables, and the XDG variables place settings and
    // state under home. The extra environment words follow, so a repeated name overrides these.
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
