#include "platform/settings/RegistryFile.h"

#include <cstdlib>
#include <memory>

#include "platform/os/DebugOutput.h"
#include "platform/settings/FileLock.h"
#include "platform/settings/FileReplace.h"
#include "platform/settings/RegText.h"
#include "platform/settings/SettingsFolders.h"

namespace settings {

namespace {

// Far above any settings file the program writes; a larger file is not read.
constexpr size_t kMaxFileBytes = 16 << 20;

void ReportKeptAside(const std::string& path, const std::vector<std::string>& problems) {
    std::string text = "Settings: " + path + " has " + std::to_string(problems.size()) +
                       " unreadable line(s) (" + problems.front() +
                       "); what could be read is kept, and the file as it was is saved as " + path +
                       ".bad";
    os::DebugOutput(text);
}

// The file a link points to, so that a linked file (kept with other
// configuration files elsewhere, say) stays a link; the path itself otherwise.
std::string ResolvedPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : path;
}

}  // namespace

RegistryFile::RegistryFile(std::string folder, bool readOnly)
    : folder_(std::move(folder)), readOnly_(readOnly) {}

std::optional<RegDocument> RegistryFile::Load() const {
    FileContent content = ReadWholeFile(folder_ + "/" + kRegistryFileName, kMaxFileBytes);
    if (content.status == ReadStatus::Failed) return std::nullopt;
    if (content.status == ReadStatus::Missing) return RegDocument();
    return ParseRegText(content.bytes).document;
}

bool RegistryFile::Update(const std::function<bool(RegDocument&)>& change) {
    if (readOnly_ || !MakeFolders(folder_)) return false;
    FileLock lock(folder_ + "/" + kRegistryFileName + ".lock");
    if (!lock.Held()) return false;
    std::string path = folder_ + "/" + kRegistryFileName;
    FileContent content = ReadWholeFile(path, kMaxFileBytes);
    // What cannot be read is never replaced.
    if (content.status == ReadStatus::Failed) return false;
    RegParseResult parsed = ParseRegText(content.bytes);
    if (!change(parsed.document)) return false;
    std::string text = FormatRegText(parsed.document);
    if (content.status == ReadStatus::Ok && text == content.bytes) return true;
    if (!parsed.problems.empty()) {
        if (!ReplaceFileAtomically(folder_, std::string(kRegistryFileName) + ".bad",
                                   content.bytes)) {
            return false;
        }
        ReportKeptAside(path, parsed.problems);
    }
    std::string target = ResolvedPath(path);
    size_t slash = target.find_last_of('/');
    return ReplaceFileAtomically(target.substr(0, slash), target.substr(slash + 1), text);
}

}  // namespace settings
