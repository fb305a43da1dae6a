/*
 * Paints the button itself. Without the below layout it hands the toolkit's push-button drawing
 * the whole option, and drops the caption when caption, picture and 12 pixels do not fit the
 * width. With the picture below it has the toolkit draw only the bevel and focus mark, then
 * centres the caption and the picture in one column on top. In both layouts an enabled default
 * button gets the palette's highlight colours.
 */
#include "platform/vcl/PictureButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/vcl/QtText.h"

namespace vcl {

void PictureButton::SetPictureBelowText(bool below) {
    below_ = below;
    // The 32 x 32 size is set only when the layout is switched on; switching it off keeps whatever
    // size was set.
    if (below_) setIconSize(QSize(32, 32));
    update();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The default button wears the accent colour.
    if (isDefault() && isEnabled()) {
        option.palette.setColor(QPalette::Button, palette().color(QPalette::Highlight));
        option.palette.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
    }
    if (!below_ || icon().isNull()) {
        // Too narrow for both: the picture alone (the caption stays its name).
        const int needed =
            option.fontMetrics.horizontalAdvance(VisibleCaption(text())) + iconSize().width() + 12;
        // Example: a caption 60 pixels wide and a 16-pixel picture need 88, so a 70-pixel button
        // shows the picture alone. The width is measured on VisibleCaption, so "&&" counts as one
        // character and a lone "&" as none.
        if (!icon().isNull() && needed > width()) option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButton, option);  // bevel and focus mark

    const QFontMetrics metrics(font());
    const int gap = 6;
    const QSize picture = iconSize();
    const int textHeight = metrics.height();
    // Example: height 80, text 16, gap 6, picture 32 gives top = (80 - 16 - 6 - 32) / 2 = 13, so
    // the text spans 13 to 29 and the picture 35 to 67.
    const int top = (height() - textHeight - gap - picture.height()) / 2;
    const QRect textRect(0, top, width(), textHeight);
    painter.drawItemText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, option.palette,
                         isEnabled(), text(), QPalette::ButtonText);
    const QPixmap pixmap =
        icon().pixmap(picture, devicePixelRatio(), isEnabled() ? QIcon::Normal : QIcon::Disabled);
    painter.drawPixmap((width() - picture.width()) / 2, top + textHeight + gap, picture.width(),
                       picture.height(), pixmap);
}

}  // namespace vcl
