// OutputFile: the target keeps its older contents until Commit, a replaced file keeps its
// permissions, a second writer is refused, devices are written in place.
#include "streams/OutputFile.h"
#include "tests/streams/StreamTestSupport.h"
#include "tests/support/Command.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>

namespace fs = std::filesystem;
using namespace streams_test;

namespace {

// fresh is shorter than old, so a commit that kept any of the old tail would show up as extra
// bytes after the 3000.
class OutputFileTest : public ::testing::Test {
  protected:
    ScratchDir dir;
    const std::vector<uint8_t> old = Pattern(9000, 1);
    const std::vector<uint8_t> fresh = Pattern(3000, 2);

    void Write(OutputFile& file, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(file.IsOpen());
        ASSERT_EQ(file.Stream().Write(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr),
                  bytes.size());
    }
};

#ifndef _WIN32
// Masking with 07777 keeps the permission and special bits and drops the file type; if stat fails,
// the zeroed struct gives mode 0 after the failure has been reported.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}
#endif

}  // namespace

// While the file is open, writes go to a side file next to the target, so the target still reads
// as old; Commit replaces it with exactly fresh, carries mode 0640 over and removes the side file.
TEST_F(OutputFileTest, OlderFileStaysUntilCommitAndKeepsItsPermissions) {
    WriteBytes(dir.Path("o.mpg"), old);
#ifndef _WIN32  // Windows files have no permission bits
    ASSERT_EQ(chmod(dir.Path("o.mpg").c_str(), 0640), 0);
#endif
    OutputFile file(dir.Name("o.mpg"), 0);
    Write(file, fresh);
    EXPECT_EQ(ReadBytes(dir.Path("o.mpg")), old);
    EXPECT_TRUE(fs::exists(dir.Path("o.mpg.packwright-partial")));

    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(dir.Path("o.mpg")), fresh);  // shorter than the old: no old tail
#ifndef _WIN32
    EXPECT_EQ(ModeOf(dir.Path("o.mpg")), 0640u);
#endif
    EXPECT_FALSE(fs::exists(dir.Path("o.mpg.packwright-partial")));
}

// Committing through a symbolic link leaves the link in place and puts the new contents into the
// file it points to.
TEST_F(OutputFileTest, ALinkKeepsPointingToTheFileWritten) {
    WriteBytes(dir.Path("real.mpg"), old);
    if (!pwtest::TryCreateSymlink(dir.Path("real.mpg"), dir.Path("link.mpg")))
        GTEST_SKIP() << "symbolic links cannot be made here: " << pwtest::kNoSymlinksReason;
    OutputFile file(dir.Name("link.mpg"), 0);
    Write(file, fresh);
    ASSERT_TRUE(file.Commit());
    EXPECT_TRUE(fs::is_symlink(dir.Path("link.mpg")));
    EXPECT_EQ(ReadBytes(dir.Path("real.mpg")), fresh);
}

// Discard removes the side file at once, and destroying an uncommitted file for a new name leaves
// neither the target nor a side file behind.
TEST_F(OutputFileTest, DiscardOrDestructionLeavesTheTargetAsItWas) {
    WriteBytes(dir.Path("o.mpg"), old);
    {
        OutputFile file(dir.Name("o.mpg"), 0);
        Write(file, fresh);
        file.Discard();
        EXPECT_FALSE(fs::exists(dir.Path("o.mpg.packwright-partial")));
    }
    {
        OutputFile file(dir.Name("new.mpg"), 0);
        Write(file, fresh);
    }
    EXPECT_EQ(ReadBytes(dir.Path("o.mpg")), old);
    EXPECT_FALSE(fs::exists(dir.Path("new.mpg")));
    EXPECT_FALSE(fs::exists(dir.Path("new.mpg.packwright-partial")));
}

// A 9000-byte side file left over from an earlier run is reused and overwritten, so after the
// commit only the 3000 fresh bytes remain.
TEST_F(OutputFileTest, LeftoverOfAKilledRunIsReused) {
    WriteBytes(dir.Path("o.mpg.packwright-partial"), old);
    OutputFile file(dir.Name("o.mpg"), 0);
    Write(file, fresh);
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(ReadBytes(dir.Path("o.mpg")), fresh);
}

// The second open reports Busy and stays closed instead of waiting; once the first writer has
// committed, the lock is gone and a new writer opens.
TEST_F(OutputFileTest, SecondWriterOfOneOutputIsRefusedAtOnce) {
    OutputFile first(dir.Name("o.mpg"), 0);
    ASSERT_TRUE(first.IsOpen());
#ifdef _WIN32
    // Windows locks belong to the open handle: a second open in this process is refused as
    // another process would be.
    {
        OutputFile second(dir.Name("o.mpg"), 0);
        EXPECT_TRUE(second.Busy());
        EXPECT_FALSE(second.IsOpen());
    }
#else
    // Another process: the lock is between open files, so a child shows it as a real one would.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile second(dir.Name("o.mpg"), 0);
        // The exit status carries the child's result, 0 only when it was refused as busy and left
        // closed, because expectations set in the child cannot reach the parent's test.
        _exit(second.Busy() && !second.IsOpen() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
#endif
    Write(first, fresh);
    ASSERT_TRUE(first.Commit());
    EXPECT_EQ(ReadBytes(dir.Path("o.mpg")), fresh);
    OutputFile after(dir.Name("o.mpg"), 0);
    EXPECT_TRUE(after.IsOpen());
}

// A device is written directly: Direct is true, Commit succeeds and no side file is made next to
// it.
TEST_F(OutputFileTest, DeviceIsWrittenInPlace) {
#ifdef _WIN32
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    OutputFile file(XString::FromOsName(device), 0);
    EXPECT_TRUE(file.Direct());
    Write(file, fresh);
    EXPECT_TRUE(file.Commit());
#ifndef _WIN32
    EXPECT_TRUE(fs::exists(device));
#endif
    EXPECT_FALSE(fs::exists(device + ".packwright-partial"));
}

TEST_F(OutputFileTest, SameTargetByNameLinkOrPath) {
    WriteBytes(dir.Path("exists.mpg"), old);
    fs::create_directory(dir.Path("sub"));
    const bool linked = pwtest::TryCreateSymlink(dir.Path("exists.mpg"), dir.Path("link.mpg"));
    struct Case {
        std::string a, b;
        bool same;
    };
    // o.mpg does not exist yet and still matches itself and the path through sub/.., which
    // resolves because sub exists; the link matches the existing file it points to, while a
    // different folder or name does not.
    const Case cases[] = {
        {dir.Path("o.mpg"), dir.Path("o.mpg"), true},
        {dir.Path("o.mpg"), dir.Path("sub/../o.mpg"), true},
        {dir.Path("exists.mpg"), dir.Path("link.mpg"), true},
        {dir.Path("o.mpg"), dir.Path("sub/o.mpg"), false},
        {dir.Path("o.mpg"), dir.Path("p.mpg"), false},
    };
    for (const Case& c : cases) {
        // The link case is skipped when the link could not be made.
        if (!linked && c.b == dir.Path("link.mpg")) continue;  // see kNoSymlinksReason
        EXPECT_EQ(OutputFile::SameTarget(XString::FromOsName(c.a), XString::FromOsName(c.b)),
                  c.same)
            << c.a << " " << c.b;
    }
}
