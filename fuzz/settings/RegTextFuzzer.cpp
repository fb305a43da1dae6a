// Any bytes as a settings file: reading never fails, and what was read
// writes out as text that reads back the same with no problem.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings/RegText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace settings;
    RegParseResult first =
        ParseRegText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::string text = FormatRegText(first.document);
    RegParseResult second = ParseRegText(text);
    if (!second.problems.empty() || !(second.document == first.document) ||
        FormatRegText(second.document) != text) {
        std::abort();
    }
    return 0;
}
