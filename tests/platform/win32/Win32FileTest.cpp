// The Win32 file layer: open rules, error codes, sharing, overlapped transfers, faults.
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Testing.h"
#include "tests/streams/StreamTestSupport.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

using namespace win32;
using streams_test::Pattern;
using streams_test::ReadBytes;
using streams_test::ScratchDir;
using streams_test::WriteBytes;

namespace {

// Wraps CreateFileW with no security attributes and no template, and always ORs
// FILE_ATTRIBUTE_NORMAL into the flags. A test that needs another attribute, such as the hidden
// one, must call CreateFileW itself.
HANDLE Open(const XString& name, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0) {
    return CreateFileW(name.c_str(), access, share, nullptr, disposition,
                       flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Read and write sharing without delete sharing. The sharing test uses it as the permissive side
// of each pair.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Runs check in a child process and returns its exit code (or 255 when it died).
template <class Check>
int InChild(Check check) {
    // The child leaves through _exit, so it runs no atexit handlers and flushes no stdio buffers
    // it shares with the test process.
    pid_t child = fork();
    if (child == 0) _exit(check());
    int status = 0;
    waitpid(child, &status, 0);
    // Only the low 8 bits of the child's result survive in WEXITSTATUS. A death by signal also
    // maps to 255, so a check must not return 255 as a real result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

class Win32FileTest : public ::testing::Test {
  protected:
    // Resets the process-wide hooks even when an assertion ends a test early, so faults and
    // immediate completion set by one test do not reach the next.
    void TearDown() override {
        testhooks::ClearReadFaults();
        testhooks::SetOverlappedCompletesAtOnce(false);
    }
    // Fresh per test. Path gives the OS string for POSIX calls and helpers, Name gives the XString
    // the Win32 layer takes, and an empty leaf names the folder itself.
    ScratchDir dir;
};

TEST_F(Win32FileTest, OpenFailuresCarryWin32Codes) {
    // Makes "file" a regular file, so "file/below" runs through a non-folder and must give
    // path-not-found rather than file-not-found.
    WriteBytes(dir.Path("file"), Pattern(10, 1));
    // Every row must fail to open, each with its own last-error code. The empty leaf is the
    // scratch folder, refused without backup semantics both for reading and for read/write
    // open-always.
    struct Case {
        XString name;
        DWORD access;
        DWORD disposition;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {dir.Name("missing"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_FILE_NOT_FOUND},
        {dir.Name("file/below"), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {dir.Name(""), GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, 0, ERROR_ACCESS_DENIED},
        {dir.Name(""), GENERIC_READ, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
        {dir.Name("file"), GENERIC_READ, CREATE_NEW, 0, ERROR_FILE_EXISTS},
        {XString(), GENERIC_READ, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {dir.Name(std::string(300, 'n')), GENERIC_READ, OPEN_EXISTING, 0,
         ERROR_FILENAME_EXCED_RANGE},
    };
    for (const Case& c : cases) {
        // Clearing the code first keeps a code left over from the previous row from satisfying
        // this row's expectation.
        SetLastError(0);
        // The name is streamed so a failure shows which row it came from.
        EXPECT_EQ(Open(c.name, c.access, kShareAll, c.disposition, c.flags), InvalidHandleValue())
            << c.name.ToOsName();
        EXPECT_EQ(GetLastError(), c.error) << c.name.ToOsName();
    }
    // A folder opens only with backup semantics.
    HANDLE folder =
        Open(dir.Name(""), GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    EXPECT_NE(folder, InvalidHandleValue());
    CloseHandle(folder);
}

TEST_F(Win32FileTest, FolderWithoutPermissionIsAccessDenied) {
    // The child has to open a file inside this 0700 folder.
    ASSERT_EQ(mkdir(dir.Path("closed").c_str(), 0700), 0);
    WriteBytes(dir.Path("closed/inner"), Pattern(4, 1));
    XString inner = dir.Name("closed/inner");
    // Root passes every permission check, so the check runs as an unprivileged user.
    int code = InChild([&] {
        // The gid is dropped before the uid, because once the uid is unprivileged setgid is no
        // longer allowed. The code 100 keeps a failed drop from passing as success.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 100;
        HANDLE h = Open(inner, GENERIC_READ, kShareAll, OPEN_EXISTING);
        // The Win32 code becomes the exit status. ERROR_ACCESS_DENIED is small enough to survive
        // the 8-bit truncation.
        return h == InvalidHandleValue() ? static_cast<int>(GetLastError()) : 0;
    });
    EXPECT_EQ(code, static_cast<int>(ERROR_ACCESS_DENIED));
}

TEST_F(Win32FileTest, DispositionsAndAlreadyExists) {
    XString name = dir.Name("f");
    HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
    ASSERT_NE(h, InvalidHandleValue());
    // The first open-always creates the file, so it reports success rather than already-exists.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, "abcdef", 6, &n, nullptr));
    CloseHandle(h);
    h = Open(name, GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_ALWAYS);
    // Open-always on an existing file succeeds but still sets ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 6);  // open-always keeps the content
    CloseHandle(h);
    // Create-always truncates the 6 bytes written above to 0.
    h = Open(name, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_ALWAYS);
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 0);
    CloseHandle(h);
}

// A link that points at nothing yet: creating opens create its target, the link stays.
TEST_F(Win32FileTest, ADanglingLinkGetsItsTargetCreated) {
    // The disposition is put into both names, so the two passes never share a link or a target.
    // SCOPED_TRACE labels each failure with its numeric disposition.
    for (DWORD disposition : {DWORD(OPEN_ALWAYS), DWORD(CREATE_ALWAYS)}) {
        SCOPED_TRACE(disposition);
        const XString link = dir.Name("link" + std::to_string(disposition));
        const XString target = dir.Name("target" + std::to_string(disposition));
        // The target does not exist yet, so the link dangles until the open creates the file it
        // points at.
        ASSERT_EQ(symlink(target.ToOsName().c_str(), link.ToOsName().c_str()), 0);
        HANDLE h = Open(link, GENERIC_READ | GENERIC_WRITE, kShareAll, disposition);
        ASSERT_NE(h, InvalidHandleValue()) << GetLastError();
        // The target is new, so neither disposition reports already-exists here.
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(h, "abc", 3, &n, nullptr));
        CloseHandle(h);
        EXPECT_EQ(ReadBytes(target.ToOsName()), (std::vector<uint8_t>{'a', 'b', 'c'}));
        struct stat info {};
        // lstat does not follow the link. S_ISLNK shows the link was kept, not replaced by a
        // regular file.
        ASSERT_EQ(lstat(link.ToOsName().c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode));
    }
    // Create-new wants no name at all, and a link into a missing folder stays an error.
    const XString link = dir.Name("new");
    ASSERT_EQ(symlink(dir.Name("other").ToOsName().c_str(), link.ToOsName().c_str()), 0);
    // The link name itself exists, so create-new is refused even though its target does not.
    EXPECT_EQ(Open(link, GENERIC_WRITE, kShareAll, CREATE_NEW), InvalidHandleValue());
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    const XString deep = dir.Name("deep");
    ASSERT_EQ(symlink(dir.Name("no/such/file").ToOsName().c_str(), deep.ToOsName().c_str()), 0);
    // The target's folders are missing, so even open-always cannot create it. Only the failure is
    // checked, not its code.
    EXPECT_EQ(Open(deep, GENERIC_WRITE, kShareAll, OPEN_ALWAYS), InvalidHandleValue());
}

TEST_F(Win32FileTest, ReadOnlyAndHiddenFilesRefuseReplacement) {
    WriteBytes(dir.Path("ro"), Pattern(5, 1));
    // With write permission removed, a read/write open is refused while a read-only open still
    // works.
    chmod(dir.Path("ro").c_str(), 0444);
    EXPECT_EQ(Open(dir.Name("ro"), GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING),
              InvalidHandleValue());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE reader = Open(dir.Name("ro"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    EXPECT_NE(reader, InvalidHandleValue());
    CloseHandle(reader);

    // A leading dot makes the file hidden, as the attribute test checks. Create-always with the
    // normal attribute, which Open always adds, is refused.
    WriteBytes(dir.Path(".hidden"), Pattern(5, 1));
    EXPECT_EQ(Open(dir.Name(".hidden"), GENERIC_WRITE, kShareAll, CREATE_ALWAYS),
              InvalidHandleValue());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Passing FILE_ATTRIBUTE_HIDDEN directly lets create-always replace the hidden file.
    HANDLE hidden = CreateFileW(dir.Name(".hidden").c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    EXPECT_NE(hidden, InvalidHandleValue());
    CloseHandle(hidden);
}

TEST_F(Win32FileTest, SharingModesAreEnforcedBetweenOpens) {
    XString name = dir.Name("shared");
    WriteBytes(dir.Path("shared"), Pattern(5, 1));
    struct Case {
        // The second open succeeds only if the first's share mode covers the second's access and
        // the second's share mode covers the first's access. For example, a first read/write
        // handle against a second that shares only reading is refused.
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    } cases[] = {
        {GENERIC_READ, kShareAll, GENERIC_READ | GENERIC_WRITE, kShareAll, true},
        {GENERIC_READ | GENERIC_WRITE, 0, GENERIC_READ, kShareAll, false},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, kShareAll, true},
        {GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ | GENERIC_WRITE, kShareAll,
         false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ | GENERIC_WRITE, kShareAll, GENERIC_READ, FILE_SHARE_READ, false},
    };
    for (const Case& c : cases) {
        HANDLE first = Open(name, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, InvalidHandleValue());
        // The first handle is still open here, so its share mode is in force while the second open
        // is tried.
        HANDLE second = Open(name, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != InvalidHandleValue(), c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
            << c.secondShare;
        if (second != InvalidHandleValue())
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        CloseHandle(first);
    }
}

TEST_F(Win32FileTest, SynchronousTransfersMoveThePointer) {
    WriteBytes(dir.Path("s"), Pattern(100, 3));
    HANDLE h = Open(dir.Name("s"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    uint8_t buffer[100];
    DWORD n = 0;
    // On the 100-byte file the reads give 60, then the remaining 40, then 0.
    ASSERT_TRUE(ReadFile(h, buffer, 60, &n, nullptr));
    EXPECT_EQ(n, 60u);
    ASSERT_TRUE(ReadFile(h, buffer, 60, &n, nullptr));
    EXPECT_EQ(n, 40u);
    ASSERT_TRUE(ReadFile(h, buffer, 60, &n, nullptr));  // end of file: success with 0 bytes
    EXPECT_EQ(n, 0u);
    OVERLAPPED at{};
    // An OVERLAPPED on a handle opened without the overlapped flag only supplies an explicit
    // offset. Offset 100 is the end of the file.
    at.Offset = 100;
    EXPECT_FALSE(ReadFile(h, buffer, 10, &n, &at));  // with an OVERLAPPED: end of file is an error
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    at.Offset = 90;
    // The positioned read covers bytes 90..99, the last 10 bytes of the file.
    ASSERT_TRUE(ReadFile(h, buffer, 10, &n, &at));
    LARGE_INTEGER pointer;
    SetFilePointerEx(h, LARGE_INTEGER{0}, &pointer, FILE_CURRENT);
    EXPECT_EQ(pointer.QuadPart, 100);
    // Seeking to -1 from the beginning fails without moving the pointer and sets
    // ERROR_NEGATIVE_SEEK.
    EXPECT_FALSE(SetFilePointerEx(h, LARGE_INTEGER{-1}, &pointer, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_FALSE(WriteFile(h, buffer, 1, &n, nullptr));  // opened for reading only
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
    // A second close of the same handle is refused with ERROR_INVALID_HANDLE.
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(Win32FileTest, OverlappedReadIsPendingUntilItEnds) {
    auto data = Pattern(4096, 5);
    WriteBytes(dir.Path("slow"), data);
    // The fault fields are offset, length, error and delay. Here error 0 with a 500 delay only
    // slows reads that touch byte 0, so the read stays pending.
    ASSERT_TRUE(testhooks::AddReadFault(dir.Name("slow").c_str(), {0, 1, 0, 500}));
    HANDLE h = Open(dir.Name("slow"), GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_OVERLAPPED);
    OVERLAPPED request{};
    // A manual-reset event created signalled. The checks show ReadFile resets it while the read
    // runs and sets it again on completion.
    request.hEvent = CreateEventW(nullptr, 1, 1, nullptr);
    std::vector<uint8_t> buffer(4096);
    // 123 is a sentinel value, so the checks can see whether the call writes the count.
    DWORD n = 123;
    EXPECT_FALSE(ReadFile(h, buffer.data(), 4096, &n, &request));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(HasOverlappedIoCompleted(&request));
    EXPECT_EQ(WaitForSingleObject(request.hEvent, 0), WAIT_TIMEOUT);  // reset while it runs
    // A zero wait flag returns at once with ERROR_IO_INCOMPLETE. The next call waits out the
    // delay.
    EXPECT_FALSE(GetOverlappedResult(h, &request, &n, 0));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    ASSERT_TRUE(GetOverlappedResult(h, &request, &n, 1));
    EXPECT_EQ(n, 4096u);
    EXPECT_EQ(buffer, data);
    EXPECT_EQ(WaitForSingleObject(request.hEvent, 0), WAIT_OBJECT_0);
    LARGE_INTEGER pointer;
    SetFilePointerEx(h, LARGE_INTEGER{0}, &pointer, FILE_CURRENT);
    EXPECT_EQ(pointer.QuadPart, 0);  // overlapped transfers leave the pointer alone

    request.Offset = 4096;  // at the end
    // ReadFile reports false at the end, and the end-of-file code comes from GetOverlappedResult.
    EXPECT_FALSE(ReadFile(h, buffer.data(), 16, &n, &request));
    EXPECT_FALSE(GetOverlappedResult(h, &request, &n, 1));
    EXPECT_EQ(GetLastError(), ERROR_HANDLE_EOF);
    CloseHandle(request.hEvent);
    CloseHandle(h);
}

TEST_F(Win32FileTest, ClosingAbandonsQueuedTransfers) {
    WriteBytes(dir.Path("q"), Pattern(64, 1));
    // Every byte of the file is delayed by 5000, so both reads below would otherwise stay pending
    // that long.
    ASSERT_TRUE(testhooks::AddReadFault(dir.Name("q").c_str(), {0, 64, 0, 5000}));
    HANDLE h = Open(dir.Name("q"), GENERIC_READ, kShareAll, OPEN_EXISTING, FILE_FLAG_OVERLAPPED);
    OVERLAPPED first{}, second{};
    uint8_t a[64], b[64];
    // Both requests are zero-initialised, so both start at offset 0 with no event. An overlapped
    // call may pass no count pointer.
    ReadFile(h, a, 64, nullptr, &first);
    ReadFile(h, b, 64, nullptr, &second);
    CloseHandle(h);  // ends the slow read early instead of waiting five seconds
    // After the close, both queued requests count as completed.
    EXPECT_TRUE(HasOverlappedIoCompleted(&first));
    EXPECT_TRUE(HasOverlappedIoCompleted(&second));
}

TEST_F(Win32FileTest, ReadFaultsFailChosenStretches) {
    WriteBytes(dir.Path("bad"), Pattern(10000, 2));
    // Bytes 4096..6143 fail with the given code and no delay.
    ASSERT_TRUE(testhooks::AddReadFault(dir.Name("bad").c_str(),
                                        {4096, 2048, STG_E_CSS_SCRAMBLED_SECTOR, 0}));
    HANDLE h = Open(dir.Name("bad"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    std::vector<uint8_t> buffer(10000);
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(h, buffer.data(), 4096, &n, nullptr));
    // The sequential pointer is now 4096, inside the bad range, so even a 100-byte read fails.
    EXPECT_FALSE(ReadFile(h, buffer.data(), 100, &n, nullptr));
    EXPECT_EQ(GetLastError(), STG_E_CSS_SCRAMBLED_SECTOR);
    OVERLAPPED after{};
    // 4096 + 2048 = 6144 is the first byte past the bad range, so this read succeeds.
    after.Offset = 6144;
    EXPECT_TRUE(ReadFile(h, buffer.data(), 100, &n, &after));
    CloseHandle(h);
}

TEST_F(Win32FileTest, FullDiskAndSizeLimitStopWrites) {
    // /dev/full refuses every byte for lack of room.
    HANDLE full = Open(XString(u"/dev/full"), GENERIC_WRITE, kShareAll, OPEN_EXISTING);
    ASSERT_NE(full, InvalidHandleValue());
    DWORD n = 0;
    // /dev/full refuses writes with ENOSPC, which the layer reports as ERROR_DISK_FULL.
    EXPECT_FALSE(WriteFile(full, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    CloseHandle(full);

    // A file size limit: the write stops short, reports its count and the error (and the
    // process lives on).
    XString name = dir.Name("limited");
    // The child's 1000-byte soft and hard file-size limit stays out of the test process. If the
    // write killed the child, InChild would return 255.
    int code = InChild([&] {
        struct rlimit limit {
            1000, 1000
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        for (DWORD flags : {DWORD{0}, FILE_FLAG_OVERLAPPED}) {
            HANDLE h = Open(name, GENERIC_READ | GENERIC_WRITE, kShareAll, CREATE_ALWAYS, flags);
            std::vector<uint8_t> data(1500, 7);
            DWORD written = 0;
            OVERLAPPED request{};
            BOOL ok = WriteFile(h, data.data(), 1500, &written, flags ? &request : nullptr);
            // An overlapped write may still be pending, so its result and count are collected with
            // a blocking wait.
            if (flags && !ok && GetLastError() == ERROR_IO_PENDING)
                ok = GetOverlappedResult(h, &request, &written, 1);
            // The code is read before CloseHandle, which could otherwise replace it.
            DWORD error = GetLastError();
            CloseHandle(h);
            // Trace: 1500 bytes against a 1000-byte limit must give 1000 written and
            // ERROR_FILE_TOO_LARGE. The codes 1, 2 and 3 tell which expectation failed, and 0
            // means both passes held.
            if (written != 1000 || error != ERROR_FILE_TOO_LARGE) return 1;
            if (flags && ok) return 2;    // an overlapped short write completes as a failure
            if (!flags && !ok) return 3;  // a synchronous one returns its count
        }
        return 0;
    });
    EXPECT_EQ(code, 0);
}

TEST_F(Win32FileTest, AttributesFollowPermissionsNamesAndKinds) {
    WriteBytes(dir.Path("plain"), Pattern(3, 1));
    WriteBytes(dir.Path(".dot"), Pattern(3, 1));
    // A plain file reports exactly FILE_ATTRIBUTE_NORMAL and a dot file exactly
    // FILE_ATTRIBUTE_HIDDEN. The folder is checked through a mask, so other bits may be set.
    EXPECT_EQ(GetFileAttributesW(dir.Name("plain").c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(GetFileAttributesW(dir.Name(".dot").c_str()), FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetFileAttributesW(dir.Name("").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesW(dir.Name("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The read-only attribute round-trips through set and get, and setting normal clears it again.
    ASSERT_TRUE(SetFileAttributesW(dir.Name("plain").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(dir.Name("plain").c_str()), FILE_ATTRIBUTE_READONLY);
    ASSERT_TRUE(SetFileAttributesW(dir.Name("plain").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(dir.Name("plain").c_str()), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32FileTest, ZeroDataPunchesHolesInsideTheFile) {
    WriteBytes(dir.Path("z"), std::vector<uint8_t>(1 << 20, 0xAB));
    HANDLE h = Open(dir.Name("z"), GENERIC_READ | GENERIC_WRITE, kShareAll, OPEN_EXISTING);
    DWORD n = 0;
    // The file is marked sparse before the range is zeroed.
    ASSERT_TRUE(DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &n, nullptr));
    FILE_ZERO_DATA_INFORMATION range;
    range.FileOffset.QuadPart = 4096;
    // 2 << 20 is 2 MiB, while the file is 1 MiB.
    range.BeyondFinalZero.QuadPart = 2 << 20;  // beyond the end: the file does not grow
    ASSERT_TRUE(
        DeviceIoControl(h, FSCTL_SET_ZERO_DATA, &range, sizeof range, nullptr, 0, &n, nullptr));
    CloseHandle(h);
    auto bytes = ReadBytes(dir.Path("z"));
    ASSERT_EQ(bytes.size(), size_t{1} << 20);
    // Byte 4095 keeps 0xAB and every byte from 4096 to the end is zero, while the size stays 1
    // MiB.
    EXPECT_EQ(bytes[4095], 0xAB);
    EXPECT_EQ(bytes[4096], 0);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(Win32FileTest, FinalPathAndIdentityNameTheOpenFile) {
    WriteBytes(dir.Path("target"), Pattern(3, 1));
    ASSERT_EQ(symlink(dir.Path("target").c_str(), dir.Path("link").c_str()), 0);
    HANDLE h = Open(dir.Name("link"), GENERIC_READ, kShareAll, OPEN_EXISTING);
    char16_t small[4];
    // A 4-character buffer is too small, so the call returns the required size including the
    // terminator.
    DWORD needed = GetFinalPathNameByHandleW(h, small, 4, 0);
    std::vector<char16_t> path(needed);
    DWORD length = GetFinalPathNameByHandleW(h, path.data(), needed, 0);
    // The second call returns the length without the terminator, one less than the size asked for.
    EXPECT_EQ(length + 1, needed);
    char real[4096];
    // realpath resolves the link and any links in the scratch path, so the final path names the
    // target, not the link.
    ASSERT_NE(realpath(dir.Path("target").c_str(), real), nullptr);
    EXPECT_EQ(XString(path.data(), length).ToOsName(), real);
    CloseHandle(h);
}

}  // namespace
