/*
 * Decodes bytes in a Windows code page to UTF-16. It maps the code page number to an iconv
 * encoding name and converts to UTF-16LE through a 4096-byte buffer. Converter owns the iconv
 * descriptor for a single call, so calls share no state.
 */
#include "platform/os/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <string>
#include <vector>

namespace os {
namespace {

// Windows code page numbers whose iconv name is not simply "CPnnnn".
std::string IconvName(uint32_t codePage) {
    // Code pages 28591 to 28599 map by offset: 28591 gives ISO-8859-1 and 28599 gives ISO-8859-9.
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + std::to_string(codePage - 28590);
    switch (codePage) {
        case 20127:
            return "ASCII";
        case 20866:
            return "KOI8-R";
        case 21866:
            return "KOI8-U";
        case 28603:
            return "ISO-8859-13";
        case 28605:
            return "ISO-8859-15";
        case 10000:
            return "MACINTOSH";
        case 12000:
            return "UTF-32LE";
        case 12001:
            return "UTF-32BE";
        case 20932:
            return "EUC-JP";
        case 51949:
            return "EUC-KR";
        case 54936:
            return "GB18030";
        case 65000:
            return "UTF-7";
        case 65001:
            return "UTF-8";
        default:
            return "CP" + std::to_string(codePage);
    }
}

class Converter {
  public:
    // On failure iconv_open returns (iconv_t)-1, which ok() tests, and the destructor closes only
    // a real descriptor.
    explicit Converter(const std::string& from) : cd_(iconv_open("UTF-16LE", from.c_str())) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

  private:
    iconv_t cd_;
};

// Each unit is built from a low byte and a high byte. An odd trailing byte would be dropped.
void AppendLittleEndian(const char* bytes, size_t count, std::u16string& out) {
    for (size_t i = 0; i + 1 < count; i += 2) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                            static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
}

}  // namespace

bool DecodeCodePage(const void* bytes, size_t count, uint32_t codePage, std::u16string& out) {
    out.clear();
    Converter converter(IconvName(codePage));
    if (!converter.ok()) return false;
    char* in = const_cast<char*>(static_cast<const char*>(bytes));
    size_t inLeft = count;
    std::vector<char> buffer(4096);
    while (inLeft > 0) {
        char* dst = buffer.data();
        size_t dstLeft = buffer.size();
        // Even when iconv stops with an error it has already moved `in` and `dst` past what it
        // converted, so that output is appended before the error is handled.
        size_t result = iconv(converter.get(), &in, &inLeft, &dst, &dstLeft);
        int error = result == static_cast<size_t>(-1) ? errno : 0;
        AppendLittleEndian(buffer.data(), buffer.size() - dstLeft, out);
        // Example with code page 65001: the bytes 41 FF 42 give "A", then U+FFFD, then "B". E2BIG
        // only means the buffer filled up, and the loop goes round again with an empty buffer.
        if (error == EILSEQ || error == EINVAL) {
            // Undecodable or cut-off sequence: mark it and go on after its first byte.
            out.push_back(u'\uFFFD');
            ++in;
            --inLeft;
        } else if (error != 0 && error != E2BIG) {
            // Any other error ends decoding with what was converted so far, and the function still
            // returns true.
            break;
        }
    }
    // Flush any shift state the converter still holds.
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    // A null input asks iconv to write whatever returns a stateful encoding to its initial state.
    iconv(converter.get(), nullptr, nullptr, &dst, &dstLeft);
    AppendLittleEndian(buffer.data(), buffer.size() - dstLeft, out);
    return true;
}

}  // namespace os
