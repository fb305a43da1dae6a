// The hand-painted pictures: smooth shapes where they belong, icons of every
// size asked for, made once.

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/vcl/windows/PictureCanvas.h"
#include "platform/vcl/windows/Win32Internal.h"

namespace {

using vcl::TStockPicture;
using vcl::win::PictureCanvas;

uint32_t At(const PictureCanvas& canvas, int x, int y) {
    return canvas.Pixels()[static_cast<size_t>(y) * canvas.Size() + x];
}

TEST(PictureCanvas, ShapesCoverWhatTheyShouldWithSoftEdges) {
    PictureCanvas canvas(32);  // half the design size: one pixel is two design units
    canvas.FillCircle({32, 32}, 19, 0x1f6fc5);
    EXPECT_EQ(At(canvas, 16, 16), 0xff1f6fc5u);          // inside: opaque, the colour as given
    EXPECT_EQ(At(canvas, 1, 1), 0u);                     // outside: untouched
    const uint32_t edgeAlpha = At(canvas, 6, 16) >> 24;  // the rim crosses this pixel
    EXPECT_GT(edgeAlpha, 0u);
    EXPECT_LT(edgeAlpha, 255u);

    // A shape over another mixes with it by its coverage, premultiplied.
    canvas.StrokePolyline({{0, 32}, {64, 32}}, 1, 0xffffff);
    const uint32_t mixed = At(canvas, 16, 16);
    EXPECT_EQ(mixed >> 24, 0xffu);
    EXPECT_GT(mixed & 0xff, 0xc5u);  // lighter than the blue below
    EXPECT_LT(mixed & 0xff, 0xffu);  // but not white: the line covers a quarter of it
}

TEST(PictureIcons, EveryPictureAtEverySizeIsAnIconMadeOnce) {
    for (int size : {16, 20, 32, 48}) {
        for (int p = static_cast<int>(TStockPicture::OpenFiles);
             p <= static_cast<int>(TStockPicture::Save); ++p) {
            const auto picture = static_cast<TStockPicture>(p);
            HICON icon = vcl::win::PictureIcon(picture, size);
            ASSERT_NE(icon, nullptr) << p << " at " << size;
            EXPECT_EQ(vcl::win::PictureIcon(picture, size), icon);
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info));
            BITMAP bitmap{};
            GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
            EXPECT_EQ(bitmap.bmWidth, size);
            EXPECT_EQ(bitmap.bmHeight, size);
            DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    }
    EXPECT_EQ(vcl::win::PictureIcon(TStockPicture::None, 16), nullptr);
    EXPECT_NE(vcl::win::ProgramIcon(32), nullptr);
}

}  // namespace
