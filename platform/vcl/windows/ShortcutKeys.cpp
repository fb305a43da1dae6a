/*
 * Turns menu-style shortcut text into a ShortcutKey. The text is split at each '+', and each piece
 * is lowered and stripped of blanks by Lower. Modifier words set flags, and any other piece must
 * name a key through KeyOf. An unknown word, a second key or a missing key gives the empty
 * ShortcutKey.
 */
#include "platform/vcl/windows/ShortcutKeys.h"

#include <string>
#include <string_view>

#include <windows.h>

namespace vcl::win {

namespace {

struct NamedKey {
    std::u16string_view name;  // lower case
    uint16_t key;
};

constexpr NamedKey kNamedKeys[] = {
    {u"del", VK_DELETE},  {u"delete", VK_DELETE}, {u"ins", VK_INSERT},     {u"insert", VK_INSERT},
    {u"esc", VK_ESCAPE},  {u"escape", VK_ESCAPE}, {u"enter", VK_RETURN},   {u"return", VK_RETURN},
    {u"space", VK_SPACE}, {u"tab", VK_TAB},       {u"backspace", VK_BACK}, {u"bksp", VK_BACK},
    {u"home", VK_HOME},   {u"end", VK_END},       {u"pgup", VK_PRIOR},     {u"pageup", VK_PRIOR},
    {u"pgdn", VK_NEXT},   {u"pagedown", VK_NEXT}, {u"up", VK_UP},          {u"down", VK_DOWN},
    {u"left", VK_LEFT},   {u"right", VK_RIGHT},
};

// Lowers ASCII letters only and also drops spaces and tabs, so "Ctrl + O" reads as "ctrl" and "o".
std::u16string Lower(std::u16string_view text) {
    std::u16string lower;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t') continue;
        lower += c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    }
    return lower;
}

// The virtual key a token names; 0 when none.
uint16_t KeyOf(const std::u16string& token) {
    if (token.size() == 1) {
        const char16_t c = token[0];
        // Win32 virtual key codes for letters and digits equal the upper-case ASCII characters, so
        // "o" gives 'O'.
        if (c >= u'a' && c <= u'z') return static_cast<uint16_t>('A' + (c - u'a'));
        if (c >= u'0' && c <= u'9') return static_cast<uint16_t>('0' + (c - u'0'));
    }
    // Only "f" followed by one or two digits counts as a function key; "f0", "f25" or "f1x" give
    // 0.
    if (token.size() >= 2 && token.size() <= 3 && token[0] == u'f') {
        int number = 0;
        for (size_t i = 1; i < token.size(); ++i) {
            if (token[i] < u'0' || token[i] > u'9') return 0;
            number = number * 10 + (token[i] - u'0');
        }
        // VK_F1 to VK_F24 are consecutive, so "f12" gives VK_F1 + 11.
        return number >= 1 && number <= 24 ? static_cast<uint16_t>(VK_F1 + number - 1) : 0;
    }
    for (const NamedKey& named : kNamedKeys)
        if (named.name == token) return named.key;
    return 0;
}

}  // namespace

ShortcutKey ParseShortcut(const XString& text) {
    ShortcutKey result;
    std::u16string_view rest = text.view();
    for (;;) {
        const size_t plus = rest.find(u'+');
        const std::u16string token = Lower(rest.substr(0, plus));
        if (token == u"ctrl" || token == u"control") {
            result.ctrl = true;
        } else if (token == u"shift") {
            result.shift = true;
        } else if (token == u"alt") {
            result.alt = true;
        } else {
            const uint16_t key = KeyOf(token);
            // A piece that names no key, including the empty piece of "Ctrl++" or of empty text,
            // or a second key as in "A+B", makes the whole text invalid; repeated modifiers are
            // accepted.
            if (key == 0 || result.key != 0) return {};
            result.key = key;
        }
        if (plus == std::u16string_view::npos) break;
        rest.remove_prefix(plus + 1);
    }
    // Text of modifiers alone, such as "Ctrl+Shift", names no key and so is invalid too.
    return result.key != 0 ? result : ShortcutKey{};
}

}  // namespace vcl::win
