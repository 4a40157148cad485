// busker-pictures --icons DIR: the game's icon at the sizes phones ask an installed page for,
// DIR/icon-SIZE.png, painted by the game's own picture code.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>

#include "Content/Sprites.h"

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace {
void Write(const Sprite& s, const std::filesystem::path& file) {
    const std::string part = file.string() + ".part";
    if (!stbi_write_png(part.c_str(), s.width, s.height, 4, s.rgba.data(), s.width * 4))
        throw std::runtime_error("cannot write " + part);
    std::filesystem::rename(part, file);
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "--icons") {
        std::cerr << "usage: busker-pictures --icons DIR\n";
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        fs::create_directories(argv[2]);
        // The launcher's sizes, the splash screen's, and Apple's home screen.
        for (int size : {48, 72, 96, 144, 180, 192, 512})
            Write(*AppIcon(size), fs::path(argv[2]) / ("icon-" + std::to_string(size) + ".png"));
    } catch (const std::exception& e) {
        std::cerr << "busker-pictures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
