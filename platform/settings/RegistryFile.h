// One registry file (registry.reg in a folder) read anew for every use and
// changed under a lock file, so that instances of the program running at
// the same time do not lose each other's values. A file with unreadable
// lines still serves what can be read; before the first change replaces it,
// the file as it was is kept beside it as registry.reg.bad.
// Not synchronised; each object may be used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/settings/RegDocument.h"

namespace settings {

class RegistryFile {
  public:
    // A read-only file is never written and never locked.
    RegistryFile(std::string folder, bool readOnly);

    const std::string& Folder() const { return folder_; }
    bool ReadOnly() const { return readOnly_; }

    // The file's image now; empty when there is no file, nothing when the
    // file cannot be read (reported, see StoreHealth.h). An unchanged file
    // is parsed once per process.
    std::optional<RegDocument> Load() const;
    // The same without a copy; null when the file cannot be read.
    std::shared_ptr<const RegDocument> LoadShared() const;

    // Under the lock: reads the file again, lets `change` edit its image and,
    // when the text differs from the file's, replaces the file. False when
    // `change` returns false, when the file cannot be read, and when
    // anything fails on the way (reported, see StoreHealth.h); the file is
    // then as it was. The lock is waited for at most FileLock::kDefaultWait,
    // and after one such wait ran out, not again in this process.
    bool Update(const std::function<bool(RegDocument&)>& change);

    // Whether an Update could write now (the lock, a new file beside the
    // file, the file not immutable), without changing anything; a failure is
    // reported as Update's would be.
    bool CheckWritable();

  private:
    std::string folder_;
    bool readOnly_;
};

}  // namespace settings
