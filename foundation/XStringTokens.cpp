// The token walk over a separated text, the base of XStringList's cutting.
#include "foundation/XString.h"

uint32_t XString::ForEachToken(char16_t sep, const TokenCallback& callback, bool keepDoubled,
                               uint32_t start, uint32_t count) const {
    // A zero count or a start at or past the end calls back nothing and returns npos.
    if (count == 0 || length() <= start) return npos;
    // The range is clamped to the end of the string.
    const uint32_t n = (count == npos || count > length() - start) ? length() - start : count;
    const char16_t* range = data() + start;
    uint32_t tokenStart = 0;
    uint32_t tokenIndex = 0;
    bool stop = false;
    for (uint32_t i = 0; i < n; ++i) {
        if (range[i] != sep) continue;
        // With keepDoubled, "a||b" on '|' stays one token of four units; the pair is kept, not
        // collapsed to one separator.
        if (keepDoubled && i + 1 < n && range[i + 1] == sep) {
            ++i;  // a doubled separator stays inside the token
            continue;
        }
        callback(tokenIndex, range + tokenStart, i - tokenStart, stop);
        // When the callback stops the walk, the result is the number of tokens delivered; npos
        // means the walk ran to the end.
        if (stop) return tokenIndex + 1;
        ++tokenIndex;
        tokenStart = i + 1;
    }
    // "|a" yields an empty first token, while "a|" yields only "a", with no empty last token.
    if (tokenStart < n) {
        callback(tokenIndex, range + tokenStart, n - tokenStart, stop);
        if (stop) return tokenIndex + 1;
    }
    return npos;
}
