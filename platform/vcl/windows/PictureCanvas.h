// A small painter for the stock pictures: shapes placed on a 64 x 64 design
// canvas and rendered at any pixel size with 4 x 4 samples per pixel, so the
// edges come out smooth. The result is top-down premultiplied pixels
// 0xAARRGGBB, the layout of a 32-bit DIB.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vcl::win {

struct CanvasPoint {
    double x;
    double y;
};

class PictureCanvas {
  public:
    // Colours are 0xRRGGBB, opaque.
    explicit PictureCanvas(int size);

    void FillPolygon(const std::vector<CanvasPoint>& points, uint32_t rgb);
    // Round caps and joins; closed adds the edge back to the first point.
    void StrokePolyline(const std::vector<CanvasPoint>& points, double width, uint32_t rgb,
                        bool closed = false);
    void FillCircle(CanvasPoint centre, double radius, uint32_t rgb);
    void FillRoundRect(double left, double top, double width, double height, double radius,
                       uint32_t rgb);

    int Size() const { return size_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

  private:
    // Paints rgb where inside says so, within the design box [x0,x1] x [y0,y1].
    void Paint(double x0, double y0, double x1, double y1,
               const std::function<bool(double, double)>& inside, uint32_t rgb);

    int size_;
    std::vector<uint32_t> pixels_;
};

// Points along an elliptical arc (degrees, counter-clockwise from three
// o'clock with y growing downwards, as the screen has it).
std::vector<CanvasPoint> ArcPoints(CanvasPoint centre, double rx, double ry, double fromDegrees,
                                   double spanDegrees);
// Points along a cubic curve.
std::vector<CanvasPoint> CurvePoints(CanvasPoint p0, CanvasPoint p1, CanvasPoint p2,
                                     CanvasPoint p3);
// The rectangle turned by degrees around centre, as a polygon.
std::vector<CanvasPoint> TurnedRect(double left, double top, double width, double height,
                                    CanvasPoint centre, double degrees);

}  // namespace vcl::win
