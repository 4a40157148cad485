// busker-icon SIZE FILE.png: the game's icon, painted by our picture code, for the desktop entry.
#include <cstdlib>
#include <iostream>
#include <string>

#include "Content/Sprites.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::cerr << "usage: busker-icon SIZE FILE.png (SIZE 16 to 1024)\n";
        return 2;
    }
    const SpriteRef icon = AppIcon(size);
    if (!stbi_write_png(argv[2], icon->width, icon->height, 4, icon->rgba.data(), icon->width * 4)) {
        std::cerr << "busker-icon: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
