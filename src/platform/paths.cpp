#include "platform/paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace dg {

namespace {
std::string g_dataDir;
std::string g_assetDir;
std::string g_webDir;

std::string FromEnv(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : std::string();
}

// Where a program's `folder` lies: beside the binary, one or two folders up
// (build/tools/NAME) or in the installed share folder.
std::vector<std::string> Candidates(const std::string& exeDir, const char* folder) {
    namespace fs = std::filesystem;
    fs::path dir(exeDir);
    return {(dir / folder).lexically_normal().string(),
            (dir / ".." / folder).lexically_normal().string(),
            (dir / ".." / ".." / folder).lexically_normal().string(),
            (dir / ".." / "share" / "driftgrid" / folder).lexically_normal().string()};
}

std::string ExeDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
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
                // Without HOME (a service, cron) the account's own home still
                // holds the saves, never whatever folder the game starts in.
                if (home.empty())
                    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
                        home = account->pw_dir;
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

std::vector<std::string> Paths::AssetCandidates(const std::string& exeDir) {
    return Candidates(exeDir, "assets");
}

std::vector<std::string> Paths::WebCandidates(const std::string& exeDir) {
    return Candidates(exeDir, "web");
}

void Paths::SetWebDir(std::string dir) {
    g_webDir = std::move(dir);
}

std::string Paths::WebDir() {
    if (!g_webDir.empty()) return g_webDir;
    std::string env = FromEnv("DRIFTGRID_WEB");
    if (!env.empty()) return g_webDir = env;
    std::string exeDir = ExeDir();
    if (exeDir.empty()) return g_webDir = "web";
    std::vector<std::string> candidates = WebCandidates(exeDir);
    std::error_code ec;
    for (const std::string& dir : candidates)
        if (std::filesystem::exists(dir + "/static/site.css", ec)) return g_webDir = dir;
    return g_webDir = candidates.front();
}

std::string Paths::AssetDir() {
    if (!g_assetDir.empty()) return g_assetDir;
    std::string env = FromEnv("DRIFTGRID_ASSETS");
    if (!env.empty()) return g_assetDir = env;
    std::string exeDir = ExeDir();
    if (exeDir.empty()) return g_assetDir = "assets";
    // The build puts the assets in build/assets, tools sit two folders down
    // (build/tools/NAME) and an install keeps them in PREFIX/share/driftgrid.
    // A folder counts only when it holds generated assets: the source tree
    // has an assets folder of text sources too.
    std::vector<std::string> candidates = AssetCandidates(exeDir);
    std::error_code ec;
    for (const std::string& dir : candidates) {
        if (std::filesystem::exists(dir + "/sprites/manifest.txt", ec) ||
            std::filesystem::exists(dir + "/audio/manifest.txt", ec))
            return g_assetDir = dir;
    }
    return g_assetDir = candidates.front();
}

}  // namespace dg
