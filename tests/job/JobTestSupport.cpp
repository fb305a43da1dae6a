/*
 * Test helpers that run a ConversionJob on real files and work out what it should have written.
 * RunJob turns path lists into the '|'-joined text the job reads and runs the job once.
 * ExpectedOutput feeds the joined input bytes to a fresh StreamAnalyzer in the job's chunks,
 * applying the header's rule for unreadable ranges, so a test can compare the job's file with that
 * result. WriteDvdLike writes a built stream and returns its bytes for such comparisons.
 */
#include "tests/job/JobTestSupport.h"

#include "analyzer/StreamAnalyzer.h"
#include "tests/support/Command.h"

#include <algorithm>
#include <memory>

namespace pwtest {

XString ListText(const Paths& names) {
    XString text;
    for (size_t i = 0; i < names.size(); ++i) {
        // The separator goes only between names, so one name gives no '|' and an empty list gives
        // empty text.
        if (i > 0) text += u'|';
        text += XString::FromOsName(names[i].string());
    }
    return text;
}

ConversionOutcome RunJob(ConversionHost& host, const Paths& inputs, const Paths& outputs, bool join,
                         const OverwritePolicy& policy) {
    ConversionJob job(host, FileLists{ListText(inputs), ListText(outputs), join}, policy);
    return job.Run();
}

Bytes ExpectedOutput(const Bytes& joined, const std::vector<uint64_t>& memberSizes,
                     const std::vector<Unreadable>& unreadable, size_t stopAfterChunks) {
    constexpr uint64_t chunk = ConversionJob::kChunkSize;
    StreamAnalyzer analyzer{ExtractOptions{}};
    std::vector<uint8_t> area(StreamAnalyzer::outputAreaSize);
    Bytes output;
    auto run = [&](const uint8_t* data, uint64_t length) {
        const uint32_t n = analyzer.Analyze(data, static_cast<int32_t>(length), area.data());
        output.insert(output.end(), area.begin(), area.begin() + n);
    };
    // Returns the end offset of the member that contains pos, or the total of all sizes when pos
    // lies beyond them; with sizes {3000, 5000}, pos 2500 gives 3000 and pos 3000 gives 8000.
    auto memberEnd = [&](uint64_t pos) {
        uint64_t end = 0;
        for (uint64_t size : memberSizes) {
            end += size;
            if (pos < end) return end;
        }
        return end;
    };

    uint64_t pos = 0;
    size_t chunks = 0;
    // A stopAfterChunks of 0 means no limit, and a chunk read again sector by sector still counts
    // as one chunk.
    while (pos < joined.size() && (stopAfterChunks == 0 || chunks < stopAfterChunks)) {
        const uint64_t length = std::min<uint64_t>(chunk, joined.size() - pos);
        // Half-open overlap test between [pos, pos + length) and [offset, offset + length) of each
        // unreadable range.
        const bool fails = std::any_of(unreadable.begin(), unreadable.end(), [&](auto& u) {
            return pos < u.offset + u.length && u.offset < pos + length;
        });
        if (fails) {
            // Read again sector by sector: only sectors touching an unreadable range are lost.
            const uint64_t end = std::min(pos + chunk, memberEnd(pos));
            for (uint64_t sector = pos; sector < end; sector += 2048) {
                const uint64_t size = std::min<uint64_t>(2048, end - sector);
                const bool lost = std::any_of(unreadable.begin(), unreadable.end(), [&](auto& u) {
                    return sector < u.offset + u.length && u.offset < sector + size;
                });
                if (lost)
                    analyzer.DropHeld();
                else
                    run(joined.data() + sector, size);
            }
            pos = end;
        } else {
            run(joined.data() + pos, length);
            pos += length;
        }
        ++chunks;
    }
    // The final empty call lets the analyzer give out what it still holds.
    run(nullptr, 0);
    return output;
}

Bytes WriteDvdLike(const std::filesystem::path& file, size_t packs, uint64_t startScr) {
    Bytes bytes = DvdLikeStream(packs, startScr);
    WriteBytes(file, bytes);
    return bytes;
}

}  // namespace pwtest
