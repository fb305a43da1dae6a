// The conversion switches (the packet kinds and the join mode) as the program names, shows and
// stores them: one row per ExtractOptions field, in the order of the options window. Tools and the
// fuzzer name a switch by its field name; the options window shows the caption on its check box and
// stores the check under the settings key. A new switch is one more field in ExtractOptions and one
// more row here.
#pragma once

#include <cstddef>
#include <iterator>

#include "analyzer/ExtractOptions.h"

struct ExtractSwitch {
    const char* name;  // the field's name
    const char16_t* caption;
    const char16_t* settingsKey;
    bool ExtractOptions::*field;
};

inline constexpr ExtractSwitch kExtractSwitches[] = {
    {"PackHeaders", u"Pack Headers", u"Extract.PackHeaders", &ExtractOptions::PackHeaders},
    {"SystemHeaders", u"System Headers", u"Extract.SystemHeaders", &ExtractOptions::SystemHeaders},
    {"ProgramStreamMapPackets", u"Program Stream Map Packets", u"Extract.ProgramStreamMapPackets",
     &ExtractOptions::ProgramStreamMapPackets},
    {"VideoPackets", u"Video Packets", u"Extract.VideoPackets", &ExtractOptions::VideoPackets},
    {"AudioPackets", u"Audio Packets", u"Extract.AudioPackets", &ExtractOptions::AudioPackets},
    {"DataPackets", u"Data Packets", u"Extract.DataPackets", &ExtractOptions::DataPackets},
    {"PaddingPackets", u"Padding Packets", u"Extract.PaddingPackets",
     &ExtractOptions::PaddingPackets},
    {"PrivateStream1Packets", u"Private Stream1 Packets", u"Extract.PrivateStream1Packets",
     &ExtractOptions::PrivateStream1Packets},
    {"PrivateStream2Packets", u"Private Stream2 Packets", u"Extract.PrivateStream2Packets",
     &ExtractOptions::PrivateStream2Packets},
    {"CloseGaps", u"Close gaps where clocks restart", u"Extract.CloseGaps",
     &ExtractOptions::CloseGaps},
};

inline constexpr size_t kExtractSwitchCount = std::size(kExtractSwitches);
