// Gap-free joins on synthetic streams: where the streams go on after a
// restart, what the output holds back and for how long, and that a chunk
// boundary never changes the result.

#include <gtest/gtest.h>

#include <map>

#include "analyzer/GapCloser.h"
#include "tests/analyzer/AnalyzerHarness.h"

namespace pwtest {
namespace {

constexpr uint64_t frame = 3600;  // 25 pictures a second

// `packs` packs of about 2 KiB, clock from scr in steps of 300 ticks, a
// picture in each from pts on; with sound, a sound packet 100 ticks after each
// picture.
Bytes Part(size_t packs, uint64_t scr, uint64_t pts, bool sound) {
    PsBuilder b;
    for (size_t i = 0; i < packs; ++i) {
        b.Mpeg2Pack(scr + i * 300).Pes(PesSpec(0xE0).Pts(pts + i * frame).Payload(1900));
        if (sound) b.Pes(PesSpec(0xC0).Pts(pts + i * frame + 100).Payload(60));
    }
    return b.Data();
}

Bytes Joined(const Bytes& first, const Bytes& second) {
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

std::map<uint8_t, std::vector<uint64_t>> TimesById(const Bytes& stream) {
    std::map<uint8_t, std::vector<uint64_t>> times;
    const auto units = WalkStream(stream);
    EXPECT_TRUE(units.has_value());
    for (const PsUnit& u : units.value_or(std::vector<PsUnit>{})) {
        if (u.id == 0xBA) times[u.id].push_back(u.scrBase);
        if (u.pts) times[u.id].push_back(*u.pts);
    }
    return times;
}

// The second part's first picture follows the first part's last one by one
// frame; its sound keeps its 100 ticks to the pictures, and the clock rises.
TEST(GapCloser, EachStreamGoesOnOneFrameAfterItsLastAndKeepsItsOffset) {
    const Bytes input = Joined(Part(50, 1000, 40000, true), Part(50, 500, 30000, true));
    const Bytes out = Convert(input);
    auto times = TimesById(out);
    ASSERT_EQ(times[0xE0].size(), 100u);
    for (size_t i = 1; i < 100; ++i) {
        EXPECT_EQ(times[0xE0][i] - times[0xE0][i - 1], frame) << i;
        EXPECT_EQ(times[0xC0][i], times[0xE0][i] + 100) << i;
    }
    for (size_t i = 1; i < times[0xBA].size(); ++i)
        EXPECT_GT(times[0xBA][i], times[0xBA][i - 1]) << i;
    // Switched off, the second part keeps its distance to its pack clock instead.
    times = TimesById(Convert(input, PlainClock()));
    EXPECT_NE(times[0xE0][50] - times[0xE0][49], frame);
}

// The sound of the first part never comes back: the output is held up to the
// limit and then goes on with what is known, and nothing is lost.
TEST(GapCloser, AStreamThatEndsAtTheJoinHoldsNoMoreThanTheLimit) {
    const size_t packs = GapCloser::holdLimit / 2000 + 200;
    const Bytes input = Joined(Part(50, 1000, 40000, true), Part(packs, 500, 30000, false));
    StreamAnalyzer analyzer(ExtractOptions{});
    static std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    size_t consumed = 0, written = 0, mostHeld = 0;
    for (size_t at = 0; at < input.size(); at += 65536) {
        const auto n = static_cast<int32_t>(std::min<size_t>(65536, input.size() - at));
        written += analyzer.Analyze(input.data() + at, n, area.data());
        consumed += static_cast<size_t>(n);
        mostHeld = std::max(mostHeld, consumed > written ? consumed - written : 0);
    }
    EXPECT_GT(mostHeld, GapCloser::holdLimit / 2);
    EXPECT_LE(mostHeld, GapCloser::holdLimit + 65536);
    const auto times = TimesById(Convert(input));
    ASSERT_EQ(times.at(0xE0).size(), 50 + packs);
    EXPECT_EQ(times.at(0xE0)[50] - times.at(0xE0)[49], frame);
    ASSERT_EQ(analyzer.Gaps()->Joins().size(), 1u);
}

TEST(GapCloser, AnySplitIntoChunksGivesTheSameOutput) {
    const Bytes input = Joined(Joined(Part(30, 1000, 40000, true), Part(30, 500, 30000, true)),
                               Part(30, 90000, 95000, true));
    const Bytes whole = Convert(input);
    for (size_t chunk : {1, 7, 2048, 3000}) {
        EXPECT_EQ(Convert(input, ExtractOptions{}, [&](size_t) { return chunk; }), whole) << chunk;
    }
}

}  // namespace
}  // namespace pwtest
