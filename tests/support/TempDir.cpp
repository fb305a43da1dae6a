/*
 * TempDir's constructor makes a fresh, uniquely named folder and its destructor deletes it with
 * its contents. The destructor passes an error code to every filesystem call, so cleanup problems
 * are ignored rather than thrown.
 */
#include "tests/support/TempDir.h"

#include <atomic>
#include <random>
#include <stdexcept>

namespace pwtest {

TempDir::TempDir(const std::filesystem::path& base) {
    // A random_device number is joined with a process-wide counter, so two folders made at the
    // same moment in one process still get different names. create_directory returns false for a
    // name that exists, and after 100 such clashes the constructor throws.
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    const auto parent = base.empty() ? std::filesystem::temp_directory_path() : base;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = parent / ("pwtest-" + std::to_string(random()) + "-" +
                                         std::to_string(counter.fetch_add(1)));
        if (std::filesystem::create_directory(candidate)) {
            path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Folders a test made read-only would keep their contents alive.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symlinked folders are passed over, since permissions follows links and would otherwise
        // change a folder outside the tree.
        if (it->is_directory(ec) && !it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
}

}  // namespace pwtest
