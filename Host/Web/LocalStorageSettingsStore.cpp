#include "Host/Web/LocalStorageSettingsStore.h"

#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Host/Web/JsText.h"
#include "Engine/Log.h"

namespace {
// localStorage throws where the user switched storage off; these answer "nothing" (or false) then.

// A copy of the value in the wasm heap for the caller to free, or 0 when the key is missing.
EM_JS(char*, busker_ls_get, (const char* key), {
    var value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var ptr = _malloc(size);
    stringToUTF8(value, ptr, size);
    return ptr;
});

EM_JS(int, busker_ls_set, (const char* key, const char* value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, busker_ls_remove, (const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
    }
});

// The keys that start with `prefix`, as a JSON array of texts.
EM_JS(char*, busker_ls_keys, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var keys = [];
    try {
        var storage = window.localStorage;
        for (var i = 0; i < storage.length; i++) {
            var k = storage.key(i);
            if (k !== null && k.indexOf(p) == 0) keys.push(k);
        }
    } catch (e) {
    }
    var text = JSON.stringify(keys);
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});

std::string Prefixed(const std::string& key) { return LocalStorageSettingsStore::kPrefix + key; }
}  // namespace

bool LocalStorageSettingsStore::HasKey(const std::string& key) { return GetString(key).has_value(); }

std::optional<std::string> LocalStorageSettingsStore::GetString(const std::string& key) {
    JsText value(busker_ls_get(Prefixed(key).c_str()));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

void LocalStorageSettingsStore::SetString(const std::string& key, const std::string& value) {
    if (!busker_ls_set(Prefixed(key).c_str(), value.c_str()))
        Log::Error("settings: the browser refused to store \"" + key + "\"");
}

void LocalStorageSettingsStore::DeleteKey(const std::string& key) { busker_ls_remove(Prefixed(key).c_str()); }

std::vector<std::string> LocalStorageSettingsStore::Keys() {
    JsText text(busker_ls_keys(kPrefix));
    std::vector<std::string> keys;
    const size_t skip = std::char_traits<char>::length(kPrefix);
    for (const auto& k : nlohmann::json::parse(text.get())) keys.push_back(k.get<std::string>().substr(skip));
    std::sort(keys.begin(), keys.end());
    return keys;
}
