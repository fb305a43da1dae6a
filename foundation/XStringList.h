// A list of strings that cuts a separated text ("a|b|c") into items, and the
// token helpers built on XString::ForEachToken. Owns its items.
#pragma once

#include "foundation/ObjectArray.h"
#include "foundation/XString.h"

class XStringList : public ObjectSingleArrayMngrWCC<XString> {
  public:
    static constexpr uint32_t npos = XString::npos;

    XStringList() = default;
    XStringList(const XString& text, char16_t sep, bool keepDoubled = false, uint32_t start = 0,
                uint32_t rangeLength = npos);

    // Appends every token of the range (empty ones included) as a new item;
    // returns Count() afterwards.
    uint32_t Slice(const XString& text, char16_t sep, bool keepDoubled = false, uint32_t start = 0,
                   uint32_t rangeLength = npos);

    // True when the range holds at least two tokens.
    static bool Multi(const XString& text, char16_t sep, bool keepDoubled = false,
                      uint32_t start = 0, uint32_t rangeLength = npos);

    // Token `index` of the range, empty when there is none.
    static XString AtIndex(const XString& text, uint32_t index, char16_t sep,
                           bool keepDoubled = false, uint32_t start = 0,
                           uint32_t rangeLength = npos);
};
