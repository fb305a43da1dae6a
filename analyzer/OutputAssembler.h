#pragma once

// Output assembly: decides for every complete structure the scan hands over
// whether it is written and in which form, and keeps the output clock that
// pack headers and timestamps are rewritten from. One instance lives inside
// one StreamAnalyzer; it is not thread-safe.
//
// Every structure is written at most once, as large as its input bytes, except
// for one synthesized system header (21 bytes) and one inserted PTS (5 bytes)
// over the life of the instance. When gaps are closed, the output from a join
// on may be held back (GapCloser::holdLimit bytes at most) and written by a
// later run; all runs together never write more than they consumed plus 26.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "analyzer/ExtractOptions.h"

class GapCloser;

// Where the scan found the timestamps of a PES packet.
struct PesTimestamps {
    uint32_t ptsOffset = 0;  // offset of the 5-byte PTS field in the packet; 0: none
    bool hasDts = false;     // a DTS field follows the PTS field
};

// Syntax of a pack header and of the PES headers that follow it.
enum class PackSyntax : uint8_t { Mpeg1 = 1, Mpeg2 = 2 };

class OutputAssembler {
  public:
    explicit OutputAssembler(const ExtractOptions& options);
    ~OutputAssembler();
    OutputAssembler(const OutputAssembler&) = delete;
    OutputAssembler& operator=(const OutputAssembler&) = delete;

    // A run writes into output from its first byte; EndRun returns the count.
    void BeginRun(uint8_t* output) {
        out = output;
        outPos = 0;
    }
    uint32_t EndRun();
    // The output's one end code, written by the final run when anything was written before;
    // end codes met inside the input are not copied.
    void FinalEndCode();

    // Bytes 0..13+n (MPEG-2 with its n stuffing bytes) or 0..11 (MPEG-1).
    void PackHeader(const uint8_t* pack, size_t size, PackSyntax syntax);
    // System header, program stream map, padding, data.
    void SystemHeader(const uint8_t* packet, size_t size);
    void PlainPacket(bool enabled, const uint8_t* packet, size_t size);
    // DVD-Video navigation packets get their clock fields rebased; others are copied.
    void PrivateStream2(const uint8_t* packet, size_t size);
    // Audio and private stream 1.
    void TimedPacket(bool enabled, const uint8_t* packet, size_t size, PesTimestamps ts,
                     PackSyntax syntax);
    // Called as soon as a video start code is seen, complete or not.
    void VideoStartCode();
    void VideoPacket(const uint8_t* packet, size_t size, PesTimestamps ts, PackSyntax syntax);

    const ExtractOptions& Options() const { return options; }
    // The joins met so far when gaps are closed, else null.
    const GapCloser* Gaps() const { return gaps.get(); }

  private:
    // Appends to the output, or to the held output of a join.
    uint8_t* Append(const uint8_t* bytes, size_t size);
    uint8_t* Emit(const uint8_t* bytes, size_t size);
    // R(t): an input time in milliseconds on the output clock.
    double Rebased(double ms) const { return clockMs + (ms - lastScrMs); }
    void RebaseTimestamps(uint8_t* packet, PesTimestamps ts) const;
    uint8_t* InsertVideoPts(const uint8_t* packet, size_t size);

    ExtractOptions options;
    // Set when CloseGaps (and PackHeaders) is on: it then owns the clock.
    std::unique_ptr<GapCloser> gaps;
    uint64_t emitted = 0;        // bytes appended so far
    uint64_t emittedAtPack = 0;  // ... when the latest pack header was appended
    uint8_t* out = nullptr;
    size_t outPos = 0;

    double clockMs = 0.0;
    double lastScrMs = 0.0;
    double stepMs = 0.0;
    bool firstPack = true;
    int32_t byteRate = 1;
    uint64_t bytesWritten = 0;
    bool systemHeaderWritten = false;
    bool videoTimestampWritten = false;
};
