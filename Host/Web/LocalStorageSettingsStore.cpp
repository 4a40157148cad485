#include "Host/Web/LocalStorageSettingsStore.h"

#include <emscripten.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "Host/Web/JsText.h"
#include "Engine/Log.h"

namespace {
// localStorage throws where the user switched storage off; these answer "nothing" (or false) then.

// UTF-16 to bytes: pairs as UTF-8, a lone surrogate as the three bytes of its code unit, U+0000 as a
// byte of its own. A copy in the wasm heap for the caller to free; its length goes to *size.
// clang-format off
EM_JS(char*, busker_ls_get, (const char* key, int* size), {
    var value = null;
    try {
        value = window.localStorage.getItem(UTF8ToString(key));
    } catch (e) {
    }
    if (value === null) return 0;
    var bytes = [];
    for (var i = 0; i < value.length; i++) {
        var u = value.charCodeAt(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < value.length) {
            var low = value.charCodeAt(i + 1);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                i++;
            }
        }
        if (u < 0x80) bytes.push(u);
        else if (u < 0x800) bytes.push(0xC0 | (u >> 6), 0x80 | (u & 63));
        else if (u < 0x10000) bytes.push(0xE0 | (u >> 12), 0x80 | ((u >> 6) & 63), 0x80 | (u & 63));
        else bytes.push(0xF0 | (u >> 18), 0x80 | ((u >> 12) & 63), 0x80 | ((u >> 6) & 63), 0x80 | (u & 63));
    }
    var ptr = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, ptr);
    HEAPU8[ptr + bytes.length] = 0;
    HEAP32[size >> 2] = bytes.length;
    return ptr;
});
// clang-format on

// Bytes to UTF-16, the inverse of busker_ls_get: the three bytes of a surrogate become that code unit
// again. Bytes that are not UTF-8 at all become U+FFFD. 1: stored, 0: refused.
// The key comes as the prefix and the game's name apart, so that writing one joins no text on the heap.
// clang-format off
EM_JS(int, busker_ls_set, (const char* prefix, const char* key, const char* value, int size), {
    var units = [];
    var text = "";
    for (var i = value; i < value + size;) {
        var b = HEAPU8[i];
        var need = b < 0x80 ? 0 : b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
        var u = need == 0 ? b : need == 1 ? b & 31 : need == 2 ? b & 15 : b & 7;
        var ok = need >= 0 && i + need < value + size;
        for (var k = 1; ok && k <= need; k++) {
            var c = HEAPU8[i + k];
            if ((c & 0xC0) != 0x80) ok = false;
            else u = (u << 6) | (c & 63);
        }
        // Overlong forms would not come back as the same bytes.
        if (!ok || u > 0x10FFFF || u < [0, 0x80, 0x800, 0x10000][need]) {
            units.push(0xFFFD);
            i++;
        } else {
            if (u >= 0x10000) units.push(0xD800 + ((u - 0x10000) >> 10), 0xDC00 + ((u - 0x10000) & 1023));
            else units.push(u);
            i += need + 1;
        }
        if (units.length > 4096) {
            text += String.fromCharCode.apply(null, units);
            units = [];
        }
    }
    text += String.fromCharCode.apply(null, units);
    try {
        window.localStorage.setItem(UTF8ToString(prefix) + UTF8ToString(key), text);
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, busker_ls_remove, (const char* prefix, const char* key), {
    try {
        window.localStorage.removeItem(UTF8ToString(prefix) + UTF8ToString(key));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The keys that start with `prefix`, as a JSON array of texts.
// clang-format off
EM_JS(char*, busker_ls_keys, (const char* prefix), {
    var p = UTF8ToString(prefix);
    var keys = [];
    try {
        var storage = window.localStorage;
        for (var i = 0; i < storage.length; i++) {
            var k = storage.key(i);
            if (k === null || k.indexOf(p) != 0) continue;
            // A name with a lone surrogate is none of ours, and JSON could not carry it across.
            var whole = true;
            for (var j = 0; j < k.length && whole; j++) {
                var u = k.charCodeAt(j);
                if (u >= 0xD800 && u <= 0xDBFF) {
                    var low = j + 1 < k.length ? k.charCodeAt(j + 1) : 0;
                    if (low >= 0xDC00 && low <= 0xDFFF) j++;
                    else whole = false;
                } else if (u >= 0xDC00 && u <= 0xDFFF) {
                    whole = false;
                }
            }
            if (whole) keys.push(k);
        }
    } catch (e) {
    }
    var text = JSON.stringify(keys);
    var size = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(size);
    stringToUTF8(text, ptr, size);
    return ptr;
});
// clang-format on

// Whether the page may use localStorage at all (a browser set to block site data throws on it).
// clang-format off
EM_JS(int, busker_ls_usable, (), {
    try {
        var storage = window.localStorage;
        storage.getItem("busker:gamedata");
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The page's writer (loader.js): whether this tab holds the save now, whether it took it over from
// another tab since the last question, and "Play here". A page without one has no other tabs.
// clang-format off
EM_JS(int, busker_writer_holding, (), { return !Module.writer || Module.writer.holding() ? 1 : 0; });
EM_JS(int, busker_writer_took_over, (), { return Module.writer && Module.writer.takeTookOver() ? 1 : 0; });
EM_JS(void, busker_writer_ask, (), { if (Module.writer) Module.writer.ask(); });
// clang-format on

std::string Prefixed(const std::string& key) { return LocalStorageSettingsStore::kPrefix + key; }
}  // namespace

LocalStorageSettingsStore::LocalStorageSettingsStore() {
    blocked_ = !busker_ls_usable();
    if (blocked_) Log::Error("settings: the browser does not let the page store anything; progress is not kept");
    busker_writer_took_over();
    acknowledged_ = busker_writer_holding() != 0;
    if (!acknowledged_) Log::Warning("settings: the game is open in another tab; this one waits for its turn");
}

StoreHealth LocalStorageSettingsStore::Health() {
    // Storage switched on again while the game runs is used from then on.
    if (blocked_) blocked_ = !busker_ls_usable();
    if (blocked_) return StoreHealth::Unread;
    if (!acknowledged_ || !busker_writer_holding()) return StoreHealth::InUse;
    return failing_ ? StoreHealth::WriteFailing : StoreHealth::Ok;
}

WriterEvent LocalStorageSettingsStore::PollWriter() {
    if (busker_writer_took_over() || (!acknowledged_ && busker_writer_holding())) {
        acknowledged_ = true;
        Log::Info("settings: this tab saves the game now");
        return WriterEvent::TookOver;
    }
    return WriterEvent::None;
}

void LocalStorageSettingsStore::AskToWrite() { busker_writer_ask(); }

bool LocalStorageSettingsStore::HasKey(const std::string& key) { return GetString(key).has_value(); }

std::optional<std::string> LocalStorageSettingsStore::GetString(const std::string& key) {
    int size = 0;
    JsText value(busker_ls_get(Prefixed(key).c_str(), &size));
    if (!value) return std::nullopt;
    return std::string(value.get(), static_cast<size_t>(size));
}

void LocalStorageSettingsStore::WriteWorked(bool worked, const std::string& key) {
    // Said when writes start to fail and when they work again, not at every save.
    if (!worked && !failing_)
        Log::Error("settings: the browser refused to store \"" + key + "\"; progress is not kept");
    if (worked && failing_) Log::Info("settings: the browser stores again");
    failing_ = !worked;
}

void LocalStorageSettingsStore::SetString(const std::string& key, const std::string& value) {
    if (Health() == StoreHealth::InUse || blocked_) return;
    WriteWorked(busker_ls_set(kPrefix, key.c_str(), value.data(), static_cast<int>(value.size())) != 0, key);
}

void LocalStorageSettingsStore::DeleteKey(const std::string& key) {
    if (Health() == StoreHealth::InUse || blocked_) return;
    WriteWorked(busker_ls_remove(kPrefix, key.c_str()) != 0, key);
}

std::vector<std::string> LocalStorageSettingsStore::Keys() {
    JsText text(busker_ls_keys(kPrefix));
    std::vector<std::string> keys;
    const size_t skip = std::char_traits<char>::length(kPrefix);
    for (const auto& k : nlohmann::json::parse(text.get())) keys.push_back(k.get<std::string>().substr(skip));
    std::sort(keys.begin(), keys.end());
    return keys;
}
