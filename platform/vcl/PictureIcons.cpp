/*
 * Draws each stock picture and the program's icon in code, on a transparent, antialiased 64 x 64
 * pixmap wrapped in an icon that the toolkit scales to the size asked for. Each Draw function
 * paints in those 64 x 64 units on the painter Drawn hands it. PictureIcon maps a TStockPicture to
 * one of them and gives an empty icon for None. The colours are fixed and do not come from the
 * palette, and each call draws the picture anew.
 */
#include "platform/vcl/PictureIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace vcl {

namespace {

// Every picture is drawn on a 64 x 64 canvas and scaled by the toolkit.
QIcon Drawn(const std::function<void(QPainter&)>& draw) {
    // A QPixmap starts with undefined content, so the transparent fill is what lets the button
    // face show around the drawing.
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    // The painter is ended before the pixmap is turned into the icon, so all painting on it is
    // finished first.
    p.end();
    return QIcon(pixmap);
}

// Round caps and joins give line ends and corners rounded shapes instead of square ones.
QPen Stroke(QColor color, qreal width) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The back panel with its tab (x 24 to 30) is drawn first; the lighter front flap drawn after it
// covers the lower part.
void DrawFolder(QPainter& p) {
    QPainterPath back;
    back.moveTo(6, 14);
    back.lineTo(24, 14);
    back.lineTo(30, 20);
    back.lineTo(58, 20);
    back.lineTo(58, 52);
    back.lineTo(6, 52);
    back.closeSubpath();
    p.setPen(Stroke(QColor(0x9a, 0x6a, 0x00), 3));
    p.setBrush(QColor(0xf2, 0xb7, 0x2a));
    p.drawPath(back);
    p.setBrush(QColor(0xff, 0xd3, 0x5c));
    p.drawPolygon(QPolygonF({{6, 52}, {14, 28}, {62, 28}, {58, 52}}));
}

void DrawExit(QPainter& p) {
    p.setPen(Stroke(QColor(0x60, 0x60, 0x60), 5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{34, 12}, {12, 12}, {12, 52}, {34, 52}}));
    p.setPen(Stroke(QColor(0xc4, 0x2b, 0x1c), 6));
    p.drawLine(QPointF(26, 32), QPointF(56, 32));
    p.drawPolyline(QPolygonF({{46, 22}, {56, 32}, {46, 42}}));
}

// Each tooth is drawn above the origin and the painter is then turned 45 degrees, so eight passes
// go once round (8 x 45 = 360). Teeth span radius 14 to 28 and the body disc of radius 19 covers
// their inner ends; resetTransform undoes the translation and turns.
void DrawGear(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5a, 0x6b, 0x7d));
    p.translate(32, 32);
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-5, -28, 10, 14), 2, 2);
        p.rotate(45);
    }
    p.drawEllipse(QPointF(0, 0), 19, 19);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(0, 0), 8, 8);
    p.resetTransform();
}

void DrawInfo(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0xc5));
    p.drawEllipse(QPointF(32, 32), 27, 27);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(32, 18), 5, 5);
    p.drawRoundedRect(QRectF(27, 27, 10, 24), 3, 3);
}

void DrawLink(QPainter& p) {
    p.setPen(Stroke(QColor(0x2e, 0x7d, 0x32), 5));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{30, 12}, {10, 12}, {10, 54}, {52, 54}, {52, 34}}));
    p.drawLine(QPointF(28, 36), QPointF(54, 10));
    p.drawPolyline(QPolygonF({{38, 10}, {54, 10}, {54, 26}}));
}

void DrawCoffee(QPainter& p) {
    p.setPen(Stroke(QColor(0x6d, 0x4c, 0x41), 4));
    p.setBrush(QColor(0xd7, 0xcc, 0xc8));
    QPainterPath cup;
    cup.moveTo(10, 26);
    cup.lineTo(46, 26);
    cup.lineTo(42, 54);
    cup.lineTo(14, 54);
    cup.closeSubpath();
    p.drawPath(cup);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree: starting at -90 (the bottom) and sweeping 180
    // counterclockwise draws the right half of the ellipse, the handle beside the cup's right
    // edge.
    p.drawArc(QRectF(38, 30, 18, 16), -90 * 16, 180 * 16);
    p.setPen(Stroke(QColor(0x90, 0x90, 0x90), 3));
    // Three S-shaped curves at x 20, 30 and 36, each rising from y 20 to y 6.
    for (int x : {20, 30, 40 - 4}) {
        QPainterPath steam;
        steam.moveTo(x, 20);
        steam.cubicTo(x - 5, 15, x + 5, 11, x, 6);
        p.drawPath(steam);
    }
}

void DrawConvert(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2e, 0x9d, 0x46));
    p.drawPolygon(QPolygonF({{6, 24}, {34, 24}, {34, 10}, {60, 32}, {34, 54}, {34, 40}, {6, 40}}));
}

void DrawAbort(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc4, 0x2b, 0x1c));
    p.drawRoundedRect(QRectF(12, 12, 40, 40), 6, 6);
}

// Two arrows: one pointing up on the left (tip at 20, 6), one pointing down on the right (tip at
// 44, 58); each shaft overlaps its head by two units.
void DrawOrder(QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x6f, 0xc5));
    p.drawPolygon(QPolygonF({{20, 6}, {34, 26}, {6, 26}}));
    p.drawRect(QRectF(16, 24, 8, 32));
    p.drawPolygon(QPolygonF({{44, 58}, {58, 38}, {30, 38}}));
    p.drawRect(QRectF(40, 8, 8, 32));
}

// A square with its top-right corner cut, and two white panels, one at the top edge and one at the
// bottom.
void DrawSave(QPainter& p) {
    p.setPen(Stroke(QColor(0x25, 0x4f, 0x87), 3));
    p.setBrush(QColor(0x3a, 0x75, 0xc4));
    p.drawPolygon(QPolygonF({{8, 8}, {48, 8}, {56, 16}, {56, 56}, {8, 56}}));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(18, 8, 26, 16));
    p.drawRect(QRectF(16, 34, 32, 22));
}

}  // namespace

// Every enumerator has a case; None, and any value outside the enum, leaves the switch and gives
// an empty icon.
QIcon PictureIcon(TStockPicture picture) {
    switch (picture) {
        case TStockPicture::OpenFiles:
            return Drawn(DrawFolder);
        case TStockPicture::Exit:
            return Drawn(DrawExit);
        case TStockPicture::Options:
            return Drawn(DrawGear);
        case TStockPicture::Info:
            return Drawn(DrawInfo);
        case TStockPicture::Link:
            return Drawn(DrawLink);
        case TStockPicture::Coffee:
            return Drawn(DrawCoffee);
        case TStockPicture::Convert:
            return Drawn(DrawConvert);
        case TStockPicture::Abort:
            return Drawn(DrawAbort);
        case TStockPicture::Order:
            return Drawn(DrawOrder);
        case TStockPicture::Save:
            return Drawn(DrawSave);
        case TStockPicture::None:
            break;
    }
    return QIcon();
}

QIcon ProgramIcon() {
    return Drawn([](QPainter& p) {
        // A disc, an arrow, a film frame: program streams in, clean files out.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1d, 0x3a, 0x5f));
        p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
        p.setBrush(QColor(0xdd, 0xe6, 0xf0));
        p.drawEllipse(QPointF(20, 32), 14, 14);
        p.setBrush(QColor(0x1d, 0x3a, 0x5f));
        p.drawEllipse(QPointF(20, 32), 4, 4);
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        p.drawPolygon(
            QPolygonF({{34, 28}, {40, 28}, {40, 23}, {47, 32}, {40, 41}, {40, 36}, {34, 36}}));
        p.setBrush(QColor(0xf5, 0xa6, 0x23));
        p.drawRoundedRect(QRectF(48, 18, 10, 28), 2, 2);
        p.setBrush(QColor(0x1d, 0x3a, 0x5f));
        // Four dark 2 x 3 holes on the orange frame (x 48 to 58), centred at y 21, 28, 35 and 42,
        // form the film strip's perforations.
        for (int y : {21, 28, 35, 42})
            p.drawRect(QRectF(50, y - 1, 2, 3));
    });
}

}  // namespace vcl
