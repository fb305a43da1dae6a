// Stream names: the prefixes a name may carry, device paths, opening a name, attributes.
//
// A name may start with prefixes "\\#\keyword(arguments)" written one after the other and
// followed by the path. "\\#\(start,trim)" shows only a window of the file: start bytes are
// skipped at the front, trim bytes hidden at the end (numbers decimal, or hexadecimal with 0x,
// x or a trailing h; empty means 0). "\\#\ofd(title,pattern,options)" asks the user for the file
// through the installed open-file dialog (option letter m: several files). Other keywords are
// skipped. A backslash before ')' keeps it inside the arguments.
//
// All functions are free functions without state of their own; OpenFileStream and
// PromptForFile may run a modal dialog and so belong on the user-interface thread.
#pragma once

#include "foundation/XString.h"
#include "streams/WinAPIFileStream.h"

#include <cstdint>
#include <memory>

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

// Opens a name that may carry prefixes; never null, the caller tests IsOpen().
std::unique_ptr<WinAPIFileStream> OpenFileStream(const XString& name, uint32_t mode,
                                                 uint32_t flags);
// The file(s) chosen through the first ofd prefix of name ("|"-joined), or empty when there is
// no such prefix, no dialog factory, or the user cancelled.
XString PromptForFile(const XString& name);

// The name as handed to the file API. Platforms with a path-length limit that a prefix lifts
// add it here; this one has none, so names pass unchanged.
XString ApiPathName(const XString& name);

// Win32 attributes of the named file, INVALID_FILE_ATTRIBUTES (all ones) on failure.
uint32_t GetPathAttributes(const XString& name);
// Attributes 0 change nothing and succeed.
bool SetPathAttributes(const XString& name, uint16_t attributes);

// Equal names when letters are compared without case (A-Z only).
bool NamesEqualIgnoringCase(const XString& a, const XString& b);
// True when both names (prefixes ignored, links followed) reach the same existing file.
bool IsSameFile(const XString& a, const XString& b);
