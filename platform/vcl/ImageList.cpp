/*
 * Keeps pictures in the order they were added; an index out of range gives TStockPicture::None.
 */
#include "platform/vcl/Menus.h"

namespace vcl {

void TImageList::Add(const XString& name, TStockPicture picture) {
    pictures_.emplace_back(name, picture);
}

TStockPicture TImageList::At(int index) const {
    if (index < 0 || index >= Count()) return TStockPicture::None;
    return pictures_[static_cast<size_t>(index)].second;
}

}  // namespace vcl
