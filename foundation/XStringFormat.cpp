// XString::Format: printf-style formatting with wide conventions, checked
// at run time against the type of every argument.
#include <algorithm>
#include <cstdio>
#include <string>

#include "foundation/XString.h"

namespace {

using Kind = XFormatArg::Kind;

// Keeps padding from turning one conversion into gigabytes.
constexpr int kMaxWidth = 4096;

// One parsed conversion specification; its flags are copied straight into the narrow snprintf
// format that renders numbers.
struct Spec {
    std::string flags;  // any of "-+ #0"
    int width = 0;
    int precision = -1;  // -1: none given
    int intSize = 0;     // hh: 1, h: 2, else 0 (the argument's own size)
    bool leftAlign() const { return flags.find('-') != std::string::npos; }
};

// Copies bytes one to one into code units, which suits the ASCII that snprintf writes for numbers.
void Widen(std::u16string& out, const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        out.push_back(static_cast<unsigned char>(text[i]));
}

// snprintf returns the full length it needed, so output of 128 bytes or more is produced again
// into a heap buffer of n + 1 bytes; a negative result appends nothing.
template <class... A>
void AppendPrintf(std::u16string& out, const char* format, A... args) {
    char small[128];
    int n = std::snprintf(small, sizeof small, format, args...);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        Widen(out, small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), format, args...);
    Widen(out, big.data(), static_cast<size_t>(n));
}

void AppendPadded(std::u16string& out, std::u16string_view text, const Spec& spec) {
    // Width counts UTF-16 units: width 5 with text "ab" adds 3 spaces.
    size_t pad = static_cast<size_t>(spec.width) > text.size() ? spec.width - text.size() : 0;
    if (!spec.leftAlign()) out.append(pad, u' ');
    out.append(text);
    if (spec.leftAlign()) out.append(pad, u' ');
}

bool IsInteger(const XFormatArg& a) {
    return a.kind == Kind::Signed || a.kind == Kind::Unsigned || a.kind == Kind::Char;
}

// The argument's bits cut to `size` bytes, sign-extended when `asSigned`.
uint64_t IntegerBits(const XFormatArg& a, int size, bool asSigned) {
    // Example: u = 0xFF, size 1, asSigned gives mask 0xFF with the top bit set, so the result is
    // all ones, that is -1; sizes of 8 or more, or 0 or less, return the bits unchanged.
    uint64_t bits = a.u;
    if (size >= 8 || size <= 0) return bits;
    uint64_t mask = (uint64_t{1} << (8 * size)) - 1;
    bits &= mask;
    if (asSigned && (bits >> (8 * size - 1)) & 1) bits |= ~mask;
    return bits;
}

void AppendInteger(std::u16string& out, const XFormatArg& a, const Spec& spec, char conv) {
    // hh and h can only narrow: %hhd on a 4-byte 300 (0x12C) keeps 0x2C and prints 44.
    int size = spec.intSize ? std::min<int>(spec.intSize, a.size) : a.size;
    bool isSigned = conv == 'd' || conv == 'i';
    uint64_t bits = IntegerBits(a, size, isSigned);
    // The format is built as %<flags>*[.*]ll<conv>, so width and precision travel as int arguments
    // and the value always as a 64-bit integer, whatever its original size.
    std::string format = "%" + spec.flags + "*";
    if (spec.precision >= 0) format += ".*";
    format += "ll";
    format += conv;
    int precision = spec.precision;
    // Signedness follows the letter, not the argument: a 4-byte -1 under %u keeps 0xFFFFFFFF
    // unextended and prints 4294967295.
    if (isSigned) {
        long long value = static_cast<long long>(bits);
        if (precision >= 0)
            AppendPrintf(out, format.c_str(), spec.width, precision, value);
        else
            AppendPrintf(out, format.c_str(), spec.width, value);
    } else {
        unsigned long long value = bits;
        if (precision >= 0)
            AppendPrintf(out, format.c_str(), spec.width, precision, value);
        else
            AppendPrintf(out, format.c_str(), spec.width, value);
    }
}

// No length modifier is written, so an L skipped earlier never reaches snprintf and the value is
// always a double.
void AppendFloat(std::u16string& out, double value, const Spec& spec, char conv) {
    std::string format = "%" + spec.flags + "*";
    if (spec.precision >= 0) format += ".*";
    format += conv;
    if (spec.precision >= 0)
        AppendPrintf(out, format.c_str(), spec.width, spec.precision, value);
    else
        AppendPrintf(out, format.c_str(), spec.width, value);
}

void AppendText(std::u16string& out, const XFormatArg& a, const Spec& spec) {
    std::u16string_view text;
    XString decoded;
    // A null pointer prints "(null)" for either text kind, and precision can still shorten it.
    if (a.s.text == nullptr) {
        text = u"(null)";
    } else if (a.kind == Kind::WideText) {
        text = {static_cast<const char16_t*>(a.s.text), a.s.length};
    } else {
        // Narrow text is read as UTF-8; decoded owns the storage that text views until
        // AppendPadded has copied it.
        decoded = XString::FromUtf8({static_cast<const char*>(a.s.text), a.s.length});
        text = decoded.view();
    }
    if (spec.precision >= 0) text = text.substr(0, static_cast<size_t>(spec.precision));
    AppendPadded(out, text, spec);
}

// Always 16 uppercase hex digits with no prefix; only the width and the '-' flag affect the
// result.
void AppendPointer(std::u16string& out, const void* p, const Spec& spec) {
    char digits[24];
    int n = std::snprintf(digits, sizeof digits, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)));
    std::u16string text;
    Widen(text, digits, static_cast<size_t>(n));
    AppendPadded(out, text, spec);
}

// Reads a run of digits, saturating at kMaxWidth.
int ReadNumber(std::u16string_view format, size_t& i) {
    // Saturates rather than overflowing: "99999" reads as 4096.
    int value = 0;
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        value = std::min(kMaxWidth, value * 10 + (format[i] - u'0'));
        ++i;
    }
    return value;
}

// Only h and hh are recorded; every other modifier is skipped because each argument carries its
// own size.
void SkipLengthModifier(std::u16string_view format, size_t& i, Spec& spec) {
    auto at = [&](size_t k) { return i + k < format.size() ? format[i + k] : u'\0'; };
    if (at(0) == u'h') {
        spec.intSize = at(1) == u'h' ? 1 : 2;
        i += at(1) == u'h' ? 2 : 1;
    } else if (at(0) == u'l') {
        i += at(1) == u'l' ? 2 : 1;
    } else if (at(0) == u'I' && at(1) == u'6' && at(2) == u'4') {
        i += 3;
    } else if (at(0) == u'I' && at(1) == u'3' && at(2) == u'2') {
        i += 3;
    } else if (at(0) == u'L' || at(0) == u'q' || at(0) == u'j' || at(0) == u'z' || at(0) == u't' ||
               at(0) == u'I' || at(0) == u'w') {
        i += 1;
    }
}

// Hands out arguments in order, so a '*' width or precision takes the argument before its
// conversion's value.
class ArgReader {
  public:
    ArgReader(const XFormatArg* args, size_t count) : args_(args), count_(count) {}
    // A missing argument reads as Kind::None, which no conversion accepts.
    XFormatArg Next() { return next_ < count_ ? args_[next_++] : XFormatArg(); }

  private:
    const XFormatArg* args_;
    size_t count_;
    size_t next_ = 0;
};

// Width or precision from '*': an integer argument, else false.
bool StarValue(ArgReader& reader, int& value) {
    // The argument is consumed even when it is not an integer, so the positions of later
    // conversions do not shift.
    XFormatArg a = reader.Next();
    if (!IsInteger(a)) return false;
    long long v = static_cast<long long>(IntegerBits(a, a.size, a.kind == Kind::Signed));
    value = static_cast<int>(std::clamp<long long>(v, -kMaxWidth, kMaxWidth));
    return true;
}

// Appends one conversion; false when its argument does not fit it.
bool AppendConversion(std::u16string& out, char16_t conv, const XFormatArg& a, const Spec& spec) {
    switch (conv) {
        case u'd':
        case u'i':
        case u'u':
        case u'x':
        case u'X':
        case u'o':
            if (!IsInteger(a)) return false;
            AppendInteger(out, a, spec, static_cast<char>(conv));
            return true;
        case u'c':
        case u'C':
            if (!IsInteger(a)) return false;
            // Any integer kind is accepted, cut to its low 16 bits: 0x1F600 prints as U+F600.
            AppendPadded(out, std::u16string(1, static_cast<char16_t>(a.u & 0xFFFF)), spec);
            return true;
        case u's':
        case u'S':
            if (a.kind != Kind::WideText && a.kind != Kind::NarrowText) return false;
            AppendText(out, a, spec);
            return true;
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A':
            if (a.kind != Kind::Double) return false;
            AppendFloat(out, a.d, spec, static_cast<char>(conv));
            return true;
        case u'p':
            if (a.kind == Kind::Pointer)
                AppendPointer(out, a.p, spec);
            else if (a.kind == Kind::WideText || a.kind == Kind::NarrowText)
                AppendPointer(out, a.s.text, spec);
            else
                return false;
            return true;
        default:
            return false;
    }
}

// Exactly the letters AppendConversion handles; any other character ends the specification as
// plain text.
bool IsConversion(char16_t c) {
    return std::u16string_view(u"diuxXocCsSeEfFgGaAp").find(c) != std::u16string_view::npos;
}

}  // namespace

// A null or empty format uses this string's current text as the format.
XString& XString::FormatArgs(const char16_t* format, const XFormatArg* args, size_t argCount) {
    // Formatting may read this string's own text, so build into a new one.
    const XString ownText = (format == nullptr || *format == 0) ? *this : XString();
    std::u16string_view f =
        (format == nullptr || *format == 0) ? ownText.view() : std::u16string_view(format);
    ArgReader reader(args, argCount);
    std::u16string out;
    size_t i = 0;
    while (i < f.size()) {
        if (f[i] != u'%') {
            out.push_back(f[i++]);
            continue;
        }
        const size_t specStart = i++;
        // "%%" gives one percent sign and takes no argument.
        if (i < f.size() && f[i] == u'%') {
            out.push_back(u'%');
            ++i;
            continue;
        }
        Spec spec;
        bool argsFit = true;
        while (i < f.size() &&
               std::u16string_view(u"-+ #0").find(f[i]) != std::u16string_view::npos) {
            // A repeated flag is stored once: "%--5d" keeps flags "-".
            if (spec.flags.find(static_cast<char>(f[i])) == std::string::npos)
                spec.flags.push_back(static_cast<char>(f[i]));
            ++i;
        }
        if (i < f.size() && f[i] == u'*') {
            ++i;
            argsFit = StarValue(reader, spec.width);
            // A negative '*' width means left-aligned: -6 becomes width 6 with '-' added.
            if (spec.width < 0) {
                spec.width = -spec.width;
                if (!spec.leftAlign()) spec.flags.push_back('-');
            }
        } else {
            // No digits gives width 0, which adds no padding.
            spec.width = ReadNumber(f, i);
        }
        if (i < f.size() && f[i] == u'.') {
            ++i;
            if (i < f.size() && f[i] == u'*') {
                ++i;
                argsFit = StarValue(reader, spec.precision) && argsFit;
                // A negative '*' precision counts as no precision given.
                if (spec.precision < 0) spec.precision = -1;
            } else {
                // A '.' without digits gives precision 0.
                spec.precision = ReadNumber(f, i);
            }
        }
        SkipLengthModifier(f, i, spec);
        if (i >= f.size() || !IsConversion(f[i])) {
            // Not a conversion: keep the text as written.
            size_t end = std::min(i + 1, f.size());
            out.append(f.substr(specStart, end - specStart));
            i = end;
            continue;
        }
        const char16_t conv = f[i++];
        const XFormatArg arg = reader.Next();
        // A rejected '*' argument or a kind that does not fit the letter gives "%!" and the
        // letter: %d with a double prints "%!d".
        if (!argsFit || !AppendConversion(out, conv, arg, spec)) {
            out.append(u"%!");
            out.push_back(conv);
        }
    }
    return *this = XString(out);
}
