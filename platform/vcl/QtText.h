// Conversions between XString and Qt's strings. Both are UTF-16, so a text
// passes unchanged, lone surrogates included. Internal to the platform layers.
#pragma once

#include <QString>

#include "foundation/XString.h"

namespace vcl {

inline QString ToQt(const XString& text) {
    return QString::fromUtf16(text.c_str(), static_cast<qsizetype>(text.length()));
}

inline XString FromQt(const QString& text) {
    return XString(reinterpret_cast<const char16_t*>(text.utf16()),
                   static_cast<uint32_t>(text.size()));
}

// A caption as shown: "&" marks the next letter as the key that goes with
// Alt, "&&" stands for one "&".
inline QString VisibleCaption(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

}  // namespace vcl
