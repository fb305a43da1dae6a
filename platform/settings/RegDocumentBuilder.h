// Builds a RegDocument from the edits a registry file lists, in file order,
// with indexes by name, so that a file of many keys and values reads in
// n log n time (RegDocument itself looks names up one by one).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/settings/RegDocument.h"

namespace settings {

class RegDocumentBuilder {
  public:
    // Makes the key current, listing it when new.
    void OpenKey(std::u16string_view path);
    // Removes the key and every key below it; no key is current afterwards.
    void RemoveKeyTree(std::u16string_view path);
    void CloseKey() { current_.reset(); }
    bool HasCurrentKey() const { return current_.has_value(); }
    // Both act on the current key, which there must be.
    void SetValue(RegValue value);
    void RemoveValue(std::u16string_view name);

    RegDocument Finish();

  private:
    struct Key {
        std::u16string path;
        std::vector<std::optional<RegValue>> values;  // removed ones are empty
        std::unordered_map<std::u16string, size_t> valueIndex;
        bool removed = false;
    };

    std::vector<Key> keys_;
    std::map<std::u16string, size_t> keyIndex_;  // ordered: a key's subtree is one range
    std::optional<size_t> current_;
};

}  // namespace settings
