// The settings store on this platform's registry (platform/settings): keys of
// HKEY_CURRENT_USER in the user's registry file, keys of HKEY_LOCAL_MACHINE
// read-only from the machine's. Opened on the product key (the key name
// below "Software\Larkspan"), it writes "URL" and "Email" each time. When
// the key cannot be opened the store is still usable: every read returns its
// default and every write false. Owns its open key from construction to
// destruction; one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "app/Register.h"
#include "platform/settings/RegistryKey.h"

class VCLRegister : public Register {
  public:
    VCLRegister(const XString& keyName, bool underMakerKey,
                settings::RegistryRoot root = settings::RegistryRoot::CurrentUser);
    ~VCLRegister() override;
    VCLRegister(const VCLRegister&) = delete;
    VCLRegister& operator=(const VCLRegister&) = delete;

    bool IsOpen() const { return registry != nullptr; }
    // False once the store fell back in this process (a file that cannot be read or written,
    // a lock not got): changes made now are lost at exit.
    static bool ChangesKept();

    int32_t WriteInteger(const XString& name, int32_t value) override;
    bool WriteString(const XString& name, const XString& value) override;
    bool WriteBool(const XString& name, bool value) override;
    bool WriteBool(const XString& name, int value) override;
    XString ReadString(const XString& name) const override;
    XString ReadString(const XString& name, const XString& defaultValue) const override;
    bool ReadBool(const XString& name, bool defaultValue) const override;
    int32_t ReadInteger(const XString& name, int32_t defaultValue) const override;
    bool ValueExists(const XString& name) const override;
    bool KeyExists(const XString& name) const override;
    bool DeleteKey(const XString& name) override;

    // The same reads and writes with names and texts as the platform's
    // strings and as plain wide-character strings (null reads as empty).
    int32_t WriteInteger(const std::u16string& name, int32_t value) {
        return WriteInteger(Text(name), value);
    }
    int32_t WriteInteger(const char16_t* name, int32_t value) {
        return WriteInteger(Text(name), value);
    }
    bool WriteString(const std::u16string& name, const std::u16string& value) {
        return WriteString(Text(name), Text(value));
    }
    bool WriteString(const char16_t* name, const char16_t* value) {
        return WriteString(Text(name), Text(value));
    }
    bool WriteBool(const std::u16string& name, bool value) { return WriteBool(Text(name), value); }
    bool WriteBool(const char16_t* name, bool value) { return WriteBool(Text(name), value); }
    XString ReadString(const std::u16string& name) const { return ReadString(Text(name)); }
    XString ReadString(const char16_t* name) const { return ReadString(Text(name)); }
    XString ReadString(const std::u16string& name, const std::u16string& defaultValue) const {
        return ReadString(Text(name), Text(defaultValue));
    }
    XString ReadString(const char16_t* name, const char16_t* defaultValue) const {
        return ReadString(Text(name), Text(defaultValue));
    }
    bool ReadBool(const std::u16string& name, bool defaultValue) const {
        return ReadBool(Text(name), defaultValue);
    }
    bool ReadBool(const char16_t* name, bool defaultValue) const {
        return ReadBool(Text(name), defaultValue);
    }
    int32_t ReadInteger(const std::u16string& name, int32_t defaultValue) const {
        return ReadInteger(Text(name), defaultValue);
    }
    int32_t ReadInteger(const char16_t* name, int32_t defaultValue) const {
        return ReadInteger(Text(name), defaultValue);
    }

  private:
    static XString Text(const std::u16string& text);
    static XString Text(const char16_t* text) { return XString(text); }

    // The open key; null when opening failed.
    std::unique_ptr<settings::RegistryKey> registry;
};
