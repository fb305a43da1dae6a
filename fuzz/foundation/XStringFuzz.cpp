// Feeds arbitrary bytes to XString's parsers and converters: OS names must
// round-trip, and formatting, integer parsing, code pages and the token walk
// must stay inside their buffers whatever the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "foundation/XString.h"
#include "foundation/XStringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (XString::FromOsName(bytes).ToOsName() != bytes) std::abort();

    // The same bytes as UTF-16 text.
    XString text;
    text.FromBytes(data, static_cast<uint32_t>(size), 1200);
    const uint32_t length = size > 0 ? data[0] : 0;
    XString::ParseInteger(text.c_str(), length);

    XString formatted(u"previous");
    formatted.Format(text.c_str(), 42, XString(u"arg"), 2.5, u'c', uint64_t{7}, "narrow");

    static const uint32_t codePages[] = {0, 1200, 1201, 1252, 850, 932, 65001, 4242};
    XString decoded;
    decoded.FromBytes(data, static_cast<uint32_t>(size), codePages[size > 1 ? data[1] % 8 : 0]);

    XStringList list;
    const uint32_t start = size > 2 ? data[2] % 8 : 0;
    list.Slice(text, u'|', size > 3 && (data[3] & 1), start, length);
    XStringList::AtIndex(text, 1, u',', false, start, XString::npos);
    XStringList::Multi(text, u'|');
    return 0;
}
