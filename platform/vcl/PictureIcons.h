// The toolkit's icons for the stock pictures. Internal to the platform layers.
#pragma once

#include <QIcon>

#include "platform/vcl/Pictures.h"

namespace vcl {

QIcon PictureIcon(TStockPicture picture);
// The window icon: the same drawing as the installed packwright.svg.
QIcon ProgramIcon();

}  // namespace vcl
