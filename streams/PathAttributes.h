// What the file system says about a named file: its attributes, and whether two names reach
// the same file. Free functions without state of their own.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

// Attribute bits of GetPathAttributes and SetPathAttributes (the Win32 values).
namespace PathAttribute {
constexpr uint32_t kReadOnly = 0x1;
constexpr uint32_t kHidden = 0x2;
constexpr uint32_t kDirectory = 0x10;
constexpr uint32_t kNormal = 0x80;
constexpr uint32_t kInvalid = 0xFFFFFFFF;  // no such file, or it cannot be asked
}  // namespace PathAttribute

// The name as handed to the file API. Platforms with a path-length limit that a prefix lifts
// add it here; this one has none, so names pass unchanged.
XString ApiPathName(const XString& name);

// Attributes of the named file, PathAttribute::kInvalid (all ones) on failure.
uint32_t GetPathAttributes(const XString& name);
// Attributes 0 change nothing and succeed.
bool SetPathAttributes(const XString& name, uint16_t attributes);

// True when both names (prefixes ignored, links followed) reach the same existing file.
bool IsSameFile(const XString& a, const XString& b);
