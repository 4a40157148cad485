/*
 * Numbers each copy or paste request, keeps its callback under that number and passes the number
 * to the page's script. The script reports through busker_clipboard_done, which queues the answer,
 * and Poll() later matches it to its callback and runs it. The script holds a raw pointer to the
 * object, so the object has to outlive its open requests.
 */
#include "Host/Web/WebClipboard.h"

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, busker_clipboard_write, (void* self, int id, const char* text), {
    var t = UTF8ToString(text);
    function done(ok) { Module["_busker_clipboard_done"](self, id, ok ? 1 : 0, 0); }
    function copyFromTextArea() {
        var ok = false;
        try {
            var area = document.createElement("textarea");
            area.value = t;
            area.setAttribute("readonly", "");
            area.style.position = "fixed";
            area.style.opacity = "0";
            document.body.appendChild(area);
            area.select();
            ok = document.execCommand("copy");
            document.body.removeChild(area);
        } catch (e) {
        }
        done(ok);
    }
    if (navigator.clipboard && navigator.clipboard.writeText) {
        navigator.clipboard.writeText(t).then(function() { done(true); }, copyFromTextArea);
    } else {
        copyFromTextArea();
    }
});
// clang-format on

// clang-format off
EM_JS(void, busker_clipboard_read, (void* self, int id), {
    function give(t) {
        var ptr = 0;
        if (typeof t === "string") {
            // Far more than any code: the game refuses it either way, without the whole of it.
            if (t.length > 40000) t = t.slice(0, 40000);
            var size = lengthBytesUTF8(t) + 1;
            ptr = _malloc(size);
            stringToUTF8(t, ptr, size);
        }
        // An empty text still allocates its terminator, so it arrives as a successful empty paste;
        // a cancelled prompt gives null and becomes nullopt.
        Module["_busker_clipboard_done"](self, id, ptr ? 1 : 0, ptr);
    }
    function askThePlayer() {
        var t = null;
        try {
            t = window.prompt("Paste your save code here:", "");
        } catch (e) {
        }
        give(t);
    }
    if (navigator.clipboard && navigator.clipboard.readText) {
        navigator.clipboard.readText().then(give, askThePlayer);
    } else {
        askThePlayer();
    }
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void busker_clipboard_done(WebClipboard* self, int id, int ok, char* text) {
    // JsText takes over the _malloc'd copy here and frees it once Answer() has made a string of
    // it; for writes it is null.
    self->Answer(id, ok != 0, JsText(text));
}

void WebClipboard::SetText(const std::string& text, std::function<void(bool copied)> done) {
    // Both directions draw from one counter, so an id is in at most one of the two maps.
    int id = next_++;
    writes_[id] = std::move(done);
    busker_clipboard_write(this, id, text.c_str());
}

void WebClipboard::GetText(std::function<void(std::optional<std::string> text)> done) {
    int id = next_++;
    reads_[id] = std::move(done);
    busker_clipboard_read(this, id);
}

void WebClipboard::Answer(int id, bool ok, JsText text) {
    std::optional<std::string> t;
    if (text) t = std::string(text.get());
    answered_.push_back({id, ok, std::move(t)});
}

void WebClipboard::Poll() {
    std::vector<Answered> now;
    // A callback may ask again, and the text area or the prompt can answer before that call
    // returns; the swap keeps such an answer out of the list being walked, for the next Poll().
    now.swap(answered_);
    for (Answered& a : now) {
        if (auto w = writes_.find(a.id); w != writes_.end()) {
            auto done = std::move(w->second);
            writes_.erase(w);
            done(a.ok);
        } else if (auto r = reads_.find(a.id); r != reads_.end()) {
            auto done = std::move(r->second);
            reads_.erase(r);
            done(a.ok ? std::move(a.text) : std::nullopt);
        }
    }
}
