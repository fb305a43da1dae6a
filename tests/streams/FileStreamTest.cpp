// XFileStream defaults, IORequest and WinAPIFileStream on real files.
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Testing.h"
#include "streams/IORequest.h"
#include "streams/PathAttributes.h"
#include "streams/WinAPIFileStream.h"
#include "tests/streams/StreamTestSupport.h"
#include "tests/support/Command.h"

#include <sys/stat.h>

#include <memory>

using streams_test::Pattern;
using streams_test::ReadBytes;
using streams_test::ScratchDir;
using streams_test::WriteBytes;

namespace {

// The 32-bit failure value that Read, Write and the request calls return.
constexpr uint32_t kFailed = XFileStream::kFailed32;

// A stream that only records the sizes of its writes; write number shortWrite comes back short.
#ifdef _WIN32
constexpr const char16_t* kRecordedName = u"C:\\data\\dir\\recorded.vob";
// The recorded name without its last element. Describe with kDescribeFolder must return it.
constexpr const char16_t* kRecordedFolder = u"C:\\data\\dir";
#else
// No file exists at this path, because the stream never opens anything.
constexpr const char16_t* kRecordedName = u"/data/dir/recorded.vob";
constexpr const char16_t* kRecordedFolder = u"/data/dir";
#endif

// Overrides only Read, Write and IsOpen, so the tests below exercise the base class's Seek,
// window, Fill and Describe.
class RecordingStream : public XFileStream {
  public:
    // Sets the base class's totalSize directly, so Size has a value without a file behind it.
    explicit RecordingStream(uint64_t size = 0) : XFileStream(kRecordedName) { totalSize = size; }
    uint32_t Read(void*, uint32_t, IORequest*) override { return kFailed32; }
    uint32_t Write(const void*, uint32_t count, IORequest*) override {
        writes.push_back(count);
        // The just-pushed write has the index writes.size() - 1. The one equal to shortWrite
        // returns one byte short, and the SIZE_MAX default never matches.
        return writes.size() - 1 == shortWrite ? count - 1 : count;
    }
    // Returns itself as a non-null handle, so the stream counts as open.
    StreamHandle IsOpen() override { return this; }

    std::vector<uint32_t> writes;
    size_t shortWrite = SIZE_MAX;
};

TEST(XFileStreamDefaults, WindowArithmetic) {
    RecordingStream s(1000);
    EXPECT_EQ(s.Size(), 1000u);
    EXPECT_EQ(s.Seek(400), 400u);
    // A seek past the size is refused and returns the unchanged position 400.
    EXPECT_EQ(s.Seek(1001), 400u);  // beyond the end: nothing moves
    s.SetStart(100);
    s.SetTrim(50);
    // Trace: a start of 100 and a trim of 50 leave 1000 - 100 - 50 = 850 visible bytes. The
    // position is reset to 0, relative to the new start.
    EXPECT_EQ(s.Pos(), 0u);
    EXPECT_EQ(s.Size(), 850u);
    // Seeking exactly to the visible size is allowed, and one byte more is refused.
    EXPECT_EQ(s.Seek(850), 850u);
    EXPECT_EQ(s.Seek(851), 850u);
    s.SetSize(10);
    EXPECT_EQ(s.Size(), 10u);
    s.SetStart(5000);  // clamped to the visible size: nothing visible remains
    EXPECT_EQ(s.Start(), 10u);
    EXPECT_EQ(s.Pos(), 0u);
}

TEST(XFileStreamDefaults, RangeTagAndDescribe) {
    RecordingStream s(100);
    // Flags, start and length all zero give no tag. Flag 0x20 forces a tag even with blank fields,
    // and a zero length is left blank.
    EXPECT_EQ(s.RangeTag(0, 0, 0), XString());
    EXPECT_EQ(s.RangeTag(0x20, 0, 0), XString(u"\\\\#\\(,)"));
    EXPECT_EQ(s.RangeTag(0, 2048, 4096), XString(u"\\\\#\\(2048,4096)"));
    EXPECT_EQ(s.RangeTag(0, 2048, 0), XString(u"\\\\#\\(2048,)"));
    EXPECT_EQ(s.Describe(0), XString(kRecordedName));
    EXPECT_EQ(s.Describe(XFileStream::kDescribeFileName), XString(u"recorded.vob"));
    EXPECT_EQ(s.Describe(XFileStream::kDescribeFolder), XString(kRecordedFolder));
    s.SetStart(16);
    // After SetStart(16), flag 0x10 puts the start into the tag ahead of the file name.
    EXPECT_EQ(s.Describe(0x10 | XFileStream::kDescribeFileName),
              XString(u"\\\\#\\(16,)recorded.vob"));
    // kDescribeNoTag drops the tag even with 0x10, and without a name flag the full name comes
    // back.
    EXPECT_EQ(s.Describe(0x10 | XFileStream::kDescribeNoTag), XString(kRecordedName));
}

TEST(XFileStreamDefaults, FillWritesChunksAndStopsAtAShortOne) {
    RecordingStream whole;
    // Trace: 409601 = 2 × 204800 + 1, so Fill writes chunks of 204800, 204800 and 1.
    EXPECT_EQ(whole.Fill(0, 409601, nullptr), 409601u);
    EXPECT_EQ(whole.writes, (std::vector<uint32_t>{204800, 204800, 1}));

    RecordingStream shortFirst;
    shortFirst.shortWrite = 0;
    // The first chunk comes back one short as 204799. Fill stops there and returns the total so
    // far, with no second write.
    EXPECT_EQ(shortFirst.Fill(0, 409601, nullptr), 204799u);
    EXPECT_EQ(shortFirst.writes.size(), 1u);

    RecordingStream shortOne;
    shortOne.shortWrite = 0;
    uint8_t value = 9;
    // With its fill flag set, a short write makes WriteOrFill return kFailed64 rather than a
    // partial count.
    EXPECT_EQ(shortOne.WriteOrFill(&value, 5, true, nullptr), XFileStream::kFailed64);
}

TEST(IORequestWait, RepeatedWaitOnlyComparesCounts) {
    RecordingStream s;
    IORequest req(&s);
    // A request bound to a stream gets an event.
    EXPECT_NE(req.overlapped.hEvent, nullptr);
    uint8_t buffer[10];
    req.Prepare(buffer, 10);
    // The recorded stream completes the write at once, so the count comes straight back.
    EXPECT_EQ(req.IssueWrite(), 10u);
    uint32_t previous = 99;
    // The first Wait stores 0 into the passed count and the second stores 1.
    EXPECT_TRUE(req.Wait(&previous));
    EXPECT_EQ(previous, 0u);
    EXPECT_TRUE(req.Wait(&previous));
    EXPECT_EQ(previous, 1u);
    EXPECT_EQ(s.writes.size(), 1u);  // waiting did no I/O

    // Index 1 is this second recorded write, which comes back as 9 of 10. Wait reports the
    // shortfall as false and keeps the 9.
    s.shortWrite = 1;
    req.Prepare(buffer, 10);
    req.IssueWrite();
    EXPECT_FALSE(req.Wait());
    EXPECT_EQ(req.IOByteCnt(), 9u);

    req.Prepare(buffer, 10);
    // An issue-time failure leaves nothing pending. Wait fails and the count is 0.
    req.Issued(kFailed);  // failed at issue time, not pending
    EXPECT_FALSE(req.Wait());
    EXPECT_EQ(req.IOByteCnt(), 0u);
}

class WinAPIFileStreamTest : public ::testing::Test {
  protected:
    // Clears only the read faults. A test that turns on immediate completion must turn it off
    // itself.
    void TearDown() override { win32::testhooks::ClearReadFaults(); }

    std::unique_ptr<WinAPIFileStream> OpenRead(const std::string& leaf, uint32_t flags = 0) {
        return std::make_unique<WinAPIFileStream>(dir.Name(leaf), OpenMode::kReadShared, flags);
    }
    // Open-always keeps existing content, which the truncation test relies on. Reading and writing
    // are both shared, and the normal attribute is always added.
    std::unique_ptr<WinAPIFileStream> OpenOutput(const std::string& leaf, uint32_t flags = 0) {
        return std::make_unique<WinAPIFileStream>(
            dir.Name(leaf), win32::GENERIC_READ | win32::GENERIC_WRITE,
            win32::FILE_SHARE_READ | win32::FILE_SHARE_WRITE, nullptr, win32::OPEN_ALWAYS,
            flags | win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    ScratchDir dir;
};

TEST_F(WinAPIFileStreamTest, OpenFailuresLeaveAClosedStreamWithTheCode) {
    auto missing = OpenRead("missing");
    // A failed open leaves a stream object with no handle. The Win32 code stays in lastError, and
    // Size reports 0.
    EXPECT_EQ(missing->IsOpen(), nullptr);
    EXPECT_EQ(missing->lastError, win32::ERROR_FILE_NOT_FOUND);
    auto folder = OpenOutput("");
    EXPECT_EQ(folder->IsOpen(), nullptr);
    EXPECT_EQ(folder->lastError, win32::ERROR_ACCESS_DENIED);
    EXPECT_EQ(missing->Size(), 0u);
}

// Names longer than the classic 260-character limit: written, read back and
// examined through the layer, which gives Windows their long form.
TEST_F(WinAPIFileStreamTest, NamesBeyondTheClassicPathLimitWork) {
    std::string leaf;
    // Six folders of 48 letters plus a slash give 294 characters, so with the scratch folder and
    // file name the path passes 300.
    for (int i = 0; i < 6; ++i)
        leaf += std::string(48, static_cast<char>('a' + i)) + "/";
    std::filesystem::path folder = std::filesystem::path(dir.Path("")) / leaf;
#ifdef _WIN32
    folder = L"\\\\?\\" + std::filesystem::absolute(folder).make_preferred().wstring();
#endif
    std::filesystem::create_directories(folder);
    const std::string name = leaf + "long-enough-name.mpg";
    ASSERT_GT(dir.Path(name).size(), 300u);
    const auto data = Pattern(70000, 3);
    {
        // The inner scope destroys the writer, closing the file before it is read back.
        auto out = OpenOutput(name);
        ASSERT_NE(out->IsOpen(), nullptr) << out->lastError;
        EXPECT_EQ(out->Write(data.data(), static_cast<uint32_t>(data.size()), nullptr),
                  data.size());
    }
    auto in = OpenRead(name);
    ASSERT_NE(in->IsOpen(), nullptr) << in->lastError;
    std::vector<uint8_t> back(data.size());
    EXPECT_EQ(in->Read(back.data(), static_cast<uint32_t>(back.size()), nullptr), back.size());
    EXPECT_EQ(back, data);
    EXPECT_NE(GetPathAttributes(dir.Name(name)), win32::INVALID_FILE_ATTRIBUTES);
}

TEST_F(WinAPIFileStreamTest, WindowOverAFile) {
    auto data = Pattern(10000, 1);
    WriteBytes(dir.Path("w"), data);
    auto s = OpenRead("w");
    EXPECT_EQ(s->Size(), 10000u);
    EXPECT_EQ(s->Seek(300), 300u);
    EXPECT_EQ(s->Pos(), 300u);
    s->SetStart(2048);
    s->SetTrim(4096);
    // Trace: 10000 - 2048 - 4096 = 3856 visible bytes. The position resets to 0 at file offset
    // 2048.
    EXPECT_EQ(s->Size(), 10000u - 2048 - 4096);
    EXPECT_EQ(s->Pos(), 0u);
    std::vector<uint8_t> buffer(100);
    EXPECT_EQ(s->Read(buffer.data(), 100, nullptr), 100u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 2048));
    EXPECT_EQ(s->Pos(), 100u);
}

TEST_F(WinAPIFileStreamTest, SetSizeCutsBehindTheWrittenData) {
    WriteBytes(dir.Path("old"), Pattern(100, 1));
    // Open-always keeps the old 100 bytes, so without SetSize the last 90 would remain behind the
    // 10 new ones.
    auto s = OpenOutput("old");
    ASSERT_NE(s->IsOpen(), nullptr);
    auto fresh = Pattern(10, 2);
    EXPECT_EQ(s->Write(fresh.data(), 10, nullptr), 10u);
    // Cutting at the position, 10, removes everything behind the written data.
    s->SetSize(s->Pos());
    // Destroying the stream closes the file before ReadBytes reads it.
    s.reset();
    EXPECT_EQ(ReadBytes(dir.Path("old")), fresh);
}

TEST_F(WinAPIFileStreamTest, FillWritesBytesOrSparseZeroes) {
    auto s = OpenOutput("fill");
    // A nonzero fill value is written as data, here 409601 bytes.
    EXPECT_EQ(s->Fill(0x11, 409601, nullptr), 409601u);
    EXPECT_EQ(s->Fill(0, 1024, nullptr), 1024u);
    // A 64 MiB zero fill must occupy under 8 MiB on disk, so it is expected to become a hole
    // rather than written bytes.
    EXPECT_EQ(s->Fill(0, 64 << 20, nullptr), uint64_t{64} << 20);
    EXPECT_EQ(s->Pos(), 409601u + 1024 + (64 << 20));
    EXPECT_EQ(s->Size(), s->Pos());
    s.reset();
#ifndef _WIN32  // the allocated size is a POSIX stat field
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("fill").c_str(), &info), 0);
    EXPECT_LT(info.st_blocks * 512, 8 << 20) << "the zero range should be a hole";
#endif
    auto bytes = ReadBytes(dir.Path("fill"));
    // Byte 409600 is the last filled with 0x11, and zeroes start at 409601.
    EXPECT_EQ(bytes[409600], 0x11);
    EXPECT_EQ(bytes[409601], 0);
    EXPECT_EQ(bytes.back(), 0);
}

TEST_F(WinAPIFileStreamTest, SeekFarBeyondTheEndWritesASparseGap) {
    WriteBytes(dir.Path("gap"), Pattern(100, 1));
    auto s = OpenOutput("gap");
    constexpr uint64_t kGiB = uint64_t{1} << 30;
    // A gap one byte short of 1 GiB moves the position but leaves the size at 100.
    EXPECT_EQ(s->Seek(100 + kGiB - 1), 100 + kGiB - 1);
    EXPECT_EQ(s->Size(), 100u);  // a smaller gap leaves the file alone
    // A gap of exactly 1 GiB extends the file to the new position, and under 1 MiB of it is
    // allocated.
    EXPECT_EQ(s->Seek(100 + kGiB), 100 + kGiB);
    EXPECT_EQ(s->Size(), 100 + kGiB);
    s.reset();
#ifndef _WIN32  // the allocated size is a POSIX stat field
    struct stat info {};
    ASSERT_EQ(stat(dir.Path("gap").c_str(), &info), 0);
    EXPECT_LT(info.st_blocks * 512, 1 << 20);
#endif
}

TEST_F(WinAPIFileStreamTest, ReplacingAHiddenFileRetriesWithTheHiddenAttribute) {
    WriteBytes(dir.Path(".hidden.mpg"), Pattern(50, 1));
    // This open has no sharing and asks for create-always with the normal attribute on a hidden
    // file, which the raw layer refuses. The stream still opens and truncates the file to 0.
    WinAPIFileStream s(dir.Name(".hidden.mpg"), win32::GENERIC_READ | win32::GENERIC_WRITE, 0,
                       nullptr, win32::CREATE_ALWAYS, win32::FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(s.IsOpen(), nullptr);
    EXPECT_EQ(s.Size(), 0u);
}

TEST_F(WinAPIFileStreamTest, OverlappedReadWithARequestStaysPendingUntilWait) {
    auto data = Pattern(8192, 4);
    WriteBytes(dir.Path("o"), data);
    // Delays only reads that touch byte 0, by 200, so the first request stays pending.
    ASSERT_TRUE(win32::testhooks::AddReadFault(dir.Name("o").c_str(), {0, 1, 0, 200}));
    auto s = OpenRead("o", win32::FILE_FLAG_OVERLAPPED);
    ASSERT_TRUE(s->isOverlapped);
    IORequest req(s.get());
    std::vector<uint8_t> buffer(4096);
    req.Prepare(buffer.data(), 4096);
    // A pending read returns the failure value with ERROR_IO_PENDING in lastError and done false.
    EXPECT_EQ(req.IssueRead(), kFailed);
    EXPECT_EQ(s->lastError, win32::ERROR_IO_PENDING);
    EXPECT_FALSE(req.done);
    EXPECT_EQ(s->Pos(), 0u);  // the pointer waits for the completion
    // Wait collects the 4096 bytes and only then moves the position.
    EXPECT_TRUE(req.Wait());
    EXPECT_EQ(req.IOByteCnt(), 4096u);
    EXPECT_EQ(s->Pos(), 4096u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin()));

    // Without a request the read finishes before it returns.
    EXPECT_EQ(s->Read(buffer.data(), 4096, nullptr), 4096u);
    EXPECT_EQ(s->Pos(), 8192u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), data.begin() + 4096));

    // At the end an overlapped read fails with the end-of-file code.
    req.Prepare(buffer.data(), 4096);
    req.IssueRead();
    // The position is 8192, the end of the file, so Wait fails with a zero count and the
    // end-of-file code.
    EXPECT_FALSE(req.Wait());
    EXPECT_EQ(req.IOByteCnt(), 0u);
    EXPECT_EQ(s->lastError, win32::ERROR_HANDLE_EOF);
}

TEST_F(WinAPIFileStreamTest, ARequestDestroyedWhilePendingCollectsItsTransfer) {
    WriteBytes(dir.Path("p"), Pattern(4096, 4));
    ASSERT_TRUE(win32::testhooks::AddReadFault(dir.Name("p").c_str(), {0, 1, 0, 100}));
    auto s = OpenRead("p", win32::FILE_FLAG_OVERLAPPED);
    auto buffer = std::make_unique<std::vector<uint8_t>>(4096);
    {
        IORequest req(s.get());
        req.Prepare(buffer->data(), 4096);
        // The read is still pending when the request goes out of scope.
        EXPECT_EQ(req.IssueRead(), kFailed);
    }
    buffer.reset();  // the transfer has ended: nothing writes here any more
    // Destroying the request waited for the transfer: the position has moved to 4096, and freeing
    // the buffer afterwards is not overwritten.
    EXPECT_EQ(s->Pos(), 4096u);
}

TEST_F(WinAPIFileStreamTest, ReadCompletedAtOnceMovesThePointerOnWait) {
    WriteBytes(dir.Path("c"), Pattern(1000, 4));
    win32::testhooks::SetOverlappedCompletesAtOnce(true);
    auto s = OpenRead("c", win32::FILE_FLAG_OVERLAPPED);
    IORequest req(s.get());
    std::vector<uint8_t> buffer(600);
    req.Prepare(buffer.data(), 600);
    // With immediate completion, IssueRead returns the 600 bytes and done is set, yet the position
    // stays 0 until Wait.
    EXPECT_EQ(req.IssueRead(), 600u);
    EXPECT_TRUE(req.done);
    EXPECT_EQ(s->Pos(), 0u);
    EXPECT_TRUE(req.Wait());
    EXPECT_EQ(s->Pos(), 600u);
    // Turned off here because this fixture's TearDown leaves the flag alone.
    win32::testhooks::SetOverlappedCompletesAtOnce(false);
}

TEST_F(WinAPIFileStreamTest, OverlappedWritesThroughTwoAlternatingBuffers) {
    auto out = OpenOutput("out", win32::FILE_FLAG_OVERLAPPED);
    IORequest req(out.get());
    auto a = Pattern(3000, 1);
    auto b = Pattern(3000, 2);
    for (int i = 0; i < 4; ++i) {
        auto& block = i % 2 == 0 ? a : b;
        // On the first pass nothing is pending and Wait returns true. Later passes wait for the
        // previous buffer's write before that buffer is reused.
        EXPECT_TRUE(req.Wait());  // the previous write
        req.Prepare(block.data(), 3000);
        req.IssueWrite();
    }
    EXPECT_TRUE(req.Wait());
    // Four writes of 3000 bytes leave the position at 12000.
    EXPECT_EQ(out->Pos(), 12000u);
    out->SetSize(out->Pos());
    out.reset();
    EXPECT_EQ(ReadBytes(dir.Path("out")), streams_test::Concat({a, b, a, b}));
}

TEST_F(WinAPIFileStreamTest, FinalPathReplacesTheNameWithTheRealPath) {
    WriteBytes(dir.Path("real"), Pattern(3, 1));
    // Symbolic links may not be creatable on this system, so the test is skipped rather than
    // failed.
    if (!pwtest::TryCreateSymlink(dir.Path("real"), dir.Path("alias")))
        GTEST_SKIP() << "symbolic links cannot be made here: " << pwtest::kNoSymlinksReason;
    auto s = OpenRead("alias");
    const std::string real = std::filesystem::canonical(dir.Path("real")).string();
    // FinalPath resolves the alias to the canonical target path, and afterwards Name reports that
    // path too.
    EXPECT_EQ(s->FinalPath(0).ToOsName(), real);
    EXPECT_EQ(s->Name().ToOsName(), real);
}

TEST_F(WinAPIFileStreamTest, OverlappedControlCodeNeedsAnEvent) {
    auto s = OpenOutput("cc", win32::FILE_FLAG_OVERLAPPED);
    // A default-constructed request has no stream and so no event.
    IORequest unbound;  // no stream, so no event
    try {
        s->ControlCode(win32::FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, nullptr, &unbound);
        FAIL() << "no exception";
    } catch (const ControlCodeError& error) {
        // The overlapped control call without an event throws ControlCodeError carrying the code
        // 123.
        EXPECT_EQ(error.code(), 123);
    }
    IORequest req(s.get());
    // With a request bound to the stream, and so an event, the same call succeeds.
    EXPECT_TRUE(s->ControlCode(win32::FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, nullptr, &req));
}

}  // namespace
