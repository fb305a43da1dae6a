// The path rules of the platform the program is built for.
#pragma once

namespace os {

#ifdef _WIN32
inline constexpr char16_t kPathSeparator = u'\\';
inline constexpr bool kDriveRoots = true;  // "C:\" is a root of its own
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr bool kDriveRoots = false;
#endif

}  // namespace os
