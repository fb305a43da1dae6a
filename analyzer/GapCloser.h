#pragma once

// The output clock of gap-free joins. Inside one part of the input (a stretch
// without a restart or jump of its clock) every pack clock and timestamp moves
// by the part's one offset, so each part keeps its own A/V offset and its own
// distances between pack clocks and timestamps. Where the clock restarts or
// jumps (a step back, or forward by 700 ms or more; a standstill is only a
// short step), the next part's offset is chosen so that each elementary stream goes
// on where its last frame ended: the stream that needs the latest start binds
// and continues without a hole, the others start no earlier than their own end.
// The first pack clocks of the new part then move up in steps no shorter than
// the mux rate allows, until they reach the new part's own clock; if a packet
// would arrive after its decoding time on the way, the offset grows by the
// smallest hole that avoids it.
//
// Deciding the offset needs the first timestamp of each stream after the join,
// so the output from the join on is held (at most holdLimit bytes) until the
// offset is known and the pack clock has caught up; patches are applied when
// it is released. A jump that the next pack does not confirm is a damaged pack
// clock: that pack gets a clock between its neighbours' and the part goes on.
//
// Owned by one OutputAssembler, used from its thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "analyzer/FrameTiming.h"
#include "analyzer/OutputAssembler.h"

class GapCloser {
  public:
    static constexpr size_t holdLimit = 0x200000;

    // One join, for the log and for tests: where it lies on the output clock
    // (90 kHz) and the hole left in the binding stream (0 normally).
    struct Join {
        int64_t atTicks = 0;
        int64_t holeTicks = 0;
        bool damagedClock = false;  // a single bad pack clock, mended
    };

    // Released output goes to sink, in stream order.
    using Sink = std::function<void(const uint8_t* bytes, size_t size)>;
    explicit GapCloser(Sink sink);

    bool Holding() const { return holding; }
    // Whether size more bytes may be held; if not, call Force first.
    bool Fits(size_t size) const { return held.size() + size <= holdLimit; }
    uint8_t* Hold(const uint8_t* bytes, size_t size);
    // Ends a hold now with what is known, and releases it.
    void Force();

    // A pack header with this clock is next; bytesBefore is the output written
    // since the previous one, byteRate the mux rate in bytes per second.
    void NewPack(uint64_t scr27, uint64_t bytesBefore, int32_t byteRate);
    // Its written header; the clock is set now or on release.
    void PackWritten(uint8_t* pack, PackSyntax syntax);
    // A written audio, private stream 1 or video packet.
    void TimedPacket(uint8_t* packet, size_t size, PesTimestamps ts, PackSyntax syntax);
    // A PTS inserted into the first video packet: the clock of its pack.
    void InsertedPts(uint8_t* field);
    // A navigation packet's time field; packClock: it holds its pack's clock.
    void NavTime(uint8_t* field, bool packClock);

    // The first maxJoinsKept joins.
    static constexpr size_t maxJoinsKept = 10000;
    const std::vector<Join>& Joins() const { return joins; }

  private:
    struct Part {
        bool active = false;
        int64_t firstPts = 0, maxPts = 0, lastPts = 0;
        uint32_t framesSince = 0;
    };
    struct Track {
        Part part, prev;
        double frameTicks = 0;
        int64_t lastPts = 0;
        int64_t minStep = 0;  // smallest rise between timestamps seen
        bool stepped = false;
        int headerSearches = 64;
        frames::MpegAudioWalker walker;
        int64_t EndOf(const Part& p) const;
    };
    enum class Kind : uint8_t { Pack, Pts, PtsDts, Inserted, Nav, NavClock };
    struct Event {
        Kind kind;
        PackSyntax syntax = PackSyntax::Mpeg2;
        bool fixedClock = false;  // Pack: clock already set (a mended damaged clock)
        uint32_t at = 0;          // offset in the held output
        int64_t a = 0;            // Pack: input clock (27 MHz); times: PTS or field (90 kHz)
        int64_t b = 0;            // Pack: shortest step (27 MHz); PtsDts: DTS
        int64_t clock = 0;        // Pack: output clock (27 MHz)
    };

    void Record(Event e, uint8_t* written);
    void Process(Event& e);
    void Patch(const Event& e, uint8_t* at) const;
    void BeginJoin();
    void Confirm(uint64_t scr27);
    void DecideOffset();
    void Release();
    void TrackPacket(const uint8_t* packet, size_t size, PesTimestamps ts, PackSyntax syntax);

    // Offset (90 kHz) of the current part: output time = input time + offset.
    int64_t offset = 0;
    bool offsetKnown = false;
    int64_t neededOffset = 0;  // the binding stream's offset at the current join
    bool bound = false;
    bool firstPack = true;
    int64_t lastScr27 = 0;
    int64_t step27 = 0;        // last step of the input clock taken as a step
    int64_t preJumpScr27 = 0;  // the input clock before the current jump
    bool confirmPending = false;
    int waiting = 0;  // streams of the old part without their first timestamp yet

    // The pack being written and the one before on the output clock.
    int64_t packClock27 = 0;
    int64_t packScr27 = 0;
    int64_t prevClock27 = 0;
    bool packCompressed = false;
    int64_t pendingScr27 = 0;
    int64_t pendingMinStep27 = 0;
    int64_t oldOffset = 0;

    Sink sink;
    bool holding = false;
    std::vector<uint8_t> held;
    std::vector<Event> events;
    size_t processed = 0;
    std::vector<Join> joins;
    bool joined = false;  // the current join is the last of joins
    std::array<Track, 48 + 257> tracks;
};
