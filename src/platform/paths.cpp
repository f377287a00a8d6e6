#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace dg {

namespace {
std::string g_dataDir;
std::string g_assetDir;

std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}
}  // namespace

void Paths::SetDataDir(std::string dir) {
    g_dataDir = std::move(dir);
}
void Paths::SetAssetDir(std::string dir) {
    g_assetDir = std::move(dir);
}

std::string Paths::DataDir() {
    if (g_dataDir.empty()) {
        std::string dir = FromEnv("DRIFTGRID_DATA_DIR");
        if (dir.empty()) {
            std::string xdg = FromEnv("XDG_DATA_HOME");
            if (xdg.empty()) {
                std::string home = FromEnv("HOME");
                xdg = (home.empty() ? std::string(".") : home) + "/.local/share";
            }
            dir = xdg + "/driftgrid";
        }
        g_dataDir = dir;
    }
    std::error_code ec;
    std::filesystem::create_directories(g_dataDir, ec);
    return g_dataDir;
}

std::string Paths::AssetDir() {
    if (!g_assetDir.empty()) return g_assetDir;
    std::string env = FromEnv("DRIFTGRID_ASSETS");
    if (!env.empty()) return g_assetDir = env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return g_assetDir = (exe.parent_path() / "assets").string();
    return g_assetDir = "assets";
}

}  // namespace dg
