// XString: the program's one string type, UTF-16 code units with value
// semantics. The text is always followed by a NUL unit, so c_str() can be
// handed to anything that wants a NUL-terminated wide string. Lengths and
// positions are 32-bit and count UTF-16 units; npos (all ones) means "not
// found" or "up to the end". Not synchronised: one XString per thread, like
// any value type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

class XString;

// One argument of XString::Format, tagged with its type so every conversion
// can be checked against what was really passed.
struct XFormatArg {
    enum class Kind : uint8_t {
        None,
        Signed,
        Unsigned,
        Char,
        Double,
        WideText,
        NarrowText,
        Pointer
    };

    struct Text {
        const void* text;  // char16_t* for WideText, char* for NarrowText
        uint32_t length;
    };

    Kind kind = Kind::None;
    uint8_t size = 0;  // bytes of the integer type the value came from
    union {
        int64_t i;
        uint64_t u;
        double d;
        const void* p;
        Text s;
    };

    XFormatArg() : u(0) {}

    template <class T>
    static XFormatArg Of(const T& value);
};

class XString {
  public:
    static constexpr uint32_t npos = 0xFFFFFFFFu;

    XString() = default;
    XString(const char16_t* text);  // NOLINT: implicit, so u"..." works where an XString is wanted
    XString(const char16_t* text, uint32_t length);
    XString(char16_t ch, uint32_t count);
    explicit XString(std::u16string_view text);
    XString(const XString&) = default;
    XString(XString&&) noexcept = default;
    XString& operator=(const XString&) = default;
    XString& operator=(XString&&) noexcept = default;
    XString& operator=(const char16_t* text);

    const char16_t* c_str() const { return text_.c_str(); }
    char16_t* data() { return text_.data(); }
    const char16_t* data() const { return text_.data(); }
    uint32_t length() const { return static_cast<uint32_t>(text_.size()); }
    bool empty() const { return text_.empty(); }
    std::u16string_view view() const { return text_; }
    const char16_t* begin() const { return text_.data(); }
    const char16_t* end() const { return text_.data() + text_.size(); }

    // Unchecked like the standard string's operator[]; at() checks.
    char16_t operator[](uint32_t index) const { return text_[index]; }
    char16_t& operator[](uint32_t index) { return text_[index]; }
    char16_t at(uint32_t index) const;
    char16_t& at(uint32_t index);

    XString& Assign(const char16_t* text, uint32_t length);
    XString& Append(const XString& other);
    XString& Append(const char16_t* text, uint32_t length);
    XString& Append(char16_t ch);
    XString& operator+=(const XString& other) { return Append(other); }
    XString& operator+=(const char16_t* text);
    XString& operator+=(char16_t ch) { return Append(ch); }
    XString& Insert(uint32_t pos, const XString& other);
    XString& Erase(uint32_t pos, uint32_t count = npos);

    // Throws std::out_of_range when pos > length().
    XString Substr(uint32_t pos, uint32_t count = npos) const;
    uint32_t Find(char16_t ch, uint32_t from = 0) const;
    uint32_t Find(const XString& needle, uint32_t from = 0) const;
    uint32_t RFind(char16_t ch, uint32_t before = npos) const;
    bool StartsWith(std::u16string_view prefix) const;
    bool EndsWith(std::u16string_view suffix) const;

    // <0, 0, >0 by UTF-16 unit values. The ranged form throws
    // std::out_of_range when pos > length().
    int Compare(const XString& other) const;
    int Compare(uint32_t pos, uint32_t count, const XString& other) const;

    void Resize(uint32_t length, char16_t fill = 0);
    void Reserve(uint32_t capacity);
    void Clear() { text_.clear(); }

    // printf-style formatting with wide conventions: %s takes a wide string
    // (XString, const char16_t*, std::u16string(_view); narrow UTF-8 text is
    // accepted too), %c a character, %d/%i/%u/%x/%X/%o any integer (the
    // length modifiers hh, h, l, ll, L, I64, j, z, t are accepted), %e/%f/%g/%a
    // a floating value, %p a pointer, %% a percent sign, '*' width and
    // precision take integers. Every conversion is checked against its
    // argument: a missing or mismatched argument is written as "%!" and the
    // conversion letter (e.g. "%!d") and nothing is read for it; extra
    // arguments are ignored. Width and precision are limited to 4096.
    // A null or empty format formats the string's own current text.
    template <class... Args>
    XString& Format(const char16_t* format, const Args&... args) {
        const XFormatArg list[] = {XFormatArg::Of(args)..., XFormatArg()};
        return FormatArgs(format, list, sizeof...(Args));
    }
    template <class... Args>
    static XString Formatted(const char16_t* format, const Args&... args) {
        XString result;
        result.Format(format, args...);
        return result;
    }
    XString& FormatArgs(const char16_t* format, const XFormatArg* args, size_t argCount);

    // Replaces the content with `count` bytes of text in a Windows code page:
    // 1200/1201 UTF-16 LE/BE, 65001 and 0 UTF-8, others through the OS
    // converter (CP1252 and friends). Cut at the first NUL except for UTF-16.
    XString& FromBytes(const void* bytes, uint32_t count, uint32_t codePage);

    // Never fails: no digits give 0, overflow gives all ones. `length` 0
    // means NUL-terminated; it only serves the trailing 'h' (hex) test.
    static uint64_t ParseInteger(const char16_t* text, uint32_t length = 0);

    // Path helpers with the platform's separator; the overloads taking a
    // separator and the drive-root rule serve other platforms' paths.
    XString FileName() const;
    XString FileName(char16_t separator) const;
    XString& RemoveFileName();
    XString& RemoveFileName(char16_t separator, bool driveRoots);

    // Operating-system names are UTF-8 bytes but may be any byte string:
    // bytes that are not valid UTF-8 become U+DC80..U+DCFF and go back to the
    // same bytes, so every name round-trips.
    static XString FromOsName(std::string_view bytes);
    std::string ToOsName() const;
    static XString FromUtf8(std::string_view bytes) { return FromOsName(bytes); }
    std::string ToUtf8() const { return ToOsName(); }

    // Walks the tokens of the range [start, start + count) separated by
    // `sep` (see ForEachToken in XStringTokens.cpp). Returns the 1-based
    // number of the token whose callback set `stop`, else npos.
    using TokenCallback =
        std::function<void(uint32_t index, const char16_t* token, uint32_t length, bool& stop)>;
    uint32_t ForEachToken(char16_t sep, const TokenCallback& callback, bool keepDoubled = false,
                          uint32_t start = 0, uint32_t count = npos) const;

    friend bool operator==(const XString& a, const XString& b) { return a.text_ == b.text_; }
    friend bool operator==(const XString& a, const char16_t* b) {
        return b ? a.view() == b : a.empty();
    }
    friend bool operator!=(const XString& a, const XString& b) { return !(a == b); }
    friend bool operator!=(const XString& a, const char16_t* b) { return !(a == b); }
    friend bool operator<(const XString& a, const XString& b) { return a.text_ < b.text_; }

  private:
    std::u16string text_;
};

XString operator+(const XString& a, const XString& b);
XString operator+(const XString& a, const char16_t* b);
XString operator+(const char16_t* a, const XString& b);
XString operator+(const XString& a, char16_t b);
XString operator+(char16_t a, const XString& b);

template <>
struct std::hash<XString> {
    size_t operator()(const XString& s) const noexcept {
        return std::hash<std::u16string_view>()(s.view());
    }
};

template <class T>
XFormatArg XFormatArg::Of(const T& value) {
    using D = std::decay_t<T>;
    XFormatArg a;
    if constexpr (std::is_same_v<D, XString>) {
        a.kind = Kind::WideText;
        a.s = {value.c_str(), value.length()};
    } else if constexpr (std::is_same_v<D, std::u16string> ||
                         std::is_same_v<D, std::u16string_view>) {
        a.kind = Kind::WideText;
        a.s = {value.data(), static_cast<uint32_t>(value.size())};
    } else if constexpr (std::is_same_v<D, const char16_t*> || std::is_same_v<D, char16_t*>) {
        a.kind = Kind::WideText;
        const char16_t* p = value;
        a.s = {p, p ? static_cast<uint32_t>(std::char_traits<char16_t>::length(p)) : 0};
    } else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) {
        a.kind = Kind::NarrowText;
        a.s = {value.data(), static_cast<uint32_t>(value.size())};
    } else if constexpr (std::is_same_v<D, const char*> || std::is_same_v<D, char*>) {
        a.kind = Kind::NarrowText;
        const char* p = value;
        a.s = {p, p ? static_cast<uint32_t>(std::char_traits<char>::length(p)) : 0};
    } else if constexpr (std::is_same_v<D, char16_t>) {
        a.kind = Kind::Char;
        a.size = 2;
        a.u = value;
    } else if constexpr (std::is_same_v<D, bool>) {
        a.kind = Kind::Unsigned;
        a.size = 1;
        a.u = value ? 1 : 0;
    } else if constexpr (std::is_enum_v<D>) {
        return Of(static_cast<std::underlying_type_t<D>>(value));
    } else if constexpr (std::is_integral_v<D> && std::is_signed_v<D>) {
        a.kind = Kind::Signed;
        a.size = sizeof(D);
        a.i = value;
    } else if constexpr (std::is_integral_v<D>) {
        a.kind = Kind::Unsigned;
        a.size = sizeof(D);
        a.u = value;
    } else if constexpr (std::is_floating_point_v<D>) {
        a.kind = Kind::Double;
        a.d = static_cast<double>(value);
    } else if constexpr (std::is_pointer_v<D> || std::is_null_pointer_v<D>) {
        a.kind = Kind::Pointer;
        a.p = static_cast<const void*>(value);
    } else {
        static_assert(sizeof(D) == 0, "XString::Format: unsupported argument type");
    }
    return a;
}
