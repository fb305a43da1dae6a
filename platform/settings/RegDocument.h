// The in-memory image of one registry file: keys with their typed values, in
// the order the file lists them. Key paths start with the root's name
// ("HKEY_CURRENT_USER\Software\Larkspan") and use '\' between components.
// Key and value names compare case-insensitively (ASCII letters), as the
// registry compares them, and keep the case they were first written with.
// A key exists when it is listed or when a key below it is. A plain value
// type: not synchronised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace settings {

// Value types as the registry numbers them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;
inline constexpr uint32_t kRegQword = 11;

struct RegValue {
    std::u16string name;  // empty: the key's default value
    uint32_t type = kRegNone;
    std::vector<uint8_t> data;  // as the registry holds it: strings UTF-16LE with a NUL unit

    bool operator==(const RegValue&) const = default;
};

struct RegKey {
    std::u16string path;
    std::vector<RegValue> values;

    const RegValue* FindValue(std::u16string_view name) const;
    // Replaces the data and type of a value of that name, or appends it.
    void SetValue(RegValue value);
    bool RemoveValue(std::u16string_view name);

    bool operator==(const RegKey&) const = default;
};

class RegDocument {
  public:
    const std::vector<RegKey>& Keys() const { return keys_; }
    const RegKey* FindKey(std::u16string_view path) const;
    RegKey* FindKey(std::u16string_view path);
    // The key, listed at the end when it is new.
    RegKey& EnsureKey(std::u16string_view path);
    // Lists a key the caller knows is not listed yet.
    void AddNewKey(RegKey key) { keys_.push_back(std::move(key)); }
    bool KeyExists(std::u16string_view path) const;
    // Removes the key and every key below it; false when none of them existed.
    bool RemoveKeyTree(std::u16string_view path);

    bool operator==(const RegDocument&) const = default;

  private:
    std::vector<RegKey> keys_;
};

bool SameRegName(std::u16string_view a, std::u16string_view b);
// The name with its ASCII letters in upper case: equal for names SameRegName finds alike.
std::u16string FoldRegName(std::u16string_view name);

// `sub` relative to `base`; a leading '\' makes it relative to the root (the
// first component of `base`). Empty when `sub` names no key below the root:
// empty, or with an empty component ("a\\b", "a\").
std::u16string JoinKeyPath(std::u16string_view base, std::u16string_view sub);

// Registry string data: UTF-16LE units followed by a NUL unit.
std::vector<uint8_t> EncodeRegString(std::u16string_view text);
// The units up to the first NUL; an odd last byte is ignored.
std::u16string DecodeRegString(const std::vector<uint8_t>& data);
std::vector<uint8_t> EncodeRegDword(uint32_t value);
// The value of a REG_DWORD of four bytes, else nothing.
std::optional<uint32_t> DecodeRegDword(const RegValue& value);

}  // namespace settings
