// File services of the report run (an ordinary process, not a signal
// handler): finding the dump named on the command line and writing the
// readme beside it. Paths are operating-system names (UTF-8 bytes).
#pragma once

#include <cstddef>
#include <string>

namespace crash {

// The real path of `dumpPath` when it is an existing regular file directly
// inside `folder`, both compared after resolving links and ".."; empty for
// anything else, so a path from the command line cannot point elsewhere.
std::string ResolveDumpInFolder(const std::string& dumpPath, const std::string& folder);

// Creates or replaces `path` with `size` bytes. A link at that name is not
// followed. False when the file could not be written completely.
bool WriteWholeFile(const std::string& path, const void* bytes, size_t size);

}  // namespace crash
