// Whether the settings the program changes are kept. When the store falls back (a file that
// cannot be read or written, one over the size limit, a lock not taken in time), the reason is
// reported once per file and reason, as one line on standard error and in the trace, and from
// then on changes count as not kept, which the options window shows. Thread-safe.
#pragma once

#include <string>

namespace settings {

// Records a fallback: `file` is the path concerned, `reason` says why and what follows.
void ReportFallback(const std::string& file, const std::string& reason);

// False once any fallback was reported in this process.
bool ChangesAreKept();

// Forgets every report (for tests).
void ResetStoreHealth();

}  // namespace settings
