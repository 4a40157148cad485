/*
 * Reads and edits work on values_ alone; Save() brings stored_ level with it, so a change or a
 * deletion reaches Stored() only at the next Save().
 */
#include "Host/MemorySettingsStore.h"

#include <iterator>

bool MemorySettingsStore::HasKey(const std::string& key) { return values_.count(key) != 0; }

std::optional<std::string> MemorySettingsStore::GetString(const std::string& key) {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemorySettingsStore::SetString(const std::string& key, const std::string& value) { values_[key] = value; }

void MemorySettingsStore::DeleteKey(const std::string& key) { values_.erase(key); }

std::vector<std::string> MemorySettingsStore::Keys() {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) keys.push_back(key);
    return keys;
}

void MemorySettingsStore::Save() {
    // Entry by entry, so that a text written again reuses its copy's buffer.
    for (auto it = stored_.begin(); it != stored_.end();)
        it = values_.count(it->first) ? std::next(it) : stored_.erase(it);
    // With {a, b} saved before and {b, c} now, the loop above dropped a; this updates b and adds
    // c.
    for (const auto& [key, value] : values_) stored_[key] = value;
    ++saveCount_;
}

// Save() has copied everything by the time it returns, so there is nothing to wait for.
bool MemorySettingsStore::WaitUntilStored(std::chrono::milliseconds) { return true; }
