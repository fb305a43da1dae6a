// The pictures as icons on Windows. (A first cut: the system's stock icons.)
#include <windows.h>

#include "platform/vcl/windows/Win32Internal.h"

namespace vcl::win {

HICON PictureIcon(TStockPicture picture, int size) {
    if (picture == TStockPicture::None) return nullptr;
    return static_cast<HICON>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

HICON ProgramIcon(int size) {
    if (auto icon = static_cast<HICON>(
            LoadImageW(Instance(), L"IDI_APP", IMAGE_ICON, size, size, LR_SHARED)))
        return icon;
    return static_cast<HICON>(LoadImageW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION),
                                         IMAGE_ICON, size, size, LR_SHARED));
}

}  // namespace vcl::win
