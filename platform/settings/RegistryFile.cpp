#include "platform/settings/RegistryFile.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "platform/os/DebugOutput.h"
#include "platform/settings/FileLock.h"
#include "platform/settings/FileReplace.h"
#include "platform/settings/RegText.h"
#include "platform/settings/SettingsFolders.h"
#include "platform/settings/StoreHealth.h"

namespace settings {

namespace {

// Far above any settings file the program writes; a larger file is not read.
constexpr size_t kMaxFileBytes = 16 << 20;

// A lock that timed out once is not waited for again in this process: a start that changes
// several values would otherwise stand still for each.
std::atomic<bool> lockTimedOut{false};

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

// The last parse of each file, reused while the file is unchanged: every read of a value looks
// at the file, and a large file must not be parsed again for each.
struct ParsedFile {
    FileIdentity identity;
    std::shared_ptr<const RegParseResult> parsed;
};
std::mutex parsedMutex;
std::map<std::string, ParsedFile>& ParsedFiles() {
    static std::map<std::string, ParsedFile> files;
    return files;
}

std::shared_ptr<const RegParseResult> Parsed(const std::string& path, const FileContent& content) {
    {
        std::lock_guard<std::mutex> lock(parsedMutex);
        auto found = ParsedFiles().find(path);
        if (found != ParsedFiles().end() && found->second.identity == content.identity)
            return found->second.parsed;
    }
    auto parsed = std::make_shared<const RegParseResult>(ParseRegText(content.bytes));
    std::lock_guard<std::mutex> lock(parsedMutex);
    ParsedFiles()[path] = ParsedFile{content.identity, parsed};
    return parsed;
}

std::shared_ptr<const RegParseResult> CachedParse(const std::string& path) {
    const std::optional<FileIdentity> now = IdentityOf(path);
    if (!now) return nullptr;
    std::lock_guard<std::mutex> lock(parsedMutex);
    auto found = ParsedFiles().find(path);
    if (found == ParsedFiles().end() || !(found->second.identity == *now)) return nullptr;
    return found->second.parsed;
}

bool NotKept(const std::string& path, const std::string& why) {
    ReportFallback(path, "cannot be written (" + why + "), so changes are not kept");
    return false;
}

bool Unreadable(const std::string& path, const std::string& why) {
    ReportFallback(
        path, "cannot be read (" + why + "), so the defaults are used and changes are not kept");
    return false;
}

// The lock, waited for as long as a holder may keep it, or once it timed out not at all.
bool TakeLock(const std::string& path, std::optional<FileLock>& lock) {
    lock.emplace(path + ".lock",
                 lockTimedOut ? std::chrono::milliseconds(0) : FileLock::kDefaultWait);
    if (lock->Held()) return true;
    if (!lock->TimedOut()) return NotKept(path, lock->Error());
    lockTimedOut = true;
    return NotKept(path, "another process has held the lock file for more than " +
                             std::to_string(FileLock::kDefaultWait.count() / 1000) + " s");
}

}  // namespace

RegistryFile::RegistryFile(std::string folder, bool readOnly)
    : folder_(std::move(folder)), readOnly_(readOnly) {}

std::shared_ptr<const RegDocument> RegistryFile::LoadShared() const {
    const std::string path = folder_ + "/" + kRegistryFileName;
    if (std::shared_ptr<const RegParseResult> cached = CachedParse(path))
        return std::shared_ptr<const RegDocument>(cached, &cached->document);
    FileContent content = ReadWholeFile(path, kMaxFileBytes);
    if (content.status == ReadStatus::Failed) {
        Unreadable(path, content.error);
        return nullptr;
    }
    if (content.status == ReadStatus::Missing) return std::make_shared<const RegDocument>();
    std::shared_ptr<const RegParseResult> parsed = Parsed(path, content);
    return std::shared_ptr<const RegDocument>(parsed, &parsed->document);
}

bool RegistryFile::CheckWritable() {
    if (readOnly_) return false;
    std::string path = folder_ + "/" + kRegistryFileName;
    if (!MakeFolders(folder_)) return NotKept(path, "its folder cannot be made");
    std::optional<FileLock> lock;
    if (!TakeLock(path, lock)) return false;
    std::string target = ResolvedPath(path);
    size_t slash = target.find_last_of('/');
    std::string error;
    if (!CanReplaceFile(target.substr(0, slash), target.substr(slash + 1), &error))
        return NotKept(path, error);
    return true;
}

std::optional<RegDocument> RegistryFile::Load() const {
    std::shared_ptr<const RegDocument> document = LoadShared();
    if (!document) return std::nullopt;
    return *document;
}

bool RegistryFile::Update(const std::function<bool(RegDocument&)>& change) {
    if (readOnly_) return false;
    std::string path = folder_ + "/" + kRegistryFileName;
    auto notKept = [&path](const std::string& why) { return NotKept(path, why); };
    if (!MakeFolders(folder_)) return notKept("its folder cannot be made");
    std::optional<FileLock> lock;
    if (!TakeLock(path, lock)) return false;
    FileContent content = ReadWholeFile(path, kMaxFileBytes);
    // What cannot be read is never replaced.
    if (content.status == ReadStatus::Failed) return Unreadable(path, content.error);
    RegParseResult parsed;
    if (content.status == ReadStatus::Ok) parsed = *Parsed(path, content);
    if (!change(parsed.document)) return false;
    std::string text = FormatRegText(parsed.document);
    if (content.status == ReadStatus::Ok && text == content.bytes) return true;
    std::string error;
    if (!parsed.problems.empty()) {
        if (!ReplaceFileAtomically(folder_, std::string(kRegistryFileName) + ".bad", content.bytes,
                                   &error)) {
            return notKept(error);
        }
        ReportKeptAside(path, parsed.problems);
    }
    std::string target = ResolvedPath(path);
    size_t slash = target.find_last_of('/');
    if (!ReplaceFileAtomically(target.substr(0, slash), target.substr(slash + 1), text, &error))
        return notKept(error);
    // What was just written is known: the next read need not parse it again.
    if (const std::optional<FileIdentity> identity = IdentityOf(path)) {
        auto written = std::make_shared<RegParseResult>();
        written->document = std::move(parsed.document);
        std::lock_guard<std::mutex> guard(parsedMutex);
        ParsedFiles()[path] = ParsedFile{*identity, std::move(written)};
    }
    return true;
}

}  // namespace settings
