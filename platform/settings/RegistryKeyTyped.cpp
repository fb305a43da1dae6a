// The typed reads and writes of a key, the same on every registry.
#include "platform/settings/RegistryKey.h"

namespace settings {

// Reads the named value as text; a missing value and any value of another type both give nothing,
// so a number stored under the name reads as absent.
std::optional<std::u16string> RegistryKey::ReadString(std::u16string_view name) const {
    std::optional<RegValue> value = ReadValue(name);
    if (!value || (value->type != kRegSz && value->type != kRegExpandSz)) return std::nullopt;
    return DecodeRegString(value->data);
}

std::optional<uint32_t> RegistryKey::ReadDword(std::u16string_view name) const {
    std::optional<RegValue> value = ReadValue(name);
    // The type check is left to DecodeRegDword, which is given the whole value, type and data,
    // unlike the string read that checks the type itself.
    return value ? DecodeRegDword(*value) : std::nullopt;
}

bool RegistryKey::WriteString(std::u16string_view name, std::u16string_view text) {
    // Always stored as kRegSz, so a value read as an expandable string and written back comes back
    // as a plain string.
    return WriteValue(RegValue{std::u16string(name), kRegSz, EncodeRegString(text)});
}

bool RegistryKey::WriteDword(std::u16string_view name, uint32_t value) {
    return WriteValue(RegValue{std::u16string(name), kRegDword, EncodeRegDword(value)});
}

}  // namespace settings
