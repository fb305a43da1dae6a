// Conversion of 8-bit text in a Windows code page (1252, 850, 932, ...) to
// UTF-16 through the C library's iconv. Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace os {

// Decodes `count` bytes; an undecodable byte becomes U+FFFD and the
// conversion goes on after it. Returns false (and leaves `out` empty) when
// the code page is unknown here.
bool DecodeCodePage(const void* bytes, size_t count, uint32_t codePage, std::u16string& out);

}  // namespace os
