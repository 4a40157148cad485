#pragma once
// The browser's clipboard API. Both directions answer through promises; the answers wait until the
// next frame so that the game sees them on its own schedule. Where the page may not read the
// clipboard, the browser's own text prompt takes the paste; where it may not write, a hidden text
// area is copied from instead.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine/Services.h"
#include "Host/Web/JsText.h"

class WebClipboard : public Clipboard {
public:
    void SetText(const std::string& text, std::function<void(bool copied)> done) override;
    void GetText(std::function<void(std::optional<std::string> text)> done) override;

    // Runs the answers that arrived since the last call; the page's frame calls it.
    void Poll();
    // From the page's script: `text` is set for a read that gave one.
    void Answer(int id, bool ok, JsText text);

private:
    struct Answered {
        int id;
        bool ok;
        std::optional<std::string> text;
    };
    int next_ = 1;
    std::map<int, std::function<void(bool)>> writes_;
    std::map<int, std::function<void(std::optional<std::string>)>> reads_;
    std::vector<Answered> answered_;
};
