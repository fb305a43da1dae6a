/*
 * Draws a flatter look on top of Fusion. ModernStyle proxies Fusion and paints check boxes, radio
 * buttons, line edits, frames, focus rectangles, push-button panels and the progress bar groove
 * itself, passing everything else through. Each of these first builds a Look from the option's
 * palette and state, which picks the border and field colours by dark or light window and by
 * enabled state. It then paints antialiased rounded shapes with Box, and the painter state is
 * saved and restored on every path.
 */
#include "platform/vcl/ModernStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

namespace vcl {

namespace {

// The colours one control is drawn in, from its palette and state.
struct Look {
    QColor border;  // 3:1 or more against the window and the field
    QColor field;   // inside of boxes, fields and the bar
    QColor accent;
    QColor onAccent;
    bool enabled;

    Look(const QStyleOption& option) : enabled(option.state & QStyle::State_Enabled) {
        const QPalette& p = option.palette;
        // A window lightness below 128 counts as a dark palette and selects the lighter grey
        // border.
        const bool dark = p.color(QPalette::Window).lightness() < 128;
        accent = p.color(QPalette::Active, QPalette::Highlight);
        onAccent = p.color(QPalette::Active, QPalette::HighlightedText);
        if (enabled) {
            border = dark ? QColor(0x8a, 0x8a, 0x8a) : QColor(0x76, 0x76, 0x76);
            field = p.color(QPalette::Base);
        } else {
            // Disabled: a faint border and the window's own colour inside.
            border = dark ? QColor(0x48, 0x48, 0x48) : QColor(0xc8, 0xc8, 0xc8);
            field = p.color(QPalette::Window);
            // Checked indicators draw in the accent colour, so a disabled one uses the faint
            // border colour in place of the highlight.
            accent = border;
        }
    }
};

// Shrinks the rect by half the pen width on each side, so a stroke of that width stays inside the
// rect. With pen 2, a 20x20 rect at 0,0 becomes the span from 1,1 to 19,19.
QRectF Inside(const QRect& rect, qreal pen) {
    const qreal half = pen / 2;
    return QRectF(rect).adjusted(half, half, -half, -half);
}

void Box(QPainter* painter, const QRectF& rect, const QColor& pen, qreal width, const QBrush& fill,
         qreal radius) {
    // A width of zero draws no outline, only the fill.
    painter->setPen(width > 0 ? QPen(pen, width) : Qt::NoPen);
    painter->setBrush(fill);
    painter->drawRoundedRect(rect, radius, radius);
}

}  // namespace

ModernStyle::ModernStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ModernStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
    const Look look(*option);
    const bool focus = (option->state & State_HasFocus) && look.enabled;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (element) {
        case PE_IndicatorCheckBox: {
            // A partially checked box is also filled in the accent colour; only the mark drawn
            // inside differs.
            const bool on = option->state & (State_On | State_NoChange);
            const QRectF r = Inside(option->rect, 1.0);
            Box(painter, r, on ? look.accent : look.border, 1.0, on ? look.accent : look.field, 3);
            if (option->state & State_On) {
                QPainterPath check;
                // The tick's three points are fractions of the box, so it scales with the
                // indicator. Its stroke is an eighth of the width, but at least 1.5.
                check.moveTo(r.left() + r.width() * 0.22, r.top() + r.height() * 0.52);
                check.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.72);
                check.lineTo(r.left() + r.width() * 0.78, r.top() + r.height() * 0.30);
                // A disabled checked box draws the tick in the field colour over the faint border
                // fill.
                painter->setPen(QPen(look.enabled ? look.onAccent : look.field,
                                     std::max(1.5, r.width() / 8), Qt::SolidLine, Qt::RoundCap,
                                     Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(check);
            } else if (option->state & State_NoChange) {
                // The partial state draws a horizontal bar, 3 pixels in from each side.
                painter->setPen(QPen(look.onAccent, 2));
                painter->drawLine(QPointF(r.left() + 3, r.center().y()),
                                  QPointF(r.right() - 3, r.center().y()));
            }
            break;
        }
        case PE_IndicatorRadioButton: {
            const bool on = option->state & State_On;
            const QRectF r = Inside(option->rect, 1.0);
            painter->setPen(QPen(on ? look.accent : look.border, 1.0));
            painter->setBrush(on ? look.accent : look.field);
            painter->drawEllipse(r);
            if (on) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(look.enabled ? look.onAccent : look.field);
                // The inner dot has a radius of 0.22 of the outer circle's width.
                const qreal dot = r.width() * 0.22;
                painter->drawEllipse(r.center(), dot, dot);
            }
            break;
        }
        case PE_PanelLineEdit:
        case PE_FrameLineEdit: {
            // A field: its inside, a border, and the focus ring in the accent colour.
            const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
            // A frameless panel, with lineWidth 0 or less, gets only its fill and no border.
            if (element == PE_PanelLineEdit && frame && frame->lineWidth <= 0) {
                painter->fillRect(option->rect, look.field);
                break;
            }
            // Focus thickens the border to 2 in the accent colour, and Inside keeps the thicker
            // stroke within the rect.
            const qreal width = focus ? 2.0 : 1.0;
            Box(painter, Inside(option->rect, width), focus ? look.accent : look.border, width,
                element == PE_PanelLineEdit ? QBrush(look.field) : QBrush(Qt::NoBrush), 3);
            break;
        }
        case PE_Frame: {
            Box(painter, Inside(option->rect, 1.0), look.border, 1.0, Qt::NoBrush, 2);
            break;
        }
        case PE_FrameFocusRect: {
            Box(painter, Inside(option->rect, 1.0), look.accent, 1.0, Qt::NoBrush, 3);
            break;
        }
        case PE_PanelButtonCommand: {
            const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton);
            QColor fill = option->palette.color(QPalette::Button);
            // A pressed button is darkened by a factor of 1.15. Hover lightens by 1.3 on dark
            // buttons and by 1.04 on light ones.
            if (option->state & State_Sunken)
                fill = fill.darker(115);
            else if ((option->state & State_MouseOver) && look.enabled)
                fill = fill.lighter(fill.lightness() < 128 ? 130 : 104);
            // A disabled button overrides both and uses the window colour.
            if (!look.enabled) fill = option->palette.color(QPalette::Window);
            const qreal width = focus ? 2.0 : 1.0;
            // An enabled default button shows an accent border even without focus.
            const QColor edge = focus || (isDefault && look.enabled) ? look.accent : look.border;
            Box(painter, Inside(option->rect, width), edge, width, fill, 4);
            break;
        }
        default:
            // Restored before delegating, so Fusion starts from the caller's painter state.
            painter->restore();
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
    }
    painter->restore();
}

void ModernStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    // Only the groove is replaced; every other control element keeps Fusion's drawing.
    if (element == CE_ProgressBarGroove) {
        // The bar reads as a bar: its track in the field colour with a clear border.
        const Look look(*option);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        Box(painter, Inside(option->rect, 1.0), look.border, 1.0, look.field, 3);
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

}  // namespace vcl
