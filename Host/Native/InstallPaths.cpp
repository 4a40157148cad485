/*
 * Looks for the data relative to the running executable and falls back to a path fixed at compile
 * time.
 */
#include "Host/Native/InstallPaths.h"

#include <unistd.h>

#include <filesystem>

namespace {

std::string Installed(const char* part, const char* built) {
    namespace fs = std::filesystem;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        // readlink adds no terminator; the size passed above leaves room for it.
        self[n] = '\0';
        // For "assets", /opt/bin/busker gives /opt/share/busker/assets.
        const fs::path share = fs::path(self).parent_path().parent_path() / "share" / "busker" / part;
        std::error_code ec;
        if (fs::is_directory(share, ec)) return share.string();
    }
    return built;
}

}  // namespace

std::string AssetsDir() { return Installed("assets", BUSKER_ASSETS_DIR); }
std::string BakedDir() { return Installed("baked", BUSKER_BAKED_DIR); }
