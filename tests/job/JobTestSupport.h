#pragma once

// Running the conversion job on real files from tests, and what it should have written: the
// same analyzer fed in the job's chunks, with the job's rule for unreadable stretches.

#include "job/ConversionJob.h"
#include "tests/job/RecordingHost.h"
#include "tests/support/PsBuilder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pwtest {

using Paths = std::vector<std::filesystem::path>;

// The names joined by '|' as the window's fields hold them.
XString ListText(const Paths& names);

ConversionOutcome RunJob(ConversionHost& host, const Paths& inputs, const Paths& outputs,
                         bool join = false, const OverwritePolicy& policy = {});

// A byte range of the joined input that cannot be read.
struct Unreadable {
    uint64_t offset;
    uint64_t length;
};

// The output of the job for the joined bytes of inputs whose sizes are memberSizes: chunks of
// the job's size from the start; a chunk touching an unreadable range is read again in sectors of
// 2,048 bytes, never beyond the end of its member, and each sector touching the range drops what
// the analyzer holds and is left out. stopAfterChunks (if
// not 0) ends the input early, as an abort does.
Bytes ExpectedOutput(const Bytes& joined, const std::vector<uint64_t>& memberSizes,
                     const std::vector<Unreadable>& unreadable = {}, size_t stopAfterChunks = 0);

// A DVD-like stream of `packs` packs of 2048 bytes, written to file.
Bytes WriteDvdLike(const std::filesystem::path& file, size_t packs, uint64_t startScr = 0);

}  // namespace pwtest
