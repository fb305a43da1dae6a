// The looks on the toolkit: its Fusion style with a dark and a light palette,
// and the desktop's own style as it was when the application started.
#include "platform/vcl/StyleManager.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "platform/vcl/ModernStyle.h"
#include "platform/vcl/NativeUi.h"

namespace vcl {

namespace {

// The look captured by RememberNativeLook; nativeKnown makes only the first capture count, so a
// look the program switched to is never recorded as the desktop's.
QString nativeStyleKey;
QPalette nativePalette;
bool nativeKnown = false;

// Each colour is set for every group by the two-argument setColor; the loop and the call after it
// then override the disabled group for the three text roles and Highlight, so disabled controls
// grey out in both palettes. That order is needed, since the two-argument calls would overwrite
// the disabled colours.
QPalette ModernPalette(bool dark) {
    // Colours of the desktop generation the two styles are named after.
    const QColor window = dark ? QColor(0x20, 0x20, 0x20) : QColor(0xf3, 0xf3, 0xf3);
    const QColor base = dark ? QColor(0x2b, 0x2b, 0x2b) : QColor(0xff, 0xff, 0xff);
    const QColor alternate = dark ? QColor(0x32, 0x32, 0x32) : QColor(0xf9, 0xf9, 0xf9);
    const QColor button = dark ? QColor(0x2d, 0x2d, 0x2d) : QColor(0xfb, 0xfb, 0xfb);
    const QColor text = dark ? QColor(0xff, 0xff, 0xff) : QColor(0x1b, 0x1b, 0x1b);
    const QColor disabledText = dark ? QColor(0x78, 0x78, 0x78) : QColor(0xa0, 0xa0, 0xa0);
    const QColor accent = dark ? QColor(0x4c, 0xc2, 0xff) : QColor(0x00, 0x67, 0xc0);
    const QColor accentText = dark ? QColor(0x00, 0x00, 0x00) : QColor(0xff, 0xff, 0xff);

    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, alternate);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x60, 0x60));
    p.setColor(QPalette::Light, dark ? QColor(0x45, 0x45, 0x45) : QColor(0xff, 0xff, 0xff));
    p.setColor(QPalette::Midlight, dark ? QColor(0x38, 0x38, 0x38) : QColor(0xe5, 0xe5, 0xe5));
    p.setColor(QPalette::Mid, dark ? QColor(0x1a, 0x1a, 0x1a) : QColor(0xc8, 0xc8, 0xc8));
    p.setColor(QPalette::Dark, dark ? QColor(0x10, 0x10, 0x10) : QColor(0xa0, 0xa0, 0xa0));
    p.setColor(QPalette::Shadow, QColor(0x00, 0x00, 0x00));
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, accentText);
    p.setColor(QPalette::Link, accent);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight,
               dark ? QColor(0x50, 0x50, 0x50) : QColor(0xc0, 0xc0, 0xc0));
    return p;
}

}  // namespace

void TStyleManager::RememberNativeLook() {
    // Without an application it returns before setting nativeKnown, so a later call can still
    // capture the look.
    if (nativeKnown || !QApplication::instance()) return;
    // The style's name is kept as the key later handed to QStyleFactory::create.
    nativeStyleKey = QApplication::style()->name();
    nativePalette = QApplication::palette();
    nativeKnown = true;
}

bool native::CanSwitchStyle() {
    return QApplication::instance() != nullptr;
}

bool native::SwitchStyle(const XString& name) {
    QStyle* style = nullptr;
    QPalette palette;
    // Both modern names get a new ModernStyle and differ only in the palette; any name that is not
    // one of the three leaves style null and returns false before the application is touched.
    if (name == TStyleManager::kModernDark || name == TStyleManager::kModernLight) {
        style = new ModernStyle;
        palette = ModernPalette(name == TStyleManager::kModernDark);
    } else if (name == TStyleManager::kNative) {
        // QStyleFactory::create returns null for a key it does not know, which makes the native
        // switch fail.
        style = QStyleFactory::create(nativeStyleKey);
        palette = nativePalette;
    }
    if (!style) return false;
    QApplication::setStyle(style);  // the application takes ownership
    // Setting a style resets the application palette, so the palette has to be set after it.
    QApplication::setPalette(palette);
    return true;
}

}  // namespace vcl
