#pragma once
// A clipboard of the process's own, for the headless game and tests; it can be told to refuse, as a
// browser without the player's leave does.
#include <optional>
#include <string>

#include "Engine/Services.h"

class MemoryClipboard : public Clipboard {
public:
    void SetText(const std::string& text, std::function<void(bool copied)> done) override {
        if (!refuse) text_ = text;
        done(!refuse);
    }
    void GetText(std::function<void(std::optional<std::string> text)> done) override {
        done(refuse ? std::nullopt : text_);
    }

    std::optional<std::string> text_;
    bool refuse = false;
};
