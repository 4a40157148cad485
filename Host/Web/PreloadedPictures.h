#pragma once
// The page's baked pictures: one PNG a picture in a folder of the preloaded data, made by the web
// build with the painter the page would run, so the pixels are the painted ones.
#include <string>

#include "Engine/Services.h"

class PreloadedPictures : public BakedPictures {
public:
    explicit PreloadedPictures(std::string dir) : dir_(std::move(dir)) {}
    std::function<std::vector<uint8_t>()> Open(const std::string& name, int width, int height) override;

private:
    std::string dir_;
};
