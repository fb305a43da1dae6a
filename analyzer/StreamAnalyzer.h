#pragma once

// StreamAnalyzer turns an MPEG program stream, fed in chunks, into the bytes
// of one output program stream: pack headers rewritten from one continuous
// output clock, PTS and DTS rebased onto it, the packet kinds selected by
// ExtractOptions, and a system header and a first video PTS added where the
// input lacks them. Any split of the same input into chunks gives the same
// output.
//
// One analyzer serves one output file and is used from one thread. Analyze
// with data is one run; a run with no data (null chunk or length 0) is a final
// run: it drops an incomplete structure still held and writes the output's
// one program end code if anything was written before (end codes inside the
// input are not copied). Where the input has a gap (a stretch that could not
// be read), DropHeld forgets a structure cut by it and the output goes on.
//
// The caller's output area must hold outputAreaSize bytes: a run writes at
// most the carryCapacity newest input bytes it holds plus maxRunGrowth. If held
// and new bytes together exceed carryCapacity, only the newest carryCapacity
// bytes are kept (this includes a single chunk longer than carryCapacity); a
// negative length is refused: nothing is read or written and 0 comes back.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analyzer/ExtractOptions.h"
#include "analyzer/GapCloser.h"
#include "analyzer/OutputAssembler.h"
#include "analyzer/PsScanner.h"

class StreamAnalyzer {
  public:
    static constexpr int32_t carryCapacity = 0x400000;
    // One synthesized system header and one inserted PTS, each at most once.
    static constexpr uint32_t maxRunGrowth = 26;
    // A run may also write the output held back at a join (GapCloser::holdLimit).
    static constexpr size_t outputAreaSize =
        size_t{carryCapacity} + GapCloser::holdLimit + maxRunGrowth;

    explicit StreamAnalyzer(const ExtractOptions& options);
    StreamAnalyzer(const StreamAnalyzer&) = delete;
    StreamAnalyzer& operator=(const StreamAnalyzer&) = delete;

    // Returns the number of bytes written to output.
    uint32_t Analyze(const uint8_t* chunk, int32_t length, uint8_t* output);
    // The input skips ahead: the held bytes do not continue into the next chunk.
    void DropHeld() { carryFill = 0; }
    // The joins where the input clock restarted, when gaps are closed; else null.
    const GapCloser* Gaps() const { return assembler.Gaps(); }

  private:
    uint32_t FinalRun(uint8_t* output);
    void KeepNewest(const uint8_t*& chunk, size_t& length);

    OutputAssembler assembler;
    PsScanner scanner;
    // Held bytes: the stream from the first byte the scan has not decided on.
    std::unique_ptr<uint8_t[]> carryBuffer;
    size_t carryFill = 0;
};
