// The plain-data side of the common file dialogs: the filter in the dialogs'
// own form, the option set as dialog flags, and the chosen names as the
// dialogs hand them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/XString.h"

namespace vcl::win {

// "MPG|*.MPG|All|*.*" as "MPG\0*.MPG\0All\0*.*\0\0"; empty when the filter
// has no pair.
std::u16string DialogFilter(const XString& filter);

// The OFN_ flags for a set of TOpenOption bits. The dialogs are always the
// Explorer kind and never change the current folder.
uint32_t DialogFlags(uint32_t options);

// The names in a dialog's buffer: a single full path, or (after a multiple
// choice) the folder followed by the names in it; a name that is a full
// path already stays as it is.
std::vector<XString> ChosenFiles(const char16_t* buffer, size_t length);

}  // namespace vcl::win
