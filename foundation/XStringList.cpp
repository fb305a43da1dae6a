/*
 * Fills an XStringList from a separated text and answers token queries without building a list,
 * all through XString::ForEachToken with the same separator, doubled-separator and range
 * arguments. Slice appends the items, and the constructor fills a new list with it. Multi and
 * AtIndex set the stop flag to end the walk as soon as they have their answer.
 */
#include "foundation/XStringList.h"

#include <memory>

XStringList::XStringList(const XString& text, char16_t sep, bool keepDoubled, uint32_t start,
                         uint32_t rangeLength) {
    Slice(text, sep, keepDoubled, start, rangeLength);
}

uint32_t XStringList::Slice(const XString& text, char16_t sep, bool keepDoubled, uint32_t start,
                            uint32_t rangeLength) {
    // Items are appended, not replaced, so slicing into the same list twice accumulates both
    // results.
    text.ForEachToken(
        sep,
        [this](uint32_t, const char16_t* token, uint32_t length, bool&) {
            // A token that cannot be stored is dropped (and freed), as logged by the growth.
            Add(std::make_unique<XString>(token, length));
        },
        keepDoubled, start, rangeLength);
    return Count();
}

bool XStringList::Multi(const XString& text, char16_t sep, bool keepDoubled, uint32_t start,
                        uint32_t rangeLength) {
    uint32_t tokens = 0;
    text.ForEachToken(
        sep,
        [&tokens](uint32_t, const char16_t*, uint32_t, bool& stop) {
            // The walk is stopped at the second token, which is enough to answer, and tokens then
            // reads 2.
            if (tokens > 0) stop = true;
            ++tokens;
        },
        keepDoubled, start, rangeLength);
    return tokens > 1;
}

XString XStringList::AtIndex(const XString& text, uint32_t index, char16_t sep, bool keepDoubled,
                             uint32_t start, uint32_t rangeLength) {
    XString result;
    text.ForEachToken(
        sep,
        [&](uint32_t tokenIndex, const char16_t* token, uint32_t length, bool& stop) {
            if (tokenIndex == index) {
                // When index is past the last token, result stays empty, which looks the same as
                // an empty token.
                result.Assign(token, length);
                stop = true;
            }
        },
        keepDoubled, start, rangeLength);
    return result;
}
