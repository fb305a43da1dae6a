// MultiFileStream<WinAPIFileStream>: members joined into one stream, reads and writes across
// member ends, part files, shrinking.
#include "platform/win32/Win32File.h"
#include "platform/win32/Win32Testing.h"
#include "streams/IORequest.h"
#include "streams/XMultiFileStream.h"
#include "tests/streams/StreamTestSupport.h"

#include <sys/stat.h>

#include <memory>

using streams_test::Concat;
using streams_test::Pattern;
using streams_test::ReadBytes;
using streams_test::ScratchDir;
using streams_test::WriteBytes;

namespace {

using Joined = MultiFileStream<WinAPIFileStream>;
constexpr uint32_t kFailed = XFileStream::kFailed32;
// Tests loop over 0 and this flag so that both the synchronous and the overlapped member paths are
// checked with the same expectations.
constexpr uint32_t kOverlapped = win32::FILE_FLAG_OVERLAPPED;

// Every test starts with a.vob holding 1000 bytes and b.vob holding 500, so the joined stream is
// 1500 bytes long and the second member begins at offset 1000; first and second keep the expected
// contents for comparison.
class MultiFileStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        first = Pattern(1000, 1);
        second = Pattern(500, 2);
        WriteBytes(dir.Path("a.vob"), first);
        WriteBytes(dir.Path("b.vob"), second);
    }
    // The read-error list and the completes-at-once mode are process-wide, so they are reset here
    // to keep one test's settings out of the next.
    void TearDown() override {
        win32::testhooks::ClearReadFaults();
        win32::testhooks::SetOverlappedCompletesAtOnce(false);
    }

    // The input stream as the conversion job opens it.
    std::unique_ptr<Joined> OpenInputs(std::initializer_list<std::string> leaves,
                                       uint32_t flags = 0) {
        // The list must hold at least one name, because the first is dereferenced and passed to
        // the constructor; the rest are added through AddFile in the order given, so their order
        // is the order of the joined bytes.
        auto it = leaves.begin();
        auto stream = std::make_unique<Joined>(dir.Name(*it), OpenMode::kReadShared, flags);
        for (++it; it != leaves.end(); ++it)
            stream->AddFile(dir.Name(*it), OpenMode::kReadShared, flags);
        return stream;
    }

    ScratchDir dir;
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
};

// Member 0 covers 0..999 and member 1 covers 1000..1499, so 1000 lands at position 0 of member 1
// and 1499 at 499; 2000 lies past the end but Seek still returns it and leaves member 1 at 1000;
// 999 and 0 then check the way back into member 0.
TEST_F(MultiFileStreamTest, SeekSelectsTheMemberThatHoldsThePosition) {
    auto s = OpenInputs({"a.vob", "b.vob"});
    EXPECT_EQ(s->Size(), 1500u);
    struct Case {
        uint64_t target;
        uint32_t member;
        uint64_t memberPos;
    } cases[] = {{1000, 1, 0}, {1499, 1, 499}, {2000, 1, 1000}, {999, 0, 999}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(s->Seek(c.target), c.target);
        EXPECT_EQ(s->Current(), s->Member(c.member)) << c.target;
        EXPECT_EQ(s->Current()->Pos(), c.memberPos) << c.target;
        EXPECT_EQ(s->Pos(), c.target);
    }
    // An index past the last member gives 0 rather than an error, while OffsetOf a stream that is
    // not a member gives kFailed64.
    EXPECT_EQ(s->MemberOffset(0), 0u);
    EXPECT_EQ(s->MemberOffset(1), 1000u);
    EXPECT_EQ(s->MemberOffset(2), 0u);
    EXPECT_EQ(s->OffsetOf(s->Member(1)), 1000u);
    EXPECT_EQ(s->OffsetOf(s.get()), XFileStream::kFailed64);
}

// Reading 800 bytes from 600 takes 400 from a.vob (600..999) and 400 from b.vob (0..399) and
// leaves the joined position at 1400; this is checked with a plain Read and again through an
// IORequest.
TEST_F(MultiFileStreamTest, ReadAcrossAMemberEnd) {
    auto all = Concat({first, second});
    for (uint32_t flags : {0u, kOverlapped}) {
        auto s = OpenInputs({"a.vob", "b.vob"}, flags);
        std::vector<uint8_t> buffer(800);
        s->Seek(600);
        EXPECT_EQ(s->Read(buffer.data(), 800, nullptr), 800u);
        EXPECT_EQ(s->Pos(), 1400u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), all.begin() + 600));

        IORequest req(s.get());
        // The plain read left the stream at 1400, so it is moved back to 600 before the same span
        // is requested again.
        s->Seek(600);
        req.Prepare(buffer.data(), 800);
        EXPECT_EQ(req.IssueRead(), 800u);
        if (flags != 0) {
            EXPECT_EQ(req.overlapped.InternalHigh, 0xFFFFFFFFu);
        }
        EXPECT_TRUE(req.Wait());
        EXPECT_EQ(s->Pos(), 1400u);
        EXPECT_TRUE(std::equal(buffer.begin(), buffer.end(), all.begin() + 600));
    }
}

// Reading exactly member 0's 1000 bytes leaves the stream on member 0 after the issue call,
// whether the call returns the count (at once) or kFailed (pending); only Wait moves it to
// position 0 of member 1, with the joined position at 1000.
TEST_F(MultiFileStreamTest, ARequestEndingAtAMemberEndMovesOnWhenWaitedFor) {
    for (bool atOnce : {true, false}) {
        win32::testhooks::SetOverlappedCompletesAtOnce(atOnce);
        auto s = OpenInputs({"a.vob", "b.vob"}, kOverlapped);
        IORequest req(s.get());
        std::vector<uint8_t> buffer(1000);
        req.Prepare(buffer.data(), 1000);
        uint32_t issued = req.IssueRead();
        EXPECT_EQ(issued, atOnce ? 1000u : kFailed);
        EXPECT_EQ(s->Current(), s->Member(0));  // still in the first member until Wait
        EXPECT_TRUE(req.Wait());
        EXPECT_EQ(s->Current(), s->Member(1));
        EXPECT_EQ(s->Current()->Pos(), 0u);
        EXPECT_EQ(s->Pos(), 1000u);
        EXPECT_EQ(buffer, first);
    }
}

// The conversion job's loop: fixed-size requests until the end, over members of odd sizes.
TEST_F(MultiFileStreamTest, SequentialReadsDeliverAllMembersInOrder) {
    // An empty file sits first and again between members, and none of 1000, 500 and 777 is a
    // multiple of 300, so blocks meet member ends at varying points; if each request is filled
    // across ends, seven full blocks give 2100 bytes and the last brings the remaining 177 of
    // 2277.
    WriteBytes(dir.Path("empty.vob"), {});
    auto third = Pattern(777, 3);
    WriteBytes(dir.Path("c.vob"), third);
    auto all = Concat({first, second, third});
    for (bool atOnce : {false, true}) {
        for (uint32_t flags : {0u, kOverlapped}) {
            win32::testhooks::SetOverlappedCompletesAtOnce(atOnce);
            auto s = OpenInputs({"empty.vob", "a.vob", "empty.vob", "b.vob", "c.vob"}, flags);
            // The empty file counts as a member both times it is named, so empty members are kept
            // and must be stepped over when reading.
            ASSERT_EQ(s->MemberCount(), 5u);
            IORequest req(s.get());
            std::vector<uint8_t> got;
            std::vector<uint8_t> block(300);
            while (s->Pos() < s->Size()) {
                req.Prepare(block.data(), 300);
                req.IssueRead();
                // A request may fail at a member end and still deliver bytes, so either outcome is
                // accepted; one that gives neither ends the test instead of looping forever.
                ASSERT_TRUE(req.Wait() || req.IOByteCnt() > 0) << "at " << s->Pos();
                // Only IOByteCnt bytes are kept, because the last block and any block cut short at
                // a member end fill only part of the buffer.
                got.insert(got.end(), block.begin(), block.begin() + req.IOByteCnt());
            }
            EXPECT_EQ(got, all) << "flags " << flags << " at once " << atOnce;
        }
    }
}

// A name that fails to open is dropped. With the first missing, a.vob becomes member 0 and gives
// the stream its name; with a middle one missing, the other two still read as 1500 joined bytes
// while lastError keeps the not-found code; with nothing open, the size is 0 and Read fails.
TEST_F(MultiFileStreamTest, NamesThatDoNotOpenAreLeftOut) {
    auto missingFirst = OpenInputs({"none.vob", "a.vob", "b.vob"});
    EXPECT_EQ(missingFirst->MemberCount(), 2u);
    EXPECT_EQ(missingFirst->Name(), dir.Name("a.vob"));
    EXPECT_EQ(missingFirst->Current(), missingFirst->Member(0));
    EXPECT_NE(missingFirst->IsOpen(), nullptr);

    auto missingMiddle = OpenInputs({"a.vob", "none.vob", "b.vob"});
    EXPECT_EQ(missingMiddle->MemberCount(), 2u);
    EXPECT_EQ(missingMiddle->lastError, win32::ERROR_FILE_NOT_FOUND);
    std::vector<uint8_t> buffer(1500);
    EXPECT_EQ(missingMiddle->Read(buffer.data(), 1500, nullptr), 1500u);
    EXPECT_EQ(buffer, Concat({first, second}));

    auto none = OpenInputs({"none.vob"});
    EXPECT_EQ(none->IsOpen(), nullptr);
    EXPECT_EQ(none->Size(), 0u);
    EXPECT_EQ(none->Read(buffer.data(), 10, nullptr), kFailed);

    // Only the first of several "|"-separated names is opened.
    auto listed = std::make_unique<Joined>(dir.Name("a.vob") + u"|" + dir.Name("b.vob"),
                                           OpenMode::kReadShared, 0);
    EXPECT_EQ(listed->MemberCount(), 1u);
    EXPECT_EQ(listed->Size(), 1000u);
}

// The injected read error is registered for b.vob; 1050 is 50 bytes into b.vob (1050 - 1000), and
// the failed request gives no bytes, reports the member's error code and leaves that member at
// position 50.
TEST_F(MultiFileStreamTest, AFailedReadReportsTheMembersError) {
    ASSERT_TRUE(win32::testhooks::AddReadFault(dir.Name("b.vob").c_str(),
                                               {100, 50, win32::STG_E_CSS_SCRAMBLED_SECTOR, 0}));
    auto s = OpenInputs({"a.vob", "b.vob"}, kOverlapped);
    IORequest req(s.get());
    std::vector<uint8_t> buffer(200);
    s->Seek(1050);
    req.Prepare(buffer.data(), 200);
    req.IssueRead();
    EXPECT_FALSE(req.Wait());
    EXPECT_EQ(req.IOByteCnt(), 0u);
    EXPECT_EQ(s->lastError, win32::STG_E_CSS_SCRAMBLED_SECTOR);
    EXPECT_EQ(s->Current()->Pos(), 50u);  // what the job uses to skip the stretch
}

class MultiFileWriteTest : public MultiFileStreamTest {
  protected:
    // The name is created or opened for reading and writing.
    std::unique_ptr<Joined> OpenOutput(const std::string& leaf) {
        return std::make_unique<Joined>(dir.Name(leaf), OpenMode::kReadWriteCreate, 0);
    }
    // A failed stat gives all bits set, a value that no expected size in these tests matches, so a
    // missing file cannot pass as empty.
    uint64_t FileSize(const std::string& leaf) {
        struct stat info {};
        return stat(dir.Path(leaf).c_str(), &info) == 0 ? info.st_size : ~uint64_t{0};
    }
};

// With a split size of 1000, 2500 bytes go to x.mpg (0..999), then x.mpg01 (1000..1999) and
// x.mpg02 (2000..2499); each part file is named by appending a two-digit number to the whole name.
TEST_F(MultiFileWriteTest, SplitSizeStartsNumberedPartFiles) {
    auto s = OpenOutput("x.mpg");
    ASSERT_NE(s->IsOpen(), nullptr);
    s->SetSplitSize(1000);
    auto data = Pattern(2500, 9);
    EXPECT_EQ(s->Write(data.data(), 2500, nullptr), 2500u);
    EXPECT_EQ(s->Size(), 2500u);
    EXPECT_EQ(s->MemberCount(), 3u);
    // Destroying the stream closes every member, so the files are complete before they are read
    // back.
    s.reset();
    EXPECT_EQ(ReadBytes(dir.Path("x.mpg")),
              std::vector<uint8_t>(data.begin(), data.begin() + 1000));
    EXPECT_EQ(ReadBytes(dir.Path("x.mpg01")),
              std::vector<uint8_t>(data.begin() + 1000, data.begin() + 2000));
    EXPECT_EQ(ReadBytes(dir.Path("x.mpg02")),
              std::vector<uint8_t>(data.begin() + 2000, data.end()));
}

// A read-only y.mpg01 with 10 bytes is already present; writing 150 bytes with a split of 100 must
// still open it, and afterwards it holds exactly bytes 100..149 of the data.
TEST_F(MultiFileWriteTest, AReadOnlyPartFileIsMadeWritable) {
    WriteBytes(dir.Path("y.mpg01"), Pattern(10, 1));
    std::filesystem::permissions(dir.Path("y.mpg01"), std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::others_read);
    auto s = OpenOutput("y.mpg");
    s->SetSplitSize(100);
    auto data = Pattern(150, 3);
    EXPECT_EQ(s->Write(data.data(), 150, nullptr), 150u);
    s.reset();
    EXPECT_EQ(ReadBytes(dir.Path("y.mpg01")), std::vector<uint8_t>(data.begin() + 100, data.end()));
}

// A directory stands where the first part file would go, so the whole write fails with access
// denied and no member is added.
TEST_F(MultiFileWriteTest, APartFileThatCannotBeOpenedFailsTheWrite) {
    ASSERT_TRUE(std::filesystem::create_directory(dir.Path("z.mpg01")));  // a folder in its place
    auto s = OpenOutput("z.mpg");
    s->SetSplitSize(100);
    auto data = Pattern(150, 3);
    EXPECT_EQ(s->Write(data.data(), 150, nullptr), kFailed);
    EXPECT_EQ(s->lastError, win32::ERROR_ACCESS_DENIED);
    EXPECT_EQ(s->MemberCount(), 1u);
}

// A device gets no part files, so with a split of 100 the write stops at the split point and
// returns the 100 bytes written instead of failing.
TEST_F(MultiFileWriteTest, ADeviceGetsNoPartFiles) {
    Joined s(XString(u"/dev/null"), OpenMode::kReadWriteShareRead, 0);
    ASSERT_NE(s.IsOpen(), nullptr);
    s.SetSplitSize(100);
    auto data = Pattern(150, 3);
    EXPECT_EQ(s.Write(data.data(), 150, nullptr), 100u);  // ends with what the device took
    EXPECT_EQ(s.MemberCount(), 1u);
}

// Writing 300 bytes at 900 puts 100 into a.vob (900..999) and 200 into b.vob (0..199); the
// remaining bytes of both files are left as they were.
TEST_F(MultiFileWriteTest, WritesContinueIntoTheNextMember) {
    auto s = std::make_unique<Joined>(dir.Name("a.vob"), OpenMode::kReadWriteShareRead, 0);
    s->AddFile(dir.Name("b.vob"), OpenMode::kReadWriteShareRead, 0);
    auto data = Pattern(300, 7);
    s->Seek(900);
    EXPECT_EQ(s->Write(data.data(), 300, nullptr), 300u);
    EXPECT_EQ(s->Pos(), 1200u);
    s.reset();
    auto expectFirst = first;
    std::copy(data.begin(), data.begin() + 100, expectFirst.begin() + 900);
    auto expectSecond = second;
    std::copy(data.begin() + 100, data.end(), expectSecond.begin());
    EXPECT_EQ(ReadBytes(dir.Path("a.vob")), expectFirst);
    EXPECT_EQ(ReadBytes(dir.Path("b.vob")), expectSecond);
}

// Cutting to 1200 shortens b.vob to 200 bytes; cutting to 700 shortens a.vob to 700 and empties
// b.vob, which still exists with size 0.
TEST_F(MultiFileWriteTest, SetSizeShrinksTheMembersFromTheCut) {
    auto s = std::make_unique<Joined>(dir.Name("a.vob"), OpenMode::kReadWriteShareRead, 0);
    s->AddFile(dir.Name("b.vob"), OpenMode::kReadWriteShareRead, 0);
    s->SetSize(1200);
    EXPECT_EQ(s->Size(), 1200u);
    s->SetSize(5000);  // only shrinks
    EXPECT_EQ(s->Size(), 1200u);
    s->SetSize(700);
    EXPECT_EQ(s->Size(), 700u);
    s.reset();
    EXPECT_EQ(FileSize("a.vob"), 700u);
    EXPECT_EQ(FileSize("b.vob"), 0u);
}

// Filling 10000 bytes with a split of 4096 fills f.mpg and f.mpg01 to 4096 each and puts the
// remaining 10000 - 8192 = 1808 bytes into f.mpg02.
TEST_F(MultiFileWriteTest, ZeroFillCrossesPartFiles) {
    auto s = OpenOutput("f.mpg");
    s->SetSplitSize(4096);
    EXPECT_EQ(s->Fill(0, 10000, nullptr), 10000u);
    EXPECT_EQ(s->MemberCount(), 3u);
    s.reset();
    EXPECT_EQ(FileSize("f.mpg"), 4096u);
    EXPECT_EQ(FileSize("f.mpg01"), 4096u);
    EXPECT_EQ(FileSize("f.mpg02"), 10000u - 8192);
}

// With kDescribeAllMembers the member names are joined with "|", and kDescribeFileName reduces
// each to its leaf; after member 1's start is moved to 100, the describe with bit 0x10 puts a
// window prefix before b.vob only, since a.vob still starts at 0.
TEST_F(MultiFileWriteTest, DescribeListsMembersWithTheirWindows) {
    auto s = OpenInputs({"a.vob", "b.vob"});
    XString a = dir.Name("a.vob");
    XString b = dir.Name("b.vob");
    EXPECT_EQ(s->Describe(0), a);
    EXPECT_EQ(s->Describe(XFileStream::kDescribeAllMembers), a + u"|" + b);
    EXPECT_EQ(s->Describe(XFileStream::kDescribeAllMembers | XFileStream::kDescribeFileName),
              XString(u"a.vob|b.vob"));
    EXPECT_EQ(s->RangeTag(0, 16, 0), XString(u"\\\\#\\\\#\\(16,)"));
    s->Member(1)->SetStart(100);
    EXPECT_EQ(s->Describe(XFileStream::kDescribeAllMembers | 0x10 | XFileStream::kDescribeFileName),
              XString(u"a.vob|\\\\#\\(100,)b.vob"));
}

}  // namespace
