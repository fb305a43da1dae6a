// The two modern looks measured on rendered pixels: borders of check boxes,
// radio buttons, fields and the progress bar stand out from the window by
// 3:1 at least, text by 4.5:1; a disabled field looks disabled; the default
// button wears the accent colour. The same test runs at 150 % scale.

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMap>
#include <QPixmap>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <cmath>

#include "platform/vcl/Application.h"
#include "tests/app/gui/GuiFixture.h"

namespace pwgui {
namespace {

double Luminance(const QColor& color) {
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A rendered window and where its controls lie in its pixels.
struct Shot {
    QImage image;
    QWidget* window;

    explicit Shot(vcl::TForm& form) : window(form.Window()) {
        form.Show();
        vcl::Application().ProcessMessages();
        image = window->grab().toImage();
    }
    // A rectangle of `widget` (its own coordinates) in device pixels.
    QRect Pixels(const QWidget* widget, const QRect& rect) const {
        const QPoint origin = widget->mapTo(window, rect.topLeft());
        const double ratio = image.devicePixelRatio();
        return QRect(int(std::floor(origin.x() * ratio)), int(std::floor(origin.y() * ratio)),
                     int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio)))
            .intersected(image.rect());
    }
    QColor MostCommon(const QRect& area) const {
        QMap<QRgb, int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
        return QColor(std::max_element(counts.begin(), counts.end()).key());
    }
    // The strongest contrast any pixel of the area has against `against`.
    double MaxContrast(const QRect& area, const QColor& against, int ringOnly = 0) const {
        double best = 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const bool inRing = x < area.left() + ringOnly || x > area.right() - ringOnly ||
                                    y < area.top() + ringOnly || y > area.bottom() - ringOnly;
                if (ringOnly == 0 || inRing)
                    best = std::max(best, Contrast(image.pixelColor(x, y), against));
            }
        return best;
    }
    int Ring() const { return int(std::ceil(2 * image.devicePixelRatio())); }
};

QRect Indicator(QWidget* button, QStyle::SubElement element) {
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(element, &option, button);
}

class LooksTest : public GuiTest {};

TEST_F(LooksTest, ControlsStandOutFromTheWindowInBothModernLooks) {
    const XString a = TouchFile("a.vob");
    for (const auto& [index, look] : {std::pair{2, "dark"}, std::pair{1, "light"}}) {
        SCOPED_TRACE(look);
        ApplyStyle(index);
        auto w = MakeWindows();
        TMainForm& m = w->main;
        TOptionsForm& o = w->options;

        // Options: an unchecked box and radio button, and the box's caption.
        o.CB1.SetChecked(false);
        o.RadioGroup.SetItemIndex(0);
        {
            const Shot shot(o);
            QWidget* box = o.CB1.Widget();
            const QColor window = shot.MostCommon(shot.Pixels(box, box->rect()));
            EXPECT_GE(shot.MaxContrast(
                          shot.Pixels(box, Indicator(box, QStyle::SE_CheckBoxIndicator)), window),
                      3.0);
            EXPECT_GE(shot.MaxContrast(
                          shot.Pixels(box, Indicator(box, QStyle::SE_CheckBoxContents)), window),
                      4.5);
            QWidget* radio = o.RadioGroup.ItemWidget(2);
            EXPECT_GE(
                shot.MaxContrast(
                    shot.Pixels(radio, Indicator(radio, QStyle::SE_RadioButtonIndicator)), window),
                3.0);
            o.Hide();
        }

        // Main window: a field with text, the bar's track, the default button.
        m.SetInputs(a);
        QWidget* field = m.SaveFileEdit.Widget();
        QWidget* bar = m.ProgressBar.Widget();
        QColor enabledInside;
        double enabledBorder = 0;
        {
            const Shot shot(m);
            const QColor window = shot.MostCommon(shot.Pixels(m.Widget(), m.Widget()->rect()));
            const QRect area = shot.Pixels(field, field->rect());
            enabledBorder = shot.MaxContrast(area, window, shot.Ring());
            EXPECT_GE(enabledBorder, 3.0);
            enabledInside = shot.MostCommon(area.adjusted(4, 4, -4, -4));
            EXPECT_GE(shot.MaxContrast(area.adjusted(4, 4, -4, -4), enabledInside), 4.5);
            EXPECT_GE(shot.MaxContrast(shot.Pixels(bar, bar->rect()), window, shot.Ring()), 3.0);
            const QRect button = shot.Pixels(
                m.ConvertButton.Widget(), m.ConvertButton.Widget()->rect().adjusted(4, 4, -4, -4));
            EXPECT_LT(
                Contrast(shot.MostCommon(button), m.Widget()->palette().color(QPalette::Highlight)),
                1.2);
        }
        // Disabled (during a job) the field looks different: window inside, faint border.
        m.SetBusy(true);
        {
            const Shot shot(m);
            const QColor window = shot.MostCommon(shot.Pixels(m.Widget(), m.Widget()->rect()));
            const QRect area = shot.Pixels(field, field->rect());
            EXPECT_LT(shot.MaxContrast(area, window, shot.Ring()), enabledBorder);
            EXPECT_NE(shot.MostCommon(area.adjusted(4, 4, -4, -4)), enabledInside);
        }
        m.SetBusy(false);
    }
}

}  // namespace
}  // namespace pwgui
