/*
 * Decides, for each structure the scanner hands over, whether it reaches the output, and rewrites
 * its clock fields on the way. Every write goes through Append. Append copies into the caller's
 * area at outPos, or into the GapCloser's held bytes while it holds, and returns where the bytes
 * now lie so fields can be patched in place. Without gap closing, written pack headers advance
 * clockMs, and Rebased maps each PTS, DTS and navigation time onto it. With gap closing, the
 * GapCloser gets every pack and timed packet and does the timing. BeginRun must come before a
 * run's writes and EndRun closes the run.
 */
#include "analyzer/OutputAssembler.h"

#include <cstring>

#include "analyzer/GapCloser.h"
#include "analyzer/NavPacket.h"
#include "analyzer/PsFields.h"
#include "analyzer/StreamIds.h"

namespace {

// An input SCR step of this much or more is a jump, not a step.
constexpr double maxStepMs = 700.0;

// Written once, by FinalEndCode, as the last bytes of the output.
constexpr uint8_t endCode[4] = {0x00, 0x00, 0x01, ps::streamId::programEnd};

}  // namespace

OutputAssembler::OutputAssembler(const ExtractOptions& opts) : options(opts) {
    // The callback goes to Emit, not Append, so bytes the closer releases are neither counted in
    // emitted again nor held a second time.
    if (options.CloseGaps && options.PackHeaders)
        gaps = std::make_unique<GapCloser>(
            [this](const uint8_t* bytes, size_t size) { Emit(bytes, size); });
}

OutputAssembler::~OutputAssembler() = default;

uint32_t OutputAssembler::EndRun() {
    // bytesWritten spans all runs, so FinalEndCode can tell whether any output exists.
    bytesWritten += outPos;
    const auto count = static_cast<uint32_t>(outPos);
    out = nullptr;
    outPos = 0;
    return count;
}

void OutputAssembler::FinalEndCode() {
    // Held output is released first so the end code lands after it; an output that stayed empty
    // gets no end code.
    if (gaps) gaps->Force();
    if (bytesWritten + outPos != 0) Append(endCode, sizeof endCode);
}

uint8_t* OutputAssembler::Append(const uint8_t* bytes, size_t size) {
    if (gaps) {
        // emitted also counts held bytes, so the pack spacing measured from it is the same whether
        // bytes were held or not.
        emitted += size;
        // A structure never straddles held bytes and output: if the held bytes cannot take it,
        // they are flushed first, and the structure is held only if the closer still holds.
        if (gaps->Holding() && !gaps->Fits(size)) gaps->Force();
        if (gaps->Holding()) return gaps->Hold(bytes, size);
    }
    return Emit(bytes, size);
}

uint8_t* OutputAssembler::Emit(const uint8_t* bytes, size_t size) {
    // No bound check here; the caller's area must fit the whole run.
    uint8_t* at = out + outPos;
    std::memcpy(at, bytes, size);
    outPos += size;
    return at;
}

void OutputAssembler::PackHeader(const uint8_t* pack, size_t size, PackSyntax syntax) {
    const bool mpeg2 = syntax == PackSyntax::Mpeg2;
    if (gaps) {
        // byteRate is still the previous pack's rate here, because it is updated only after this
        // call.
        gaps->NewPack(mpeg2 ? ps::ReadMpeg2Scr27(pack) : ps::ReadMpeg1Scr27(pack),
                      emitted - emittedAtPack, byteRate);
        emittedAtPack = emitted;
        gaps->PackWritten(Append(pack, size), syntax);
        const uint32_t muxRate = mpeg2 ? ps::ReadMpeg2MuxRate(pack) : ps::ReadMpeg1MuxRate(pack);
        // Mux rate counts 50-byte units per second; zero keeps the previous byteRate.
        if (muxRate != 0) byteRate = static_cast<int32_t>(muxRate * 50);
        return;
    }
    const double scrMs = mpeg2 ? ps::ReadMpeg2ScrMs(pack) : ps::ReadMpeg1ScrMs(pack);
    if (options.PackHeaders) {
        const double d = scrMs - lastScrMs;
        // Only a forward step under maxStepMs, and never on the first pack, becomes the new step;
        // otherwise the last step repeats. Example: SCRs 1000, 1040, 5000 ms give clock 0, 40, 80.
        if (d > 0 && d < maxStepMs && !firstPack) stepMs = d;
        clockMs += stepMs;
        // Copy first (mux rate, markers, stuffing bytes), then rewrite the clock.
        uint8_t* written = Append(pack, size);
        if (mpeg2) {
            ps::WriteMpeg2PackClock(written, clockMs);
        } else {
            ps::WriteMpeg1PackClock(written, clockMs);
        }
        const uint32_t muxRate = mpeg2 ? ps::ReadMpeg2MuxRate(pack) : ps::ReadMpeg1MuxRate(pack);
        if (muxRate != 0) byteRate = static_cast<int32_t>(muxRate * 50);
    }
    // Updated even when pack headers are not written, so Rebased measures from the latest input
    // pack.
    lastScrMs = scrMs;
    firstPack = false;
}

void OutputAssembler::SystemHeader(const uint8_t* packet, size_t size) {
    if (!options.SystemHeaders) return;
    Append(packet, size);
    systemHeaderWritten = true;
}

void OutputAssembler::PlainPacket(bool enabled, const uint8_t* packet, size_t size) {
    if (enabled) Append(packet, size);
}

void OutputAssembler::RebaseTimestamps(uint8_t* packet, PesTimestamps ts) const {
    // The distance to the pack's SCR is kept.
    uint8_t* pts = packet + ts.ptsOffset;
    // Both are read before either is rewritten. Example: clockMs 80, lastScrMs 1040 and a PTS of
    // 1100 ms give 140 ms.
    const double ptsMs = ps::ReadTimestampMs(pts);
    if (ts.hasDts) {
        const double dtsMs = ps::ReadTimestampMs(pts + 5);
        ps::WriteTimestamp(pts, ps::ptsWithDtsPrefix, Rebased(ptsMs));
        ps::WriteTimestamp(pts + 5, ps::dtsPrefix, Rebased(dtsMs));
    } else {
        ps::WriteTimestamp(pts, ps::ptsOnlyPrefix, Rebased(ptsMs));
    }
}

void OutputAssembler::PrivateStream2(const uint8_t* packet, size_t size) {
    if (!options.PrivateStream2Packets) return;
    uint8_t* written = Append(packet, size);
    nav::TimeFields fields;
    // Fields are patched in the written copy, which may lie in held bytes; the input is not
    // touched.
    const size_t count = nav::FindTimeFields(written, size, fields);
    for (size_t i = 0; i < count; ++i) {
        uint8_t* field = written + fields[i];
        const uint32_t ticks = nav::ReadTime(field);
        // Zero is a placeholder, not a time.
        if (ticks == 0) continue;
        if (gaps) {
            gaps->NavTime(field, nav::IsPackClockField(i, count));
        } else {
            // Ticks count 90 kHz, so 9000 ticks is 100 ms; the result wraps at 33 bits.
            nav::WriteTime(field, ps::MsToTicks(Rebased(ticks / 90.0)));
        }
    }
}

void OutputAssembler::TimedPacket(bool enabled, const uint8_t* packet, size_t size,
                                  PesTimestamps ts, PackSyntax syntax) {
    if (!enabled) return;
    uint8_t* written = Append(packet, size);
    if (gaps) {
        gaps->TimedPacket(written, size, ts, syntax);
    } else if (ts.ptsOffset != 0) {
        RebaseTimestamps(written, ts);
    }
}

void OutputAssembler::VideoStartCode() {
    // The byte rate comes from the latest nonzero mux rate; before any, WriteSystemHeader falls
    // back to its default.
    if (!options.SystemHeaders || systemHeaderWritten) return;
    uint8_t header[ps::systemHeaderSize];
    ps::WriteSystemHeader(header, byteRate);
    Append(header, sizeof header);
    systemHeaderWritten = true;
}

void OutputAssembler::VideoPacket(const uint8_t* packet, size_t size, PesTimestamps ts,
                                  PackSyntax syntax) {
    if (!options.VideoPackets) return;
    if (gaps) {
        // The inserted field is patched where it lies: keep both pieces in one place.
        if (gaps->Holding() && !gaps->Fits(size + 5)) gaps->Force();
        uint8_t* written = nullptr;
        // An inserted PTS carries clockMs; the closer then gets the field at offset 9 of the new
        // head.
        if (ts.ptsOffset == 0 && !videoTimestampWritten && syntax == PackSyntax::Mpeg2 &&
            (written = InsertVideoPts(packet, size)) != nullptr) {
            gaps->InsertedPts(written + 9);
            videoTimestampWritten = true;
            return;
        }
        written = Append(packet, size);
        gaps->TimedPacket(written, size, ts, syntax);
        // Only a real PTS ends insertion; a packet without one leaves the next video packet
        // eligible.
        if (ts.ptsOffset != 0) videoTimestampWritten = true;
        return;
    }
    if (ts.ptsOffset != 0) {
        RebaseTimestamps(Append(packet, size), ts);
        videoTimestampWritten = true;
        return;
    }
    // The first MPEG-1 packet without a timestamp is left as it is.
    if (!videoTimestampWritten && syntax == PackSyntax::Mpeg2 &&
        InsertVideoPts(packet, size) != nullptr) {
        videoTimestampWritten = true;
        return;
    }
    // A failed insertion copies the packet unchanged, and the next video packet is tried again.
    Append(packet, size);
}

// Gives the first MPEG-2 video packet a PTS of the output clock: the field goes
// at offset 9, ahead of any optional fields, and the header data length grows
// by 5. Returns the written head, or null, writing nothing, when the packet
// cannot take it.
uint8_t* OutputAssembler::InsertVideoPts(const uint8_t* packet, size_t size) {
    constexpr size_t ptsSize = 5;
    const size_t length = size - 6;
    // length is the PES packet length; bytes 6..8 (flags, header data length) must exist, and
    // length + 5 must fit 16 bits.
    if (length < 3 || length + ptsSize > 0xFFFF) return nullptr;
    const size_t headerDataLength = packet[8] + ptsSize;
    if (headerDataLength > 0xFF) return nullptr;
    uint8_t head[9 + ptsSize];
    std::memcpy(head, packet, 7);
    // Example: size 2048 gives length 2042, written as 2047, that is 0x07 0xFF.
    head[4] = static_cast<uint8_t>((length + ptsSize) >> 8);
    head[5] = static_cast<uint8_t>(length + ptsSize);
    // PTS_DTS_flags become '10' and the other six flag bits are kept; the optional fields and
    // payload from byte 9 follow the new PTS.
    head[7] = static_cast<uint8_t>((packet[7] & 0x3F) | 0x80);
    head[8] = static_cast<uint8_t>(headerDataLength);
    ps::WriteTimestamp(head + 9, ps::ptsOnlyPrefix, clockMs);
    // Head and rest are two appends; VideoPacket flushes held bytes first so both land together.
    uint8_t* written = Append(head, sizeof head);
    Append(packet + 9, size - 9);
    return written;
}
