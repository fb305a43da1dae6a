/*
 * Opens keys of the platform registry and serves their values through a RegistryFile: user keys
 * from the file in the user's settings folder, machine keys from the first machine folder holding
 * a file, read-only. Every read loads the file's current document through LoadShared; every write
 * or delete is its own Update, which reads the file again under the lock. Open decides whether a
 * key is usable, creating it when asked and the file is writable, and otherwise requiring that it
 * already exists.
 */
#include "platform/settings/RegistryKey.h"

#include <sys/stat.h>

#include "platform/settings/RegText.h"
#include "platform/settings/SettingsFolders.h"

namespace settings {

namespace {

// The first folder where stat finds the file wins; later folders are not consulted, even when that
// file cannot be read.
std::optional<RegistryFile> MachineFile() {
    for (const std::string& folder : MachineSettingsFolders()) {
        struct stat info;
        std::string path = folder + "/" + kRegistryFileName;
        if (stat(path.c_str(), &info) == 0) return RegistryFile(folder, true);
    }
    return std::nullopt;
}

}  // namespace

RegistryKey::RegistryKey(RegistryFile file, std::u16string path)
    : file_(std::move(file)), path_(std::move(path)) {}

std::unique_ptr<RegistryKey> RegistryKey::Open(RegistryRoot root, std::u16string_view path,
                                               bool create) {
    bool user = root == RegistryRoot::CurrentUser;
    std::u16string fullPath =
        JoinKeyPath(user ? u"HKEY_CURRENT_USER" : u"HKEY_LOCAL_MACHINE", path);
    // An empty joined path means the path could not be formed.
    if (fullPath.empty() || !IsWritableRegName(fullPath)) return nullptr;

    std::optional<RegistryFile> file;
    if (user) {
        if (std::optional<std::string> folder = UserSettingsFolder()) file.emplace(*folder, false);
    } else {
        file = MachineFile();
    }
    if (!file) return nullptr;

    bool opened = false;
    // Machine files are read-only, so create has no effect on them.
    if (create && !file->ReadOnly()) {
        // Present already: nothing to write, but whether writes will work is known at once.
        std::shared_ptr<const RegDocument> present = file->LoadShared();
        if (present && present->FindKey(fullPath) != nullptr) {
            // The result is ignored: a failure is only reported, the key still opens, and its
            // writes fail later.
            file->CheckWritable();
            return std::unique_ptr<RegistryKey>(
                new RegistryKey(std::move(*file), std::move(fullPath)));
        }
        // Taking the lock and writing when the key is missing is what full access means here.
        opened = file->Update([&](RegDocument& document) {
            // With the key already present the document is unchanged, and Update writes nothing
            // when the text equals the file's.
            if (!document.KeyExists(fullPath)) document.EnsureKey(fullPath);
            return true;
        });
    }
    // A file that cannot be changed still serves what it holds (its writes then fail).
    if (!opened) {
        std::shared_ptr<const RegDocument> document = file->LoadShared();
        // Reached when create was not set, the file is read-only or the Update failed: the key
        // opens only if the file already holds it.
        opened = document && document->KeyExists(fullPath);
    }
    if (!opened) return nullptr;
    return std::unique_ptr<RegistryKey>(new RegistryKey(std::move(*file), std::move(fullPath)));
}

std::optional<RegValue> RegistryKey::ReadValue(std::u16string_view name) const {
    std::shared_ptr<const RegDocument> document = file_.LoadShared();
    const RegKey* key = document ? document->FindKey(path_) : nullptr;
    const RegValue* value = key ? key->FindValue(name) : nullptr;
    if (!value) return std::nullopt;
    return *value;
}

bool RegistryKey::WriteValue(RegValue value) {
    if (!IsWritableRegName(value.name)) return false;
    // The same value again changes nothing; a large file is not rewritten for it.
    if (std::shared_ptr<const RegDocument> document = file_.LoadShared()) {
        const RegKey* key = document->FindKey(path_);
        const RegValue* stored = key ? key->FindValue(value.name) : nullptr;
        // Returning CheckWritable keeps the result the same as a real write's: false when the file
        // is read-only or locked, even though nothing would change.
        if (stored != nullptr && stored->type == value.type && stored->data == value.data &&
            stored->name == value.name)
            return file_.CheckWritable();
    }
    return file_.Update([&](RegDocument& document) {
        // EnsureKey creates the key again when another writer deleted it since Open.
        document.EnsureKey(path_).SetValue(value);
        return true;
    });
}

bool RegistryKey::KeyExists(std::u16string_view sub) const {
    std::u16string path = JoinKeyPath(path_, sub);
    // An empty joined path means the subkey path could not be formed.
    if (path.empty()) return false;
    std::shared_ptr<const RegDocument> document = file_.LoadShared();
    return document && document->KeyExists(path);
}

bool RegistryKey::DeleteKey(std::u16string_view sub) {
    std::u16string path = JoinKeyPath(path_, sub);
    if (path.empty()) return false;
    // RemoveKeyTree's false, for a subkey that was not there, makes Update write nothing and
    // return false.
    return file_.Update([&](RegDocument& document) { return document.RemoveKeyTree(path); });
}

}  // namespace settings
