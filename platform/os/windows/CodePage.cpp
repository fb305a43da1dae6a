#include "platform/os/CodePage.h"

#include <windows.h>

#include <climits>

namespace os {

bool DecodeCodePage(const void* bytes, size_t count, uint32_t codePage, std::u16string& out) {
    out.clear();
    CPINFO info{};
    if (!IsValidCodePage(codePage) || !GetCPInfo(codePage, &info)) return false;
    if (count == 0) return true;
    // Undecodable bytes become U+FFFD (no MB_ERR_INVALID_CHARS); pieces keep
    // each call within an int.
    const char* p = static_cast<const char*>(bytes);
    size_t left = count;
    while (left > 0) {
        int piece = static_cast<int>(left > INT_MAX / 4 ? INT_MAX / 4 : left);
        // A multi-byte character must not be cut between two pieces.
        if (static_cast<size_t>(piece) < left && info.MaxCharSize > 1) {
            while (piece > 1 && IsDBCSLeadByteEx(codePage, static_cast<BYTE>(p[piece - 1])))
                --piece;
        }
        const int needed = MultiByteToWideChar(codePage, 0, p, piece, nullptr, 0);
        if (needed <= 0) return false;
        const size_t at = out.size();
        out.resize(at + static_cast<size_t>(needed));
        MultiByteToWideChar(codePage, 0, p, piece, reinterpret_cast<wchar_t*>(out.data() + at),
                            needed);
        p += piece;
        left -= static_cast<size_t>(piece);
    }
    return true;
}

}  // namespace os
