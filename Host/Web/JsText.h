#pragma once
// A text the page's script copied into the wasm heap with _malloc: ours to free.
#include <cstdlib>
#include <memory>

struct JsTextFree {
    void operator()(char* p) const { std::free(p); }
};
using JsText = std::unique_ptr<char, JsTextFree>;
