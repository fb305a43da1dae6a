#pragma once

// The switches of a conversion (listed with their names, captions
// and settings keys in ExtractSwitches.h). Each switch keeps (true) or
// drops (false) one kind of structure; program end codes have no switch and
// are always written.
struct ExtractOptions {
    bool PackHeaders = true;              // 0xBA, rewritten from the output clock
    bool SystemHeaders = true;            // 0xBB, copied or synthesized
    bool ProgramStreamMapPackets = true;  // 0xBC
    bool VideoPackets = true;             // 0xE0..0xEF
    bool AudioPackets = true;             // 0xC0..0xDF
    bool DataPackets = true;              // 0xF0..0xFF
    bool PaddingPackets = true;           // 0xBE
    bool PrivateStream1Packets = true;    // 0xBD
    bool PrivateStream2Packets = true;    // 0xBF
    // Where the input clock restarts or jumps, each stream goes on where its
    // last frame ended; off: every part keeps its distance to its pack clocks.
    bool CloseGaps = true;
};
