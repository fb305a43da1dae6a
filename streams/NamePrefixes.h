// Stream names as text: the prefixes a name may carry, device paths, names
// compared without case. Pure text work: nothing here touches a file.
//
// A name may start with prefixes "\\#\keyword(arguments)" written one after the other and
// followed by the path. "\\#\(start,trim)" shows only a window of the file: start bytes are
// skipped at the front, trim bytes hidden at the end (numbers decimal, or hexadecimal with 0x,
// x or a trailing h; empty means 0). "\\#\ofd(title,pattern,options)" asks the user for the file
// through the installed open-file dialog (option letter m: several files). Other keywords are
// skipped. A backslash before ')' keeps it inside the arguments.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

// 1: \\.\PhysicalDriveN, 2: \\.\X:, 3: a volume GUID path \\?\Volume{...}, 0: anything else.
uint32_t PathKind(const XString& name, uint32_t index);
// A name that denotes a device rather than a file: PathKind not 0, or below /dev/.
bool IsDevicePath(const XString& name);

// Length of the prefix starting at index (0 when none starts there); with single false, of
// all prefixes that follow each other from index.
uint32_t PrefixLength(const XString& name, uint32_t index, bool single);
// Reads a window prefix "\\#\(start,trim)" at index into *start and *trim (either may be null);
// returns the position after its ')' or 0 when there is none.
uint32_t ParseRangePrefix(const XString& name, uint64_t* start, uint64_t* trim, uint32_t index);
// The name without its leading prefixes.
XString PathWithoutPrefixes(const XString& name);
// Whether the prefix at index asks for the file (its keyword starts with "ofd", any case).
bool IsPromptPrefix(const XString& name, uint32_t index);
// Position of the first prefix from 0 on that asks for the file, XString::npos when none.
uint32_t FindPromptPrefix(const XString& name);

// Equal names when letters are compared without case (A-Z only).
bool NamesEqualIgnoringCase(const XString& a, const XString& b);
