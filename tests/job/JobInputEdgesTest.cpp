// Inputs at the edges, through the job: pipes and FIFOs (read to their end, byte for byte as
// the file; a FIFO without a writer waits and can be aborted), a file that grows while it is
// read, inputs without a program stream, view windows outside their file.

#include "job/ConversionJob.h"
#include "tests/job/JobTestSupport.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/Command.h"
#include "tests/support/MediaSamples.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>

namespace pwtest {
namespace {

namespace fs = std::filesystem;

// Passed to the runs whose output may already exist: ConvertThroughFifo and ConvertFile write the
// same output name on every call, and notes.mpg is written before its run.
const OverwritePolicy kOverwrite{false, true};

// Each test gets its own TempDir, so the two helpers below can write fixed names, and their
// results can be compared within one test.
class JobInputEdgesTest : public ::testing::Test {
  protected:
    // Converts file through a FIFO that a thread fills with its bytes in uneven pieces.
#ifndef _WIN32
    Bytes ConvertThroughFifo(const fs::path& file) {
        const fs::path fifo = dir / "in.fifo";
        // mkfifo fails on a path that exists, so the FIFO is removed before returning; otherwise a
        // second call in the same test would fail here.
        EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        const Bytes bytes = ReadBytes(file);
        // Opening a FIFO for writing blocks until a reader opens it, so the writer must run on its
        // own thread while RunJob reads on this one.
        std::thread writer([&] {
            std::ofstream out(fifo, std::ios::binary);
            for (size_t at = 0; at < bytes.size();) {
                // Pieces of 70001 bytes, with a shorter last one, so the reader sees partial reads
                // that do not line up with the stream's structure.
                const size_t piece = std::min<size_t>(bytes.size() - at, 70001);
                out.write(reinterpret_cast<const char*>(bytes.data() + at),
                          static_cast<std::streamsize>(piece));
                at += piece;
            }
        });
        RecordingHost host;
        const ConversionOutcome outcome =
            RunJob(host, {fifo}, {dir / "fifo.mpg"}, false, kOverwrite);
        // The writer's stream closes when its lambda ends, which gives the job the end of data it
        // reads to; joining after RunJob keeps the captured bytes alive until then.
        writer.join();
        EXPECT_EQ(outcome, ConversionOutcome::Completed);
        EXPECT_EQ(host.LastStatus(), "Conversion Completed");
        // No share of an unknown total, but the bytes done, rising to the whole input.
        EXPECT_FALSE(host.amounts.empty());
        // Progress never goes back, and its last amount covers every byte written into the FIFO.
        EXPECT_TRUE(std::is_sorted(host.amounts.begin(), host.amounts.end()));
        if (!host.amounts.empty()) {
            EXPECT_GE(host.amounts.back(), bytes.size());
        }
        // With no known total, a bar may only be shown empty or full, never part way.
        for (const ShownBar& bar : host.bars)
            EXPECT_TRUE(bar.position == 0 || bar.position == bar.maximum);
        fs::remove(fifo);
        return ReadBytes(dir / "fifo.mpg");
    }
#endif

    Bytes ConvertFile(const fs::path& file) {
        RecordingHost host;
        EXPECT_EQ(RunJob(host, {file}, {dir / "file.mpg"}, false, kOverwrite),
                  ConversionOutcome::Completed);
        return ReadBytes(dir / "file.mpg");
    }

    TempDir dir;
};

TEST_F(JobInputEdgesTest, FifoInputGivesTheFileInputsOutput) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a FIFO (mkfifo), which Windows has not";
#else
    WriteDvdLike(dir / "a.vob", 1500);  // several chunks, a short last one
    EXPECT_EQ(ConvertThroughFifo(dir / "a.vob"), ConvertFile(dir / "a.vob"));
    // Only the real sample needs ffmpeg; the synthetic case above has already been checked.
    if (!HaveFfmpeg()) GTEST_SKIP() << noFfmpegMessage;
    std::string error;
    const auto sample = SamplePath(MediaSample::PalDvdAc3, &error);
    ASSERT_TRUE(sample.has_value()) << error;
    EXPECT_EQ(ConvertThroughFifo(*sample), ConvertFile(*sample));
#endif
}

TEST_F(JobInputEdgesTest, FifoWithoutWriterSaysItWaitsAndCanBeAborted) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a FIFO (mkfifo), which Windows has not";
#else
    const fs::path fifo = dir / "in.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    RecordingHost host;
    // The run only ends if the job reports the wait while blocked and then honours an abort that
    // is set from inside its own message callback.
    host.onMessages = [&] {
        if (host.LastStatus() == "Waiting for data from: " + fifo.string())
            host.abortRequested = true;
    };
    EXPECT_EQ(RunJob(host, {fifo}, {dir / "o.mpg"}), ConversionOutcome::Aborted);
    EXPECT_EQ(host.LastStatus(), "Conversion Aborted");
#endif
}

TEST_F(JobInputEdgesTest, FileThatGrowsWhileReadIsConvertedToItsEnd) {
    const Bytes first = WriteDvdLike(dir / "a.vob", 600);
    const Bytes more = WriteDvdLike(dir / "more.vob", 700, 600 * 3600);
    bool grown = false;
    RecordingHost host;
    // Grows once the first chunk is on its way, after the job took the input's size.
    host.onMessages = [&] {
        // Waits until a bar shows a position past zero, meaning the job has already taken the size
        // and started reading; grown keeps the append to a single one.
        if (grown || host.bars.empty() || host.bars.back().position == 0) return;
        grown = true;
        std::ofstream(dir / "a.vob", std::ios::binary | std::ios::app)
            .write(reinterpret_cast<const char*>(more.data()),
                   static_cast<std::streamsize>(more.size()));
    };
    EXPECT_EQ(RunJob(host, {dir / "a.vob"}, {dir / "o.mpg"}), ConversionOutcome::Completed);
    EXPECT_EQ(host.LastStatus(), "Conversion Completed");
    Bytes whole = first;
    whole.insert(whole.end(), more.begin(), more.end());
    // The expected output is that of both parts together, so the job must read past the size it
    // took at the start.
    EXPECT_EQ(ReadBytes(dir / "o.mpg"), ExpectedOutput(whole, {whole.size()}));
}

TEST_F(JobInputEdgesTest, InputWithoutProgramStreamGivesNoOutput) {
    // 300000 bytes of a repeating text line, which holds no zero bytes and so no start code.
    Bytes text(300000);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>("not a film\n"[i % 11]);
    WriteBytes(dir / "notes.txt", text);
    const Bytes old = {1, 2, 3};
    WriteBytes(dir / "notes.mpg", old);
    RecordingHost host;
    EXPECT_EQ(RunJob(host, {dir / "notes.txt"}, {dir / "notes.mpg"}, false, kOverwrite),
              ConversionOutcome::Failed);
    EXPECT_EQ(host.LastStatus(),
              "No MPEG program stream found in: " + (dir / "notes.txt").string());
    // A failed run leaves the existing output as it was and no partial file beside it.
    EXPECT_EQ(ReadBytes(dir / "notes.mpg"), old);
    EXPECT_FALSE(fs::exists(dir / "notes.mpg.packwright-partial"));

    // An empty input is no error: an empty output, completed.
    WriteBytes(dir / "empty.vob", {});
    RecordingHost emptyHost;
    EXPECT_EQ(RunJob(emptyHost, {dir / "empty.vob"}, {dir / "empty.mpg"}),
              ConversionOutcome::Completed);
    EXPECT_TRUE(fs::exists(dir / "empty.mpg"));
    EXPECT_EQ(fs::file_size(dir / "empty.mpg"), 0u);
}

TEST_F(JobInputEdgesTest, ViewWindowOutsideTheInputIsAnErrorNamingIt) {
    WriteDvdLike(dir / "a.vob", 10);
    // Each prefix sets a window that the small file cannot hold, and each must fail with exactly
    // one warning quoting the full prefixed name.
    for (const char* window : {"\\\\#\\(999999,0)", "\\\\#\\(-5,0)", "\\\\#\\(0,20480)"}) {
        const std::string name = std::string(window) + (dir / "a.vob").string();
        SCOPED_TRACE(name);
        RecordingHost host;
        EXPECT_EQ(RunJob(host, {name}, {dir / "o.mpg"}), ConversionOutcome::Failed);
        ASSERT_EQ(host.warnings.size(), 1u);
        EXPECT_NE(host.warnings[0].text.find("lies outside the file:\n\n" + name),
                  std::string::npos)
            << host.warnings[0].text;
        // On this failure no output file is created at all.
        EXPECT_FALSE(fs::exists(dir / "o.mpg"));
    }
}

}  // namespace
}  // namespace pwtest
