// Set-up steps shared by the parts of the crash handler; run outside any
// signal handler.
#pragma once

namespace crash {

// Takes the local time's UTC offset now, for dump names written later.
void CacheLocalTimeOffset();
// Before the handlers are installed: the default folder unless one was set.
void UseDefaultDumpFolderIfUnset();

}  // namespace crash
