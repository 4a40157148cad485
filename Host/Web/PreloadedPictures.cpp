#include "Host/Web/PreloadedPictures.h"

#include <fstream>
#include <stdexcept>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wunused-function"
#pragma clang diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace {
// The first `limit` bytes of the file, all of it by default.
std::string ReadBytes(const std::string& path, std::streamsize limit = -1) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("missing picture " + path);
    std::streamsize size = in.tellg();
    if (limit >= 0 && limit < size) size = limit;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) throw std::runtime_error("cannot read picture " + path);
    return bytes;
}
}  // namespace

std::function<std::vector<uint8_t>()> PreloadedPictures::Open(const std::string& name, int width, int height) {
    const std::string path = dir_ + "/" + name + ".png";
    // The signature and the header chunk, which give the size: the body is read when first drawn.
    const std::string head = ReadBytes(path, 33);
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(head.data()), static_cast<int>(head.size()), &w, &h,
                               &channels))
        throw std::runtime_error("picture " + path + " is no PNG");
    if (w != width || h != height)
        throw std::runtime_error("picture " + path + " is " + std::to_string(w) + "x" + std::to_string(h) + ", not " +
                                 std::to_string(width) + "x" + std::to_string(height));
    return [path, width, height] {
        const std::string png = ReadBytes(path);
        int w = 0, h = 0, channels = 0;
        stbi_uc* rgba = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()),
                                              static_cast<int>(png.size()), &w, &h, &channels, 4);
        // The header was read at start; a body that does not decode is a broken build.
        if (!rgba || w != width || h != height) {
            stbi_image_free(rgba);
            throw std::runtime_error("picture " + path + " does not decode");
        }
        std::vector<uint8_t> pixels(rgba, rgba + size_t(w) * h * 4);
        stbi_image_free(rgba);
        return pixels;
    };
}
