// The look of the two modern styles: the toolkit's Fusion style with control
// borders, focus rings and the progress bar drawn to stand out from the
// window (3:1 at least), disabled fields filled like the window, and the
// accent colour on checked boxes and focus rings. The colours follow the
// palette in use, dark or light. Internal to the layer.
#pragma once

#include <QProxyStyle>

namespace vcl {

class ModernStyle : public QProxyStyle {
  public:
    ModernStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace vcl
