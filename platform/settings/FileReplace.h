// Whole-file reads and atomic whole-file replacement: readers see the old
// file or the new one, never a part, and a crash leaves one of the two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace settings {

enum class ReadStatus { Ok, Missing, Failed };

struct FileContent {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
};

// Missing only when the file does not exist; a folder, a special file or a
// file larger than `maxBytes` is Failed, like any read error.
FileContent ReadWholeFile(const std::string& path, size_t maxBytes);

// Creates the folder and any missing parents (new ones private to the user).
bool MakeFolders(const std::string& path);

// Writes `bytes` to a temporary file in `folder`, flushes it to the disk and
// renames it over folder/name, then flushes the folder. On failure the old
// file is untouched and no temporary file is left.
bool ReplaceFileAtomically(const std::string& folder, const std::string& name,
                           std::string_view bytes);

}  // namespace settings
