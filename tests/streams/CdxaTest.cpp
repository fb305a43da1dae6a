// RIFF/CDXA files: recognised by their content, unwrapped to the user data of
// their sectors however the file bytes arrive, member by member in a joined
// input.
#include "streams/CdxaMembers.h"
#include "streams/CdxaUnwrapper.h"
#include "streams/WinAPIFileStream.h"
#include "streams/XMultiFileStream.h"
#include "tests/streams/StreamTestSupport.h"
#include "tests/support/CdxaBuilder.h"

#include <memory>

using pwtest::Bytes;
using pwtest::CdxaFile;
using pwtest::CdxaSector;
using streams_test::Pattern;
using streams_test::ScratchDir;
using streams_test::WriteBytes;

namespace {

constexpr size_t kSector = CdxaUnwrapper::sectorSize;

// Every kind of sector once: what each gives, and the file.
struct Fixture {
    Bytes file;
    Bytes userData;
};

Fixture EveryKindOfSector(uint8_t seed) {
    const Bytes form2 = Pattern(2324, seed);
    const Bytes form1 = Pattern(2048, static_cast<uint8_t>(seed + 1));
    const Bytes audio = Pattern(2324, static_cast<uint8_t>(seed + 2));
    std::vector<CdxaSector> sectors = {
        {0x60, {}},                     // empty margin sector: nothing
        {0x62, form2},                  // Form 2 video: 2,324 bytes
        {0x08, form1},                  // Form 1 data: 2,048 bytes
        {0x62, form2, 2, true},         // damaged sync
        {0x62, form2, 1},               // not mode 2
        {0x62, form2, 2, false, true},  // subheader copies disagree
        {0x64, audio},                  // Form 2 audio
        {0xE0, {}},                     // end-of-file marker, empty
    };
    Fixture f{CdxaFile(sectors), {}};
    for (const Bytes* part : {&form2, &form1, &audio})
        f.userData.insert(f.userData.end(), part->begin(), part->end());
    return f;
}

Bytes FeedInPieces(const Bytes& file, size_t piece) {
    CdxaUnwrapper unwrapper;
    Bytes out;
    std::vector<uint8_t> area(piece + kSector);
    for (size_t at = 0; at < file.size(); at += piece) {
        const size_t n = std::min(piece, file.size() - at);
        const Bytes chunk(file.begin() + at, file.begin() + at + n);
        const size_t got = unwrapper.Feed(at, chunk.data(), n, area.data());
        EXPECT_LE(got, n + kSector);
        out.insert(out.end(), area.begin(), area.begin() + got);
    }
    return out;
}

TEST(CdxaUnwrapper, RecognisedByHeaderAndSync) {
    const Bytes good = CdxaFile({{0x62, Pattern(2324, 1)}});
    EXPECT_TRUE(CdxaUnwrapper::Recognise(good.data(), good.size()));
    EXPECT_TRUE(CdxaUnwrapper::Recognise(good.data(), CdxaUnwrapper::probeSize));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t size;
    } cases[] = {
        {"not RIFF", 0, 'X', good.size()},
        {"not CDXA", 11, 'B', good.size()},
        {"no sync behind the header", 44 + 3, 0x00, good.size()},
        {"header only", 0, 'R', 44},
        {"cut inside the sync", 0, 'R', 44 + 11},
    };
    for (const Case& c : cases) {
        Bytes bytes(good.begin(), good.begin() + c.size);
        bytes[c.at] = c.value;
        EXPECT_FALSE(CdxaUnwrapper::Recognise(bytes.data(), bytes.size())) << c.what;
    }
    const Bytes plain = {0x00, 0x00, 0x01, 0xBA};
    EXPECT_FALSE(CdxaUnwrapper::Recognise(plain.data(), plain.size()));
}

TEST(CdxaUnwrapper, OnlyUserDataOfGoodSectorsWhateverThePieces) {
    const Fixture f = EveryKindOfSector(3);
    for (size_t piece : {size_t{1}, size_t{7}, size_t{43}, kSector - 1, kSector, kSector + 1,
                         size_t{5000}, f.file.size()}) {
        EXPECT_EQ(FeedInPieces(f.file, piece), f.userData) << "pieces of " << piece;
    }
}

TEST(CdxaUnwrapper, CutSectorGivesNothing) {
    const Fixture f = EveryKindOfSector(5);
    // The file ends 100 bytes into its last sector, which carries audio here.
    Bytes file = CdxaFile({{0x62, Pattern(2324, 1)}, {0x64, Pattern(2324, 2)}});
    file.resize(file.size() - kSector + 100);
    EXPECT_EQ(FeedInPieces(file, 1000), Pattern(2324, 1));

    // A gap that starts inside the Form 1 sector and ends inside the damaged
    // one: the sectors it touches give nothing, the others all they hold.
    CdxaUnwrapper unwrapper;
    std::vector<uint8_t> out(f.file.size() + kSector);
    const size_t gapFrom = 44 + 2 * kSector + 500;
    const size_t gapTo = 44 + 3 * kSector + 10;
    size_t n = unwrapper.Feed(0, f.file.data(), gapFrom, out.data());
    n += unwrapper.Feed(gapTo, f.file.data() + gapTo, f.file.size() - gapTo, out.data() + n);
    Bytes want(f.userData.begin(), f.userData.begin() + 2324);
    want.insert(want.end(), f.userData.end() - 2324, f.userData.end());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + n), want);
}

class CdxaMembersTest : public ::testing::Test {
  protected:
    std::unique_ptr<XMultiFileStream> Open(const std::vector<std::string>& leaves) {
        auto stream = std::make_unique<MultiFileStream<WinAPIFileStream>>(dir.Name(leaves[0]),
                                                                          OpenMode::kReadShared, 0);
        for (size_t i = 1; i < leaves.size(); ++i)
            stream->AddFile(dir.Name(leaves[i]), OpenMode::kReadShared, 0);
        return stream;
    }

    ScratchDir dir;
};

// Plain and CDXA members mixed, read in chunks that cross member ends and cut
// sectors: the stream bytes of each member in order, nothing of the framing.
TEST_F(CdxaMembersTest, MixedMembersGiveTheirStreamBytesInOrder) {
    const Fixture a = EveryKindOfSector(7);
    const Bytes plain = Pattern(10000, 9);
    Fixture b = EveryKindOfSector(11);
    b.file.resize(b.file.size() - kSector + 77);  // cut inside its last (empty) sector
    WriteBytes(dir.Path("a.dat"), a.file);
    WriteBytes(dir.Path("plain.mpg"), plain);
    WriteBytes(dir.Path("b.dat"), b.file);
    const Bytes want = streams_test::Concat({a.userData, plain, b.userData});

    for (uint32_t chunk : {1000u, 4096u, 524288u}) {
        auto input = Open({"a.dat", "plain.mpg", "b.dat"});
        CdxaMembers members(*input);
        ASSERT_TRUE(members.Any());
        EXPECT_EQ(input->Pos(), 0u);
        Bytes got;
        std::vector<uint8_t> raw(chunk);
        std::vector<uint8_t> out(chunk + CdxaMembers::maxGrowth);
        while (input->Pos() < input->Size()) {
            const uint64_t from = input->Pos();
            const uint32_t n = input->Read(raw.data(), chunk, nullptr);
            ASSERT_NE(n, XFileStream::kFailed32);
            const size_t m = members.Unwrap(from, raw.data(), n, out.data());
            got.insert(got.end(), out.begin(), out.begin() + m);
        }
        EXPECT_EQ(got, want) << "chunks of " << chunk;
    }
}

TEST_F(CdxaMembersTest, PlainMembersOnlyAreLeftAlone) {
    WriteBytes(dir.Path("a.vob"), Pattern(3000, 1));
    WriteBytes(dir.Path("riff.avi"), Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    auto input = Open({"a.vob", "riff.avi"});
    EXPECT_FALSE(CdxaMembers(*input).Any());
}

}  // namespace
