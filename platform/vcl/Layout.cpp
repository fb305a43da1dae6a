/*
 * Computes child bounds for the two layout rules. TakeAligned cuts a strip off the remaining free
 * box, and Anchored moves or stretches a child by how much the parent has grown since design time.
 */
#include "platform/vcl/Layout.h"

#include <algorithm>
#include <utility>

namespace vcl::layout {

// Example: with free {0,0,200,100}, Top with height 20 gives {0,0,200,20} and leaves free
// {0,20,200,80}. Client and None return the whole free box and take nothing from it.
Box TakeAligned(TAlign align, int width, int height, Box& free) {
    Box placed = free;
    switch (align) {
        case TAlign::Top:
            placed.height = height;
            free.top += height;
            free.height -= height;
            break;
        case TAlign::Bottom:
            placed.top = free.top + free.height - height;
            placed.height = height;
            free.height -= height;
            break;
        case TAlign::Left:
            placed.width = width;
            free.left += width;
            free.width -= width;
            break;
        case TAlign::Right:
            placed.left = free.left + free.width - width;
            placed.width = width;
            free.width -= width;
            break;
        case TAlign::Client:
        case TAlign::None:
            break;
    }
    return placed;
}

Box Anchored(const TAnchors& anchors, const Box& design, int designWidth, int designHeight,
             int width, int height) {
    // One axis: where the control starts and how long it is.
    auto place = [](bool nearEdge, bool farEdge, int start, int length, int grown) {
        // Anchored to both edges, the child stretches by the growth but never gets a length below
        // zero.
        if (nearEdge && farEdge) return std::pair{start, std::max(0, length + grown)};
        if (farEdge) return std::pair{start + grown, length};
        if (nearEdge) return std::pair{start, length};
        // Anchored to neither edge, the child keeps its place relative to the centre. A growth of
        // 30 or 31 moves it by 15.
        return std::pair{start + grown / 2, length};
    };
    const auto [left, w] =
        place(anchors.left, anchors.right, design.left, design.width, width - designWidth);
    const auto [top, h] =
        place(anchors.top, anchors.bottom, design.top, design.height, height - designHeight);
    return Box{left, top, w, h};
}

}  // namespace vcl::layout
