// The words for a stream's lastError that a message shows the user, as the
// system says them.
#pragma once

#include "foundation/XString.h"

#include <cstdint>

XString ErrorText(uint32_t errorCode);
