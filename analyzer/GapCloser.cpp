/*
 * Rewrites the pack clocks, PES timestamps and navigation time fields of the written output so
 * that each input part moves by one offset and parts join without holes. For each pack, NewPack
 * comes before PackWritten, and TimedPacket, InsertedPts and NavTime follow in output order. Each
 * call becomes an Event, which is processed and patched at once or, during a hold, queued with its
 * position in the held bytes. BeginJoin starts a hold at a clock jump. The offset is then fixed by
 * Confirm, by DecideOffset (once every old stream has a new timestamp) or by Force. Release
 * patches every queued event with that offset and passes the bytes to the sink.
 */
#include "analyzer/GapCloser.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>

#include "analyzer/NavPacket.h"
#include "analyzer/PsFields.h"
#include "analyzer/StreamIds.h"
#include "foundation/Logger.h"

namespace {

namespace id = ps::streamId;

constexpr int64_t clockHz = 27000000;
constexpr int64_t ticksToClock = 300;            // 90 kHz to 27 MHz
// This is 18,900,000 ticks at 27 MHz. NewPack starts a join at a step this large or larger, or at
// any step back.
constexpr int64_t maxStep27 = clockHz * 7 / 10;  // 700 ms: a jump, not a step
constexpr int64_t maxPreload27 = clockHz * 10;   // beyond this a timestamp is not its pack's
// Tracks 0..47 are indexed by stream id from the first audio id. DVD audio substreams follow at 48
// + substream id, and MPEG-1 private stream 1 uses slot 304, the last of the 305.
constexpr size_t videoTracks = 48;               // 0xC0..0xEF
constexpr size_t mpeg1PrivateTrack = videoTracks + 256;

// Rounds up for either sign, because integer division truncates toward zero: CeilDiv(301, 300) = 2
// and CeilDiv(-301, 300) = -1.
int64_t CeilDiv(int64_t a, int64_t b) {
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

// First payload byte of a PES packet, or size when its header is cut.
size_t PayloadOffset(const uint8_t* packet, size_t size, PesTimestamps ts, PackSyntax syntax) {
    // In MPEG-2 the payload starts after the 9-byte fixed header plus the header data length held
    // in byte 8.
    if (syntax == PackSyntax::Mpeg2) return size < 9 ? size : std::min(size, size_t{9} + packet[8]);
    if (ts.ptsOffset != 0) return std::min(size, size_t{ts.ptsOffset} + (ts.hasDts ? 10 : 5));
    // MPEG-1 without a known timestamp: skip up to 16 stuffing bytes, then a 2-byte buffer field
    // flagged by bits 01, then the 0x0F byte that marks a header without timestamps.
    size_t i = 6;
    for (int stuffing = 0; stuffing < 16 && i < size && packet[i] == 0xFF; ++stuffing)
        ++i;
    if (i < size && (packet[i] & 0xC0) == 0x40) i += 2;
    if (i < size && packet[i] == 0x0F) ++i;
    return std::min(i, size);
}

}  // namespace

GapCloser::GapCloser(Sink out) : sink(std::move(out)) {}

int64_t GapCloser::Track::EndOf(const Part& p) const {
    // Uses the frame duration, or the smallest timestamp rise when no rate was found. The end is
    // the later of (highest PTS plus one frame) and (last PTS plus the frames since it). For
    // example, lastPts 90000, maxPts 93003 and 3 frames of 3003 give max(96006, 99009) = 99009.
    const double dur = frameTicks > 0 ? frameTicks : static_cast<double>(minStep);
    const double byMax = static_cast<double>(p.maxPts) + dur;
    const double byCount =
        static_cast<double>(p.lastPts) + std::max<uint32_t>(p.framesSince, 1) * dur;
    return std::llround(std::max(byMax, byCount));
}

uint8_t* GapCloser::Hold(const uint8_t* bytes, size_t size) {
    // Reserving the whole limit once means insert never reallocates while callers keep to Fits, so
    // pointers returned earlier stay valid.
    if (held.capacity() == 0) held.reserve(holdLimit);
    const size_t at = held.size();
    held.insert(held.end(), bytes, bytes + size);
    return held.data() + at;
}

void GapCloser::NewPack(uint64_t scr, uint64_t bytesBefore, int32_t byteRate) {
    const auto scr27 = static_cast<int64_t>(scr);
    pendingScr27 = scr27;
    // The first pack sets the offset that starts the output clock at 0 on the 90 kHz scale, and
    // nothing is held.
    if (firstPack) {
        firstPack = false;
        offset = -(scr27 / ticksToClock);
        offsetKnown = true;
        lastScr27 = scr27;
        pendingMinStep27 = 0;
        return;
    }
    // Runs before the step is measured. When it mends a damaged clock it resets lastScr27 to the
    // clock before the jump, so this pack steps from there and is not taken as a second jump.
    if (confirmPending) Confirm(scr27);
    const int64_t d = scr27 - lastScr27;
    // A standstill is no restart: the clock just goes on in the shortest step.
    const bool jump = d < 0 || d >= maxStep27;
    // A hold ends once its offset is known and the pack clock has caught up with the part's own
    // clock.
    if (holding && offsetKnown && !confirmPending && !packCompressed) Release();
    if (jump) {
        // A hold still open at a new jump is closed with what is known before the next join
        // begins.
        if (holding) Force();
        preJumpScr27 = lastScr27;
        BeginJoin();
    } else if (d > 0) {
        step27 = d;
    }
    // The shortest step: the time the previous pack's bytes take at the mux
    // rate, never longer than the input's own step.
    const int64_t inputStep = jump || d == 0 ? step27 : d;
    int64_t minStep = inputStep;
    // At the mux rate, 2048 bytes at 1,260,000 bytes/s take 2048 * 27000000 / 1260000 = 43885
    // ticks. A rate below 50 leaves the input step in place.
    if (byteRate >= 50) {
        const auto byRate = static_cast<int64_t>(bytesBefore) * clockHz / byteRate;
        minStep = std::min(minStep, byRate);
    }
    // At least one tick, so output pack clocks always rise.
    pendingMinStep27 = std::max<int64_t>(minStep, 1);
    lastScr27 = scr27;
}

void GapCloser::PackWritten(uint8_t* pack, PackSyntax syntax) {
    Event e{Kind::Pack};
    e.syntax = syntax;
    // Takes the clock and shortest step that NewPack left, which is why NewPack must come first
    // for each pack.
    e.a = pendingScr27;
    e.b = pendingMinStep27;
    Record(e, pack);
}

void GapCloser::TimedPacket(uint8_t* packet, size_t size, PesTimestamps ts, PackSyntax syntax) {
    // Tracking comes before recording because this packet's timestamp may complete the join and
    // fix the offset. In that case Record processes this event at once.
    TrackPacket(packet, size, ts, syntax);
    if (ts.ptsOffset == 0) return;
    Event e{ts.hasDts ? Kind::PtsDts : Kind::Pts};
    e.a = static_cast<int64_t>(ps::ReadTimestampTicks(packet + ts.ptsOffset));
    e.b = ts.hasDts ? static_cast<int64_t>(ps::ReadTimestampTicks(packet + ts.ptsOffset + 5)) : e.a;
    Record(e, packet + ts.ptsOffset);
}

void GapCloser::InsertedPts(uint8_t* field) {
    Record(Event{Kind::Inserted}, field);
}

void GapCloser::NavTime(uint8_t* field, bool packClock) {
    Event e{packClock ? Kind::NavClock : Kind::Nav};
    e.a = nav::ReadTime(field);
    Record(e, field);
}

void GapCloser::Record(Event e, uint8_t* written) {
    if (!holding) {
        Process(e);
        Patch(e, written);
        return;
    }
    // A held event stores its position in the held buffer. It is processed on arrival only when
    // the offset is known and every earlier event has been processed, which keeps them in order.
    // Otherwise it waits for DecideOffset or Confirm.
    e.at = static_cast<uint32_t>(written - held.data());
    events.push_back(e);
    if (offsetKnown && processed + 1 == events.size()) Process(events[processed++]);
}

void GapCloser::Process(Event& e) {
    switch (e.kind) {
        case Kind::Pack: {
            const int64_t natural = e.a + offset * ticksToClock;
            // The shifted input clock is used unless the previous output clock plus the shortest
            // step is later. For example, prev 990,000, natural 1,000,000 and step 43,885 give
            // 1,033,885, and the part counts as compressed.
            if (!e.fixedClock) e.clock = std::max(natural, prevClock27 + e.b);
            // A mended clock says nothing about the part's own timing.
            packCompressed = !e.fixedClock && e.clock > natural;
            packClock27 = e.clock;
            packScr27 = e.a;
            prevClock27 = e.clock;
            break;
        }
        case Kind::Pts:
        case Kind::PtsDts: {
            // Where the pack clock runs ahead of the part's own, a packet must
            // still arrive by its decoding time; the offset grows if it would not.
            const int64_t dts27 = e.b * ticksToClock;
            const bool arrivesInTime = dts27 >= packScr27 && dts27 - packScr27 < maxPreload27;
            // Only while held: what is written already keeps the part's offset.
            if (holding && packCompressed && arrivesInTime) {
                // How far the pack clock runs past the shifted decoding time. The offset rises by
                // this amount rounded up to whole 90 kHz ticks, so 600 past gives +2.
                const int64_t late = packClock27 - (e.b + offset) * ticksToClock;
                if (late > 0) offset += CeilDiv(late, ticksToClock);
            }
            break;
        }
        case Kind::Inserted:
        case Kind::NavClock:
            e.clock = packClock27;
            break;
        case Kind::Nav:
            break;
    }
}

void GapCloser::Patch(const Event& e, uint8_t* at) const {
    // Uses the offset at patch time, so every held timestamp gets the value in force when the hold
    // ends.
    const auto shifted = [&](int64_t t) { return static_cast<uint64_t>(t + offset); };
    switch (e.kind) {
        case Kind::Pack:
            if (e.syntax == PackSyntax::Mpeg2) {
                ps::WriteMpeg2PackClock27(at, static_cast<uint64_t>(e.clock));
            } else {
                ps::WriteMpeg1PackClock27(at, static_cast<uint64_t>(e.clock));
            }
            break;
        case Kind::Pts:
            ps::WriteTimestampTicks(at, ps::ptsOnlyPrefix, shifted(e.a));
            break;
        case Kind::PtsDts:
            ps::WriteTimestampTicks(at, ps::ptsWithDtsPrefix, shifted(e.a));
            ps::WriteTimestampTicks(at + 5, ps::dtsPrefix, shifted(e.b));
            break;
        case Kind::Inserted:
            ps::WriteTimestampTicks(at, ps::ptsOnlyPrefix,
                                    static_cast<uint64_t>(e.clock / ticksToClock));
            break;
        case Kind::Nav:
            nav::WriteTime(at, shifted(e.a));
            break;
        case Kind::NavClock:
            nav::WriteTime(at, static_cast<uint64_t>(e.clock / ticksToClock));
            break;
    }
}

void GapCloser::BeginJoin() {
    holding = true;
    confirmPending = true;
    offsetKnown = false;
    bound = false;
    oldOffset = offset;
    waiting = 0;
    for (Track& t : tracks) {
        t.prev = t.part;
        t.part = Part{};
        // DecideOffset waits until each of the old part's streams has a timestamp in the new part.
        if (t.prev.active) ++waiting;
    }
    // The join lies at the last output pack clock before it, in 90 kHz ticks.
    if (joins.size() < maxJoinsKept) joins.push_back(Join{prevClock27 / ticksToClock, 0, false});
    joined = joins.size() < maxJoinsKept;
}

// The pack after a jump: if it goes on from the clock before the jump, the
// jumped pack's clock was damaged and the part goes on.
void GapCloser::Confirm(uint64_t scr) {
    confirmPending = false;
    // Measured from the clock before the jump. An ordinary step means only the jumped pack was
    // bad. Otherwise the jump stands, and the offset is decided now if no stream is waiting, or
    // later by TrackPacket or Force.
    const int64_t sinceBefore = static_cast<int64_t>(scr) - preJumpScr27;
    if (sinceBefore <= 0 || sinceBefore >= maxStep27) {
        if (waiting == 0) DecideOffset();
        return;
    }
    // The jump is undone. Streams with no timestamp since the jump get their old part back; the
    // others keep the old first PTS and the larger maximum.
    offset = oldOffset;
    offsetKnown = true;
    for (Track& t : tracks) {
        if (!t.part.active) {
            t.prev.framesSince += t.part.framesSince;
            t.part = t.prev;
            continue;
        }
        t.part.firstPts = t.prev.active ? t.prev.firstPts : t.part.firstPts;
        t.part.maxPts = t.prev.active ? std::max(t.prev.maxPts, t.part.maxPts) : t.part.maxPts;
    }
    // The damaged pack (the first held) gets a clock between its neighbours'.
    Event& damaged = events.front();
    const int64_t next = static_cast<int64_t>(scr) + offset * ticksToClock;
    const int64_t high = std::max(next, prevClock27 + 2);
    // The midpoint: a previous clock of 1000 and a next clock of 1400 give 1200. When the next
    // clock is not later, high is prev + 2 and the clock becomes prev + 1.
    damaged.clock = prevClock27 + (high - prevClock27) / 2;
    damaged.fixedClock = true;
    if (joined) joins.back().damagedClock = true;
    lastScr27 = preJumpScr27;
    for (; processed < events.size(); ++processed)
        Process(events[processed]);
    Release();
}

void GapCloser::DecideOffset() {
    bound = false;
    int64_t needed = 0;
    for (const Track& t : tracks) {
        if (!t.prev.active || !t.part.active) continue;
        // This offset puts the stream's first new PTS at the output end of its old part, and the
        // largest one binds. For example, video ending at 500000 with first PTS 20000 wants
        // 480000. Audio ending at 499000 with first PTS 18000 wants 481000 and binds, so video
        // resumes 1000 ticks after its end.
        const int64_t want = t.EndOf(t.prev) + oldOffset - t.part.firstPts;
        if (!bound || want > needed) needed = want;
        bound = true;
    }
    // With no stream in both parts, the first held pack is placed one input step after the last
    // output clock.
    if (!bound) {
        // Nothing to continue: the clock takes one ordinary step.
        needed = events.empty() ? offset
                                : CeilDiv(prevClock27 + step27 - events.front().a, ticksToClock);
    }
    offset = neededOffset = needed;
    offsetKnown = true;
    for (; processed < events.size(); ++processed)
        Process(events[processed]);
}

void GapCloser::Force() {
    if (!holding) return;
    if (confirmPending) confirmPending = false;
    if (!offsetKnown) DecideOffset();
    // From here on the part's own clock: it must not lie behind the pack clock.
    if (packCompressed) offset = std::max(offset, CeilDiv(packClock27 - packScr27, ticksToClock));
    packCompressed = false;
    Release();
}

void GapCloser::Release() {
    for (const Event& e : events)
        Patch(e, held.data() + e.at);
    if (joined && bound) {
        Join& join = joins.back();
        // The hole is how far the offset grew after DecideOffset chose it, through late packets or
        // Force.
        join.holeTicks = offset - neededOffset;
        if (join.holeTicks > 0 && LogEnabled(Info))
            Logger::Instance().Log(Info, "Main",
                                   "Join at %.3f s: hole of %.3f ms left so that no packet "
                                   "arrives after its decoding time",
                                   static_cast<double>(join.atTicks) / 90000.0,
                                   static_cast<double>(join.holeTicks) / 90.0);
    }
    bound = false;
    holding = false;
    events.clear();
    processed = 0;
    if (!held.empty()) sink(held.data(), held.size());
    held.clear();
}

void GapCloser::TrackPacket(const uint8_t* packet, size_t size, PesTimestamps ts,
                            PackSyntax syntax) {
    const uint8_t streamId = packet[3];
    const size_t payload = PayloadOffset(packet, size, ts, syntax);
    size_t index = 0;
    uint32_t frameCount = ts.ptsOffset != 0 ? 1 : 0;
    Track* track = nullptr;
    if (streamId == id::privateStream1) {
        if (syntax == PackSyntax::Mpeg1) {
            track = &tracks[mpeg1PrivateTrack];
        } else {
            if (payload + 2 > size) return;
            const uint8_t sub = packet[payload];
            if (!frames::IsDvdAudio(sub)) return;  // subpictures have no frame rate
            index = videoTracks + sub;
            track = &tracks[index];
            // The byte after the substream id holds the count of frames starting in this packet.
            frameCount = packet[payload + 1];
            if (frames::IsDvdLpcm(sub)) {
                // Counted in samples: its frames are too short to end a packet on.
                double sampleTicks = 0;
                // From here frameCount counts samples and frameTicks is one sample, so EndOf works
                // in samples.
                if (!frames::ReadDvdLpcm(packet + payload, size - payload, frameCount, sampleTicks))
                    return;
                track->frameTicks = sampleTicks;
            } else if (track->frameTicks == 0) {
                track->frameTicks = frames::DvdAudioFrameTicks(sub);
            }
        }
    } else {
        track = &tracks[streamId - id::firstAudio];
        if (id::IsAudio(streamId)) {
            // Counts the frames whose headers start in this payload; the first header read sets
            // the frame duration.
            frameCount = track->walker.Count(packet + payload, size - payload, track->frameTicks);
        } else if (track->frameTicks == 0 && ts.ptsOffset != 0 && track->headerSearches > 0) {
            // Sequence headers start the first packets; a stream without one falls
            // back to its timestamp steps.
            --track->headerSearches;
            track->frameTicks = frames::VideoFrameTicks(packet + payload, size - payload);
        }
    }
    Part& part = track->part;
    // Without a PTS, the packet's frames extend the count since the last PTS.
    if (ts.ptsOffset == 0) {
        if (part.active) part.framesSince += frameCount;
        return;
    }
    const auto pts = static_cast<int64_t>(ps::ReadTimestampTicks(packet + ts.ptsOffset));
    const int64_t rise = pts - track->lastPts;
    // The smallest positive rise between successive timestamps, used by EndOf when no frame rate
    // is known.
    if (track->stepped && rise > 0 && (track->minStep == 0 || rise < track->minStep))
        track->minStep = rise;
    track->stepped = true;
    track->lastPts = pts;
    frameCount = std::max<uint32_t>(frameCount, 1);
    if (!part.active) {
        part = Part{true, pts, pts, pts, frameCount};
        // The first new timestamp of a stream from the old part. If it is the last one awaited and
        // no confirmation is pending, the offset is decided now.
        if (holding && track->prev.active && --waiting == 0 && !offsetKnown && !confirmPending)
            DecideOffset();
        return;
    }
    part.maxPts = std::max(part.maxPts, pts);
    part.lastPts = pts;
    // The frames from this PTS on replace the earlier count.
    part.framesSince = frameCount;
}
