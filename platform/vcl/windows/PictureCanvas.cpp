/*
 * Draws shapes described as inside-tests over a 64-unit design square. Each fill or stroke
 * computes the shape's design bounding box and hands Paint a predicate. Paint maps that box to
 * pixels, samples 16 points in each pixel and turns the hit count into coverage alpha. It then
 * composites the colour, premultiplied, over what is already there. The free helpers turn arcs,
 * cubic curves and turned rectangles into point lists for FillPolygon and StrokePolyline.
 */
#include "platform/vcl/windows/PictureCanvas.h"

#include <algorithm>
#include <cmath>

namespace vcl::win {

namespace {

// The design coordinate range. The scale is size / kDesign, so a 32-pixel canvas maps 2 design
// units to each pixel.
constexpr double kDesign = 64.0;
constexpr int kSamples = 4;  // per pixel and axis
constexpr double kPi = 3.14159265358979323846;

// Projects p onto the line through a and b and clamps t to [0,1], so past either end the distance
// is to that endpoint, which gives round caps. A zero-length segment uses t = 0. Example: a=(0,0),
// b=(10,0), p=(15,3) gives t=1.5, clamped to 1, and distance hypot(5,3) ≈ 5.83.
double SegmentDistance(CanvasPoint p, CanvasPoint a, CanvasPoint b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double lengthSquared = dx * dx + dy * dy;
    double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Even-odd ray casting: each edge crossed by a ray running right from (x,y) flips the result. The
// pair (i, j) walks every edge, including the closing one from the last point to the first.
bool InsidePolygon(const std::vector<CanvasPoint>& points, double x, double y) {
    bool inside = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const CanvasPoint& a = points[i];
        const CanvasPoint& b = points[j];
        // The first test holds only when the edge straddles y, so b.y - a.y is never zero in the
        // division.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

}  // namespace

// pixels_ is declared after size_, so it is sized with the clamped value; every pixel starts as 0,
// fully transparent.
PictureCanvas::PictureCanvas(int size)
    : size_(std::max(size, 1)), pixels_(static_cast<size_t>(size_) * size_, 0) {}

void PictureCanvas::Paint(double x0, double y0, double x1, double y1,
                          const std::function<bool(double, double)>& inside, uint32_t rgb) {
    const double scale = size_ / kDesign;
    const int left = std::max(0, static_cast<int>(std::floor(x0 * scale)));
    const int top = std::max(0, static_cast<int>(std::floor(y0 * scale)));
    // floor and ceil widen the box to whole pixels, and the clamps clip shapes that reach past the
    // canvas. Example: at size 32 a box from x 10 to 20 covers pixels 5 to 10.
    const int right = std::min(size_ - 1, static_cast<int>(std::ceil(x1 * scale)));
    const int bottom = std::min(size_ - 1, static_cast<int>(std::ceil(y1 * scale)));
    for (int py = top; py <= bottom; ++py) {
        for (int px = left; px <= right; ++px) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    hits += inside((px + (sx + 0.5) / kSamples) / scale,
                                   (py + (sy + 0.5) / kSamples) / scale);
            if (hits == 0) continue;
            // Source over destination, premultiplied.
            const uint32_t alpha = 255u * hits / (kSamples * kSamples);
            uint32_t& pixel = pixels_[static_cast<size_t>(py) * size_ + px];
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                // The alpha byte's source is 255, so the same blend yields premultiplied colour
                // and combined alpha.
                const uint32_t source = shift == 24 ? 255u : (rgb >> shift) & 0xFFu;
                const uint32_t below = (pixel >> shift) & 0xFFu;
                // The +127 rounds to nearest. Example: source 255, alpha 95, below 0 gives (24225
                // + 127) / 255 = 95.
                const uint32_t mixed = (source * alpha + below * (255u - alpha) + 127u) / 255u;
                result |= std::min(mixed, 255u) << shift;
            }
            pixel = result;
        }
    }
}

void PictureCanvas::FillPolygon(const std::vector<CanvasPoint>& points, uint32_t rgb) {
    if (points.size() < 3) return;
    // The box is grown from the point extremes; Paint clips it to the canvas.
    double x0 = kDesign, y0 = kDesign, x1 = 0, y1 = 0;
    for (const CanvasPoint& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    Paint(
        x0, y0, x1, y1, [&](double x, double y) { return InsidePolygon(points, x, y); }, rgb);
}

void PictureCanvas::StrokePolyline(const std::vector<CanvasPoint>& points, double width,
                                   uint32_t rgb, bool closed) {
    if (points.empty()) return;
    std::vector<CanvasPoint> path = points;
    // A closed path repeats the first point, so the closing edge is stroked.
    if (closed) path.push_back(points.front());
    // A single point becomes a zero-length segment and draws a round dot of the stroke width.
    if (path.size() == 1) path.push_back(path.front());
    // The box is widened by half the width so caps and joins fit inside it.
    const double half = width / 2;
    double x0 = kDesign, y0 = kDesign, x1 = 0, y1 = 0;
    for (const CanvasPoint& p : path) {
        x0 = std::min(x0, p.x - half), y0 = std::min(y0, p.y - half);
        x1 = std::max(x1, p.x + half), y1 = std::max(y1, p.y + half);
    }
    Paint(
        x0, y0, x1, y1,
        [&](double x, double y) {
            for (size_t i = 0; i + 1 < path.size(); ++i)
                if (SegmentDistance({x, y}, path[i], path[i + 1]) <= half) return true;
            return false;
        },
        rgb);
}

void PictureCanvas::FillCircle(CanvasPoint centre, double radius, uint32_t rgb) {
    Paint(
        centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius,
        [&](double x, double y) { return std::hypot(x - centre.x, y - centre.y) <= radius; }, rgb);
}

void PictureCanvas::FillRoundRect(double left, double top, double width, double height,
                                  double radius, uint32_t rgb) {
    const double right = left + width, bottom = top + height;
    Paint(
        left, top, right, bottom,
        [&](double x, double y) {
            if (x < left || x > right || y < top || y > bottom) return false;
            // Inside unless in a corner square and outside its quarter circle.
            const double cx = std::clamp(x, left + radius, right - radius);
            const double cy = std::clamp(y, top + radius, bottom - radius);
            return std::hypot(x - cx, y - cy) <= radius;
        },
        rgb);
}

std::vector<CanvasPoint> ArcPoints(CanvasPoint centre, double rx, double ry, double fromDegrees,
                                   double spanDegrees) {
    std::vector<CanvasPoint> points;
    // 24 steps give 25 points, including both ends.
    const int steps = 24;
    for (int i = 0; i <= steps; ++i) {
        const double angle = (fromDegrees + spanDegrees * i / steps) * kPi / 180;
        // y is subtracted because it grows downwards. Example: centre (47,38), rx 9, ry 8, from
        // -90 over 180 runs from (47,46) through (56,38) to (47,30).
        points.push_back({centre.x + rx * std::cos(angle), centre.y - ry * std::sin(angle)});
    }
    return points;
}

std::vector<CanvasPoint> CurvePoints(CanvasPoint p0, CanvasPoint p1, CanvasPoint p2,
                                     CanvasPoint p3) {
    std::vector<CanvasPoint> points;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps, u = 1 - t;
        // Bernstein weights sum to 1; t = 0 yields p0 and t = 1 yields p3.
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        points.push_back(
            {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y});
    }
    return points;
}

std::vector<CanvasPoint> TurnedRect(double left, double top, double width, double height,
                                    CanvasPoint centre, double degrees) {
    const double angle = degrees * kPi / 180, c = std::cos(angle), s = std::sin(angle);
    std::vector<CanvasPoint> corners = {
        {left, top}, {left + width, top}, {left + width, top + height}, {left, top + height}};
    for (CanvasPoint& p : corners) {
        const double x = p.x - centre.x, y = p.y - centre.y;
        // A rotation about centre. With y growing downwards, positive degrees turn clockwise on
        // screen: (1,0) relative to the centre goes to (0,1) at 90.
        p = {centre.x + x * c - y * s, centre.y + x * s + y * c};
    }
    return corners;
}

}  // namespace vcl::win
