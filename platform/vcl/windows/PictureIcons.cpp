// The stock pictures and the program's icon as icons,
// painted by hand (PictureCanvas) and kept per size for the life of the
// process.
#include "platform/vcl/windows/PictureCanvas.h"
#include "platform/vcl/windows/Win32Internal.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vcl::win {

namespace {

using Points = std::vector<CanvasPoint>;

// Each picture is painted in design units 0 to 64, and each later call composites over the earlier
// ones.
void DrawFolder(PictureCanvas& c) {
    const Points back = {{6, 14}, {24, 14}, {30, 20}, {58, 20}, {58, 52}, {6, 52}};
    c.FillPolygon(back, 0xf2b72a);
    // The outline goes after the fill so it covers the fill's soft edge.
    c.StrokePolyline(back, 3, 0x9a6a00, true);
    const Points front = {{6, 52}, {14, 28}, {62, 28}, {58, 52}};
    c.FillPolygon(front, 0xffd35c);
    c.StrokePolyline(front, 3, 0x9a6a00, true);
}

void DrawExit(PictureCanvas& c) {
    c.StrokePolyline({{34, 12}, {12, 12}, {12, 52}, {34, 52}}, 5, 0x606060);
    c.StrokePolyline({{26, 32}, {56, 32}}, 6, 0xc42b1c);
    c.StrokePolyline({{46, 22}, {56, 32}, {46, 42}}, 6, 0xc42b1c);
}

void DrawGear(PictureCanvas& c) {
    // Eight 10 x 14 teeth, turned in 45-degree steps about the centre. The body circle then covers
    // their inner ends, and the white disc paints an opaque hole, since the canvas can only paint
    // over and never erase.
    for (int i = 0; i < 8; ++i)
        c.FillPolygon(TurnedRect(27, 4, 10, 14, {32, 32}, 45.0 * i), 0x5a6b7d);
    c.FillCircle({32, 32}, 19, 0x5a6b7d);
    c.FillCircle({32, 32}, 8, 0xffffff);
}

void DrawInfo(PictureCanvas& c) {
    c.FillCircle({32, 32}, 27, 0x1f6fc5);
    c.FillCircle({32, 18}, 5, 0xffffff);
    c.FillRoundRect(27, 27, 10, 24, 3, 0xffffff);
}

void DrawLink(PictureCanvas& c) {
    c.StrokePolyline({{30, 12}, {10, 12}, {10, 54}, {52, 54}, {52, 34}}, 5, 0x2e7d32);
    c.StrokePolyline({{28, 36}, {54, 10}}, 5, 0x2e7d32);
    c.StrokePolyline({{38, 10}, {54, 10}, {54, 26}}, 5, 0x2e7d32);
}

void DrawCoffee(PictureCanvas& c) {
    const Points cup = {{10, 26}, {46, 26}, {42, 54}, {14, 54}};
    c.FillPolygon(cup, 0xd7ccc8);
    c.StrokePolyline(cup, 4, 0x6d4c41, true);
    // The handle: from -90 over 180 degrees, bottom through the right side to the top.
    c.StrokePolyline(ArcPoints({47, 38}, 9, 8, -90, 180), 4, 0x6d4c41);
    for (double x : {20.0, 30.0, 36.0})
        c.StrokePolyline(CurvePoints({x, 20}, {x - 5, 15}, {x + 5, 11}, {x, 6}), 3, 0x909090);
}

void DrawConvert(PictureCanvas& c) {
    c.FillPolygon({{6, 24}, {34, 24}, {34, 10}, {60, 32}, {34, 54}, {34, 40}, {6, 40}}, 0x2e9d46);
}

void DrawAbort(PictureCanvas& c) {
    c.FillRoundRect(12, 12, 40, 40, 6, 0xc42b1c);
}

void DrawOrder(PictureCanvas& c) {
    c.FillPolygon({{20, 6}, {34, 26}, {6, 26}}, 0x1f6fc5);
    c.FillPolygon({{16, 24}, {24, 24}, {24, 56}, {16, 56}}, 0x1f6fc5);
    c.FillPolygon({{44, 58}, {58, 38}, {30, 38}}, 0x1f6fc5);
    c.FillPolygon({{40, 8}, {48, 8}, {48, 40}, {40, 40}}, 0x1f6fc5);
}

void DrawSave(PictureCanvas& c) {
    const Points body = {{8, 8}, {48, 8}, {56, 16}, {56, 56}, {8, 56}};
    c.FillPolygon(body, 0x3a75c4);
    c.StrokePolyline(body, 3, 0x254f87, true);
    // Both white parts get the same fill and outline.
    for (const Points& part : {Points{{18, 8}, {44, 8}, {44, 24}, {18, 24}},
                               Points{{16, 34}, {48, 34}, {48, 56}, {16, 56}}}) {
        c.FillPolygon(part, 0xffffff);
        c.StrokePolyline(part, 3, 0x254f87, true);
    }
}

// A disc, an arrow, a film frame: program streams in, clean files out.
void DrawProgram(PictureCanvas& c) {
    c.FillRoundRect(2, 2, 60, 60, 12, 0x1d3a5f);
    c.FillCircle({20, 32}, 14, 0xdde6f0);
    c.FillCircle({20, 32}, 4, 0x1d3a5f);
    c.FillPolygon({{34, 28}, {40, 28}, {40, 23}, {47, 32}, {40, 41}, {40, 36}, {34, 36}}, 0xf5a623);
    c.FillRoundRect(48, 18, 10, 28, 2, 0xf5a623);
    for (double y : {21.0, 28.0, 35.0, 42.0})
        c.FillPolygon({{50, y - 1}, {52, y - 1}, {52, y + 2}, {50, y + 2}}, 0x1d3a5f);
}

void Draw(TStockPicture picture, PictureCanvas& canvas) {
    switch (picture) {
        case TStockPicture::OpenFiles:
            return DrawFolder(canvas);
        case TStockPicture::Exit:
            return DrawExit(canvas);
        case TStockPicture::Options:
            return DrawGear(canvas);
        case TStockPicture::Info:
            return DrawInfo(canvas);
        case TStockPicture::Link:
            return DrawLink(canvas);
        case TStockPicture::Coffee:
            return DrawCoffee(canvas);
        case TStockPicture::Convert:
            return DrawConvert(canvas);
        case TStockPicture::Abort:
            return DrawAbort(canvas);
        case TStockPicture::Order:
            return DrawOrder(canvas);
        case TStockPicture::Save:
            return DrawSave(canvas);
        // None draws nothing here; Painted draws the program picture for it instead.
        case TStockPicture::None:
            return;
    }
}

// A top-down 32-bit DIB section holding the pixels as they are.
HBITMAP Bitmap(const std::vector<uint32_t>& pixels, int size) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = size;
    // A negative height makes the DIB top-down, matching the canvas row order.
    info.bmiHeader.biHeight = -size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Copies size * size values. bits is written only when the section was created.
    if (bitmap) std::copy(pixels.begin(), pixels.end(), static_cast<uint32_t*>(bits));
    return bitmap;
}

// Icons take straight (not premultiplied) colours and a mask for places that
// ignore the alpha channel.
HICON Icon(const PictureCanvas& canvas) {
    const int size = canvas.Size();
    std::vector<uint32_t> straight = canvas.Pixels();
    // Un-premultiplies with rounding; fully transparent and fully opaque pixels are unchanged.
    // Example: alpha 95 and channel 95 give (24225 + 47) / 95 = 255.
    for (uint32_t& pixel : straight) {
        const uint32_t alpha = pixel >> 24;
        if (alpha == 0 || alpha == 255) continue;
        uint32_t result = alpha << 24;
        for (int shift = 0; shift < 24; shift += 8)
            result |= std::min(255u, (((pixel >> shift) & 0xFFu) * 255u + alpha / 2) / alpha)
                      << shift;
        pixel = result;
    }
    // Monochrome bitmap rows are padded to 16-bit words. Example: size 20 gives (35 / 16) * 2 = 4
    // bytes per row.
    const int rowBytes = (size + 15) / 16 * 2;
    std::vector<uint8_t> maskBits(static_cast<size_t>(rowBytes) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((straight[static_cast<size_t>(y) * size + x] >> 24) < 128)
                maskBits[static_cast<size_t>(y) * rowBytes + x / 8] |= 0x80 >> (x % 8);

    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = Bitmap(straight, size);
    info.hbmMask = CreateBitmap(size, size, 1, 1, maskBits.data());
    HICON icon = info.hbmColor && info.hbmMask ? CreateIconIndirect(&info) : nullptr;
    // Both bitmaps are deleted whether or not the icon was made, since CreateIconIndirect makes
    // its own copies.
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return icon;
}

// Pictures by kind and size; the program's icon goes under None.
std::map<std::pair<TStockPicture, int>, HICON> icons;

PictureCanvas Painted(TStockPicture picture, int size) {
    PictureCanvas canvas(size);
    if (picture == TStockPicture::None)
        DrawProgram(canvas);
    else
        Draw(picture, canvas);
    return canvas;
}

}  // namespace

HICON PictureIcon(TStockPicture picture, int size) {
    // None is kept for the program icon, which ProgramIcon supplies.
    if (picture == TStockPicture::None || size <= 0) return nullptr;
    // operator[] inserts a null entry on first use. Icons are kept for the process and never
    // destroyed; a failed creation leaves null, so the next call tries again.
    HICON& icon = icons[{picture, size}];
    if (!icon) icon = Icon(Painted(picture, size));
    return icon;
}

HICON ProgramIcon(int size) {
    if (size <= 0) return nullptr;
    HICON& icon = icons[{TStockPicture::None, size}];
    if (!icon)
        icon = static_cast<HICON>(
            LoadImageW(Instance(), L"IDI_APP", IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    // The painted program picture is used only when the IDI_APP resource cannot be loaded at this
    // size.
    if (!icon) icon = Icon(Painted(TStockPicture::None, size));
    return icon;
}

}  // namespace vcl::win
