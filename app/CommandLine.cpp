/*
 * Turns the program's argument words into an ordered list of CommandAction values, and converts
 * names between XString and std::filesystem paths. ParseCommandLine makes two passes over the same
 * words: the first settles the single input list, the second collects switches in argument order.
 * ExistingFile and AbsolutePath resolve relative names against a folder the caller passes in,
 * usually the result of CurrentFolder. ProgramArguments prefers the system's wide argument list
 * and falls back to main's bytes through ArgumentsOf.
 */
#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

#include "platform/os/Arguments.h"

namespace {

// Paths are UTF-16 on Windows and byte strings elsewhere; names cross over
// unchanged either way.
std::filesystem::path PathOf(const XString& name) {
#ifdef _WIN32
    return std::filesystem::path(std::u16string(name.c_str(), name.length()));
#else
    return std::filesystem::path(name.ToOsName());
#endif
}

XString NameOf(const std::filesystem::path& path) {
#ifdef _WIN32
    return XString(path.u16string());
#else
    return XString::FromOsName(path.native());
#endif
}

// Characters 2 and 3 (1-based) are `pair`.
bool HasPairAt2(const XString& s, const char16_t* pair) {
    // Only indexes 1 and 2 are compared; the first character is not checked here, so a length of
    // exactly 3 means the pair with nothing after it.
    return s.length() >= 3 && s[1] == pair[0] && s[2] == pair[1];
}

bool IsSwitch(const XString& s) {
    return !s.empty() && (s[0] == u'/' || s[0] == u'\\' || s[0] == u'-');
}

// The argument as an absolute path when it names an existing regular file.
bool ExistingFile(const XString& argument, const XString& currentFolder, XString& absolute) {
    if (argument.empty()) return false;
    std::filesystem::path path = PathOf(argument);
    if (path.is_relative()) {
        // A relative name cannot be resolved without a folder, so it counts as no file.
        if (currentFolder.empty()) return false;
        path = PathOf(currentFolder) / path;
    }
    std::error_code error;
    // The error_code overload makes a missing file or a failed status query give false instead of
    // throwing.
    if (!std::filesystem::is_regular_file(path, error)) return false;
    absolute = NameOf(path.lexically_normal());
    return true;
}

}  // namespace

std::vector<CommandAction> ParseCommandLine(const std::vector<XString>& arguments,
                                            const XString& currentFolder) {
    using Kind = CommandAction::Kind;
    std::vector<CommandAction> actions;

    // The first "i:" list, unless an existing file comes first: then every existing file named.
    XString files;
    for (const XString& s : arguments) {
        // Once an existing file has been collected, later "i:" words are no longer read as lists
        // and only get the existence test. With {"a.vob", "-i:b|c"} and a.vob existing the inputs
        // are the absolute a.vob; with {"-i:b|c", "a.vob"} they are "b|c".
        if (HasPairAt2(s, u"i:") && files.empty()) {
            // An empty "i:" is skipped and the scan goes on, so a later "i:" or existing file can
            // still give the inputs.
            if (s.length() == 3) continue;
            actions.push_back({Kind::Inputs, s.Substr(3)});
            // Ending the pass leaves files empty, so this is the only Inputs action.
            break;
        }
        XString absolute;
        if (ExistingFile(s, currentFolder, absolute)) {
            if (!files.empty()) files += u'|';
            files += absolute;
        }
    }
    // Pushed before the switch pass, so Inputs always comes first.
    if (!files.empty()) actions.push_back({Kind::Inputs, files});

    for (const XString& s : arguments) {
        if (!IsSwitch(s)) continue;
        if (HasPairAt2(s, u"o:")) {
            // Each non-empty "o:" gives its own Outputs action; an empty one gives none.
            if (s.length() > 3) actions.push_back({Kind::Outputs, s.Substr(3)});
            continue;
        }
        // Everything after the switch character, compared exactly, so "-Run" or "-C" match
        // nothing, and neither do "-i:" words.
        const XString word = s.Substr(1);
        if (word == u"c")
            actions.push_back({Kind::Close, {}});
        else if (word == u"run")
            actions.push_back({Kind::Run, {}});
        else if (word == u"npy")
            actions.push_back({Kind::OverwriteYes, {}});
        else if (word == u"npn")
            actions.push_back({Kind::OverwriteNo, {}});
        else if (word == u"1")
            actions.push_back({Kind::Join, {}});
    }
    return actions;
}

std::vector<XString> ArgumentsOf(int argc, char** argv) {
    std::vector<XString> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(XString::FromOsName(argv[i]));
    return arguments;
}

std::vector<XString> ProgramArguments(int argc, char** argv) {
    const auto wide = os::WideArguments();
    // No wide list from the system: main's bytes are used.
    if (!wide) return ArgumentsOf(argc, argv);
    std::vector<XString> arguments;
    for (const std::u16string& word : *wide)
        arguments.emplace_back(std::u16string_view(word));
    return arguments;
}

XString AbsolutePath(const XString& name, const XString& currentFolder) {
    if (name.empty()) return name;
    std::filesystem::path path = PathOf(name);
    // With an empty folder a relative name stays relative, though it is still normalised below.
    if (path.is_relative() && !currentFolder.empty()) path = PathOf(currentFolder) / path;
    return NameOf(path.lexically_normal());
}

XString CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    // A failed query gives an empty folder, which ExistingFile and AbsolutePath treat as no
    // folder.
    return error ? XString() : NameOf(folder);
}
