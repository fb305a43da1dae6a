// The pictures of menus and buttons, named by what they show, and the
// program's icon. Drawn in code so that they follow the style in use.
#pragma once

namespace vcl {

enum class TStockPicture {
    None,
    OpenFiles,
    Exit,
    Options,
    Info,
    Link,
    Coffee,
    Convert,
    Abort,
    Order,
    Save,
};

}  // namespace vcl
