// The dialogs' filter text: pairs of description and patterns separated by
// '|', the patterns of a pair separated by ';' ("MPG|*.MPG|All|*.*").
#pragma once

#include <vector>

#include "foundation/XString.h"

namespace vcl {

struct FileFilterPair {
    XString description;            // trimmed
    std::vector<XString> patterns;  // trimmed, none empty; may be empty
};

// The pairs in order; a dangling description without patterns is dropped.
std::vector<FileFilterPair> ParseFileFilter(const XString& filter);

}  // namespace vcl
