// Where aligned and anchored controls go when their parent changes size: the
// arithmetic both window backends share. Pixels on this screen.
#pragma once

#include "platform/vcl/VclTypes.h"

namespace vcl::layout {

struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The order aligned children are placed in: each takes its room from what
// the ones before it left.
inline constexpr TAlign kAlignOrder[] = {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right,
                                         TAlign::Client};

// The bounds of a child aligned to one side (or filling the rest) of `free`,
// keeping its own height (top, bottom) or width (left, right); `free` loses
// that room.
Box TakeAligned(TAlign align, int width, int height, Box& free);

// The bounds of an anchored child: `design` are its bounds when it was
// anchored, in a parent then designWidth x designHeight and now width x height.
Box Anchored(const TAnchors& anchors, const Box& design, int designWidth, int designHeight,
             int width, int height);

}  // namespace vcl::layout
