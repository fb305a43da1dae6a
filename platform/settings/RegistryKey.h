// The registry of this platform: keys of HKEY_CURRENT_USER live in the
// user's registry file, keys of HKEY_LOCAL_MACHINE in the machine's file,
// which is only ever read. A RegistryKey is one open key. Every read looks
// at the file as it is now; every write is a change of its own (see
// RegistryFile), so several open keys, in this process or in others, see
// each other's values. Not synchronised: one thread at a time per object.
// The Windows build opens the same keys in the system's registry
// (windows/RegistryKey.cpp), HKEY_LOCAL_MACHINE with read access only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/settings/RegDocument.h"
#ifndef _WIN32
#include "platform/settings/RegistryFile.h"
#endif

namespace settings {

enum class RegistryRoot { CurrentUser, LocalMachine };

class RegistryKey {
  public:
    // `path` below the root, e.g. "Software\Larkspan\Packwright". The user's
    // keys open with full access, created (with the folder and the file)
    // when `create` is set; the machine's keys open read-only and only when
    // they exist. A user's file that cannot be changed opens its existing
    // keys for reading. Null when the key cannot be opened or created.
    static std::unique_ptr<RegistryKey> Open(RegistryRoot root, std::u16string_view path,
                                             bool create);

    // The full path, starting with the root's name.
    const std::u16string& Path() const { return path_; }

    std::optional<RegValue> ReadValue(std::u16string_view name) const;
    bool ValueExists(std::u16string_view name) const { return ReadValue(name).has_value(); }
    // REG_SZ or REG_EXPAND_SZ (not expanded); nothing for other types.
    std::optional<std::u16string> ReadString(std::u16string_view name) const;
    // REG_DWORD only.
    std::optional<uint32_t> ReadDword(std::u16string_view name) const;

    // False when the name cannot be stored, the key is read-only or the file
    // could not be changed. A key deleted meanwhile is created again.
    bool WriteValue(RegValue value);
    bool WriteString(std::u16string_view name, std::u16string_view text);
    bool WriteDword(std::u16string_view name, uint32_t value);

    // `sub` relative to this key, or to the root when it starts with '\'.
    bool KeyExists(std::u16string_view sub) const;
    // Deletes the subkey with everything below it; false when it did not exist.
    bool DeleteKey(std::u16string_view sub);

#ifdef _WIN32
    ~RegistryKey();
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

  private:
    RegistryKey(void* key, RegistryRoot root, std::u16string path);

    void* key_;  // the open HKEY
    RegistryRoot root_;
#else
  private:
    RegistryKey(RegistryFile file, std::u16string path);

    RegistryFile file_;
#endif
    std::u16string path_;
};

}  // namespace settings
