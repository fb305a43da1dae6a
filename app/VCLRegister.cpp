/*
 * Puts the settings store on a platform registry key. The constructor opens the key once and keeps
 * it until destruction. Every read and write first checks that the key is open, then runs the
 * registry call inside Guarded, so an exception becomes the read's default or a false write
 * result. The wide-string overloads in the header convert their arguments with Text and forward
 * here.
 */
#include "app/VCLRegister.h"

#include "BuildInfo.h"
#include "platform/settings/StoreHealth.h"

namespace {

// Put in front of the key name when the constructor is asked for a key under the maker's key.
constexpr char16_t kMakerKey[] = u"Software\\Larkspan\\";

// Runs `operation`; any exception becomes `fallback`, so none reaches the caller.
template <class Result, class Operation>
Result Guarded(Result fallback, Operation operation) {
    try {
        // Result is deduced from the fallback, so the operation's return value must convert to
        // that type.
        return operation();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// A failed opening, whether Open returns null or throws, leaves registry null. After that, every
// method below answers with its default or its failure value.
VCLRegister::VCLRegister(const XString& keyName, bool underMakerKey, settings::RegistryRoot root) {
    XString path = underMakerKey ? kMakerKey + keyName : keyName;
    registry = Guarded(std::unique_ptr<settings::RegistryKey>(),
                       [&] { return settings::RegistryKey::Open(root, path.view(), true); });
    // These writes rely on registry having just been set, so they must stay after the opening.
    if (registry && underMakerKey) {
        // The addresses are refreshed at every opening; failures do not matter.
        WriteString(u"URL", XString::FromUtf8(PW_SUPPORT_URL));
        WriteString(u"Email", XString::FromUtf8(PW_SUPPORT_EMAIL));
    }
}

VCLRegister::~VCLRegister() = default;

bool VCLRegister::ChangesKept() {
    return settings::ChangesAreKept();
}

// Builds the string from the raw UTF-16 bytes, two per char16_t, so a 5-character text is passed
// as 10 bytes.
XString VCLRegister::Text(const std::u16string& text) {
    XString result;
    return result.FromBytes(text.data(), static_cast<uint32_t>(text.size() * 2), 1200);
}

// Succeeds with a non-zero result: the value itself, or 1 when the value is 0. It returns 0 on
// failure. A negative value is stored as its unsigned bit pattern, for example -1 as 0xFFFFFFFF,
// and ReadInteger casts it back to -1.
int32_t VCLRegister::WriteInteger(const XString& name, int32_t value) {
    if (!registry) return 0;
    bool written = Guarded(
        false, [&] { return registry->WriteDword(name.view(), static_cast<uint32_t>(value)); });
    if (!written) return 0;
    return value != 0 ? value : 1;
}

bool VCLRegister::WriteString(const XString& name, const XString& value) {
    // Short-circuit evaluation: with no key open, the registry is never touched and the result is
    // false.
    return registry &&
           Guarded(false, [&] { return registry->WriteString(name.view(), value.view()); });
}

bool VCLRegister::WriteBool(const XString& name, bool value) {
    return registry &&
           Guarded(false, [&] { return registry->WriteDword(name.view(), value ? 1 : 0); });
}

bool VCLRegister::WriteBool(const XString& name, int value) {
    return WriteBool(name, value != 0);
}

XString VCLRegister::ReadString(const XString& name) const {
    return ReadString(name, XString());
}

XString VCLRegister::ReadString(const XString& name, const XString& defaultValue) const {
    if (!registry) return defaultValue;
    return Guarded(defaultValue, [&] {
        std::optional<std::u16string> text = registry->ReadString(name.view());
        // The default is returned both when the value is absent and, through Guarded, when the
        // read throws.
        return text ? Text(*text) : defaultValue;
    });
}

bool VCLRegister::ReadBool(const XString& name, bool defaultValue) const {
    if (!registry) return defaultValue;
    return Guarded(defaultValue, [&] {
        std::optional<uint32_t> number = registry->ReadDword(name.view());
        // Any non-zero number is true, so a stored 2 reads as true.
        return number ? *number != 0 : defaultValue;
    });
}

int32_t VCLRegister::ReadInteger(const XString& name, int32_t defaultValue) const {
    if (!registry) return defaultValue;
    return Guarded(defaultValue, [&] {
        std::optional<uint32_t> number = registry->ReadDword(name.view());
        return number ? static_cast<int32_t>(*number) : defaultValue;
    });
}

bool VCLRegister::ValueExists(const XString& name) const {
    return registry && Guarded(false, [&] { return registry->ValueExists(name.view()); });
}

bool VCLRegister::KeyExists(const XString& name) const {
    return registry && Guarded(false, [&] { return registry->KeyExists(name.view()); });
}

bool VCLRegister::DeleteKey(const XString& name) {
    return registry && Guarded(false, [&] { return registry->DeleteKey(name.view()); });
}
