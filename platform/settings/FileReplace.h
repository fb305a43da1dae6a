// Whole-file reads and atomic whole-file replacement: readers see the old
// file or the new one, never a part, and a crash leaves one of the two.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

enum class ReadStatus { Ok, Missing, Failed };

// Which file, in which state: equal identities mean the same bytes, since the
// file is only ever replaced whole (a new inode) or touched (new times).
struct FileIdentity {
    unsigned long long device = 0, inode = 0, size = 0;
    long long modified = 0, changed = 0;  // nanoseconds
    bool operator==(const FileIdentity&) const = default;
};

struct FileContent {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string error;      // why a read Failed
    FileIdentity identity;  // of the file read, when Ok
};

// The identity of the file at `path` now; nothing when it cannot be looked at.
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Missing only when the file does not exist; a folder, a special file or a
// file larger than `maxBytes` is Failed, like any read error.
FileContent ReadWholeFile(const std::string& path, size_t maxBytes);

// Creates the folder and any missing parents (new ones private to the user).
bool MakeFolders(const std::string& path);

// Writes `bytes` to a temporary file in `folder`, flushes it to the disk and
// renames it over folder/name, then flushes the folder. On failure the old
// file is untouched and no temporary file is left, and `error` (when given)
// says why.
bool ReplaceFileAtomically(const std::string& folder, const std::string& name,
                           std::string_view bytes, std::string* error = nullptr);

// Whether ReplaceFileAtomically(folder, name, ...) could succeed now: a new
// file can be made in `folder` and folder/name is not immutable. Writes
// nothing that stays; `error` (when given) says why not.
bool CanReplaceFile(const std::string& folder, const std::string& name,
                    std::string* error = nullptr);

}  // namespace settings
