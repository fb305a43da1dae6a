/*
 * Builds a RegDocument from a stream of edits, using maps instead of linear searches. keyIndex_
 * maps each case-folded key path to its slot in keys_, and each key's valueIndex maps folded value
 * names to their slot. Removals only mark or empty slots, so indices stay valid. Finish then drops
 * the marked entries, keeps the remaining ones in first-listed order and empties the builder.
 */
#include "platform/settings/RegDocumentBuilder.h"

namespace settings {

void RegDocumentBuilder::OpenKey(std::u16string_view path) {
    // A path that is already listed keeps its slot and the case it was first written with; a new
    // path is listed at the end.
    auto [entry, added] = keyIndex_.try_emplace(FoldRegName(path), keys_.size());
    if (added) keys_.push_back(Key{std::u16string(path), {}, {}, false});
    current_ = entry->second;
}

void RegDocumentBuilder::RemoveKeyTree(std::u16string_view path) {
    // SetValue and RemoveValue dereference current_, so OpenKey must be called again after a
    // removal.
    current_.reset();
    std::u16string folded = FoldRegName(path);
    if (auto self = keyIndex_.find(folded); self != keyIndex_.end()) {
        // A removed key keeps its slot; opening the same path later lists a new, empty key at the
        // end.
        keys_[self->second].removed = true;
        keyIndex_.erase(self);
    }
    folded += u'\\';
    auto below = keyIndex_.lower_bound(folded);
    // keyIndex_ is ordered, so all folded paths that start with the path plus a separator form one
    // run from lower_bound. The separator keeps "A\BC" from being removed with "A\B".
    while (below != keyIndex_.end() && below->first.starts_with(folded)) {
        keys_[below->second].removed = true;
        below = keyIndex_.erase(below);
    }
}

void RegDocumentBuilder::SetValue(RegValue value) {
    Key& key = keys_[*current_];
    auto [entry, added] = key.valueIndex.try_emplace(FoldRegName(value.name), key.values.size());
    if (added) {
        key.values.emplace_back(std::move(value));
    } else {
        // The name keeps the case it was first written with.
        key.values[entry->second]->type = value.type;
        key.values[entry->second]->data = std::move(value.data);
    }
}

void RegDocumentBuilder::RemoveValue(std::u16string_view name) {
    Key& key = keys_[*current_];
    if (auto entry = key.valueIndex.find(FoldRegName(name)); entry != key.valueIndex.end()) {
        // The slot stays behind as an empty optional so that the other indices stay valid; setting
        // the same name again appends a new value at the end.
        key.values[entry->second].reset();
        key.valueIndex.erase(entry);
    }
}

RegDocument RegDocumentBuilder::Finish() {
    RegDocument document;
    for (Key& key : keys_) {
        if (key.removed) continue;
        RegKey done{std::move(key.path), {}};
        for (std::optional<RegValue>& value : key.values) {
            if (value) done.values.push_back(std::move(*value));
        }
        document.AddNewKey(std::move(done));
    }
    // Clearing all state leaves the builder empty and ready to build another document.
    keys_.clear();
    keyIndex_.clear();
    current_.reset();
    return document;
}

}  // namespace settings
