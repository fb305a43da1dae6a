// The settings keys in the system's registry.
#include "platform/settings/RegistryKey.h"

#include <windows.h>

namespace settings {
namespace {

constexpr std::u16string_view kUserRoot = u"HKEY_CURRENT_USER";
constexpr std::u16string_view kMachineRoot = u"HKEY_LOCAL_MACHINE";

HKEY Hive(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The machine's keys are only ever read.
REGSAM Access(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? KEY_ALL_ACCESS : KEY_READ;
}

// char16_t and wchar_t are both 16 bits on Windows, so the text can be passed to the wide API as
// it is.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The part of a full path below its root ("Software\Larkspan\Packwright").
std::u16string BelowRoot(std::u16string_view fullPath) {
    // Example "HKEY_CURRENT_USER\Software\Larkspan" gives "Software\Larkspan"; a path with no
    // backslash gives an empty string.
    const size_t slash = fullPath.find(u'\\');
    return slash == std::u16string_view::npos ? std::u16string()
                                              : std::u16string(fullPath.substr(slash + 1));
}

HKEY OpenKey(RegistryRoot root, const std::u16string& below, bool create) {
    HKEY key = nullptr;
    LSTATUS status;
    // Only the user's root is created; a machine key is always just opened for reading, so a
    // missing machine key gives null even when create is asked.
    if (create && root == RegistryRoot::CurrentUser) {
        status = RegCreateKeyExW(Hive(root), Wide(below), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 Access(root), nullptr, &key, nullptr);
    } else {
        status = RegOpenKeyExW(Hive(root), Wide(below), 0, Access(root), &key);
    }
    // The failing status is dropped; callers see only null.
    return status == ERROR_SUCCESS ? key : nullptr;
}

}  // namespace

RegistryKey::RegistryKey(void* key, RegistryRoot root, std::u16string path)
    : key_(key), root_(root), path_(std::move(path)) {}

RegistryKey::~RegistryKey() {
    RegCloseKey(static_cast<HKEY>(key_));
}

std::unique_ptr<RegistryKey> RegistryKey::Open(RegistryRoot root, std::u16string_view path,
                                               bool create) {
    std::u16string fullPath =
        JoinKeyPath(root == RegistryRoot::CurrentUser ? kUserRoot : kMachineRoot, path);
    // An empty join is treated as a failure to open.
    if (fullPath.empty()) return nullptr;
    HKEY key = OpenKey(root, BelowRoot(fullPath), create);
    if (key == nullptr) return nullptr;
    // The object owns the handle from here and closes it in its destructor.
    return std::unique_ptr<RegistryKey>(new RegistryKey(key, root, std::move(fullPath)));
}

std::optional<RegValue> RegistryKey::ReadValue(std::u16string_view name) const {
    const std::u16string valueName(name);
    // The data starts empty, so the first query passes no buffer and asks only for the size.
    RegValue value{valueName, kRegNone, {}};
    for (;;) {
        DWORD type = 0;
        // Example: the first pass reports size 12, the buffer grows to 12 bytes, and the second
        // pass reads the value; a zero-length value ends at once with empty data.
        DWORD size = static_cast<DWORD>(value.data.size());
        const LSTATUS status =
            RegQueryValueExW(static_cast<HKEY>(key_), Wide(valueName), nullptr, &type,
                             value.data.empty() ? nullptr : value.data.data(), &size);
        // Asked for the size only, or the value grew meanwhile: once more with room.
        if ((status == ERROR_SUCCESS && value.data.empty() && size > 0) ||
            status == ERROR_MORE_DATA) {
            value.data.resize(size);
            continue;
        }
        if (status != ERROR_SUCCESS) return std::nullopt;
        value.type = type;
        // Shrinks to the size actually returned, which can be less than the buffer if the value
        // shrank between the passes.
        value.data.resize(size);
        return value;
    }
}

bool RegistryKey::WriteValue(RegValue value) {
    // Machine keys refuse every write before the registry is touched.
    if (root_ != RegistryRoot::CurrentUser) return false;
    auto set = [&] {
        return RegSetValueExW(static_cast<HKEY>(key_), Wide(value.name), 0, value.type,
                              value.data.data(), static_cast<DWORD>(value.data.size()));
    };
    LSTATUS status = set();
    if (status == ERROR_KEY_DELETED) {
        // Deleted by someone else while open: the key comes back, as it would here on open.
        HKEY again = OpenKey(root_, BelowRoot(path_), true);
        if (again == nullptr) return false;
        RegCloseKey(static_cast<HKEY>(key_));
        key_ = again;
        status = set();
    }
    return status == ERROR_SUCCESS;
}

// Opens its own handle from the hive with the full path, not relative to key_, and closes it at
// once.
bool RegistryKey::KeyExists(std::u16string_view sub) const {
    const std::u16string path = JoinKeyPath(path_, sub);
    if (path.empty()) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExW(Hive(root_), Wide(BelowRoot(path)), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

bool RegistryKey::DeleteKey(std::u16string_view sub) {
    const std::u16string path = JoinKeyPath(path_, sub);
    // A subkey that does not exist gives false rather than a delete attempt; RegDeleteTreeW
    // removes the subkey together with everything below it.
    if (root_ != RegistryRoot::CurrentUser || path.empty() || !KeyExists(sub)) return false;
    return RegDeleteTreeW(Hive(root_), Wide(BelowRoot(path))) == ERROR_SUCCESS;
}

}  // namespace settings
