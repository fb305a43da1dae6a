#pragma once

// A scratch folder of one test's own, so tests running in parallel never
// share files; removed with its contents, read-only leftovers included.

#include <filesystem>
#include <string>

namespace pwtest {

class TempDir {
  public:
    // A fresh folder below `base` (the system temp folder when empty).
    explicit TempDir(const std::filesystem::path& base = {});
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::filesystem::path operator/(const std::string& name) const { return path / name; }

  private:
    std::filesystem::path path;
};

}  // namespace pwtest
