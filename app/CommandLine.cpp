#include "app/CommandLine.h"

#include <filesystem>
#include <system_error>

namespace {

// Characters 2 and 3 (1-based) are `pair`.
bool HasPairAt2(const XString& s, const char16_t* pair) {
    return s.length() >= 3 && s[1] == pair[0] && s[2] == pair[1];
}

bool IsSwitch(const XString& s) {
    return !s.empty() && (s[0] == u'/' || s[0] == u'\\' || s[0] == u'-');
}

// The argument as an absolute path when it names an existing regular file.
bool ExistingFile(const XString& argument, const XString& currentFolder, XString& absolute) {
    if (argument.empty()) return false;
    std::filesystem::path path(argument.ToOsName());
    if (path.is_relative()) {
        if (currentFolder.empty()) return false;
        path = std::filesystem::path(currentFolder.ToOsName()) / path;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    absolute = XString::FromOsName(path.lexically_normal().native());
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
        if (HasPairAt2(s, u"i:") && files.empty()) {
            if (s.length() == 3) continue;
            actions.push_back({Kind::Inputs, s.Substr(3)});
            break;
        }
        XString absolute;
        if (ExistingFile(s, currentFolder, absolute)) {
            if (!files.empty()) files += u'|';
            files += absolute;
        }
    }
    if (!files.empty()) actions.push_back({Kind::Inputs, files});

    for (const XString& s : arguments) {
        if (!IsSwitch(s)) continue;
        if (HasPairAt2(s, u"o:")) {
            if (s.length() > 3) actions.push_back({Kind::Outputs, s.Substr(3)});
            continue;
        }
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

XString AbsolutePath(const XString& name, const XString& currentFolder) {
    if (name.empty()) return name;
    std::filesystem::path path(name.ToOsName());
    if (path.is_relative() && !currentFolder.empty())
        path = std::filesystem::path(currentFolder.ToOsName()) / path;
    return XString::FromOsName(path.lexically_normal().native());
}

XString CurrentFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? XString() : XString::FromOsName(folder.native());
}
