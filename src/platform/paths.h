#pragma once
#include <string>
#include <vector>

namespace dg {

// Where the game keeps its files. The data directory is
// $DRIFTGRID_DATA_DIR, else $XDG_DATA_HOME/driftgrid, else ~/.local/share/driftgrid.
class Paths {
  public:
    static std::string DataDir();             // created on first use
    static void SetDataDir(std::string dir);  // command line and tests override it
    // Generated assets: $DRIFTGRID_ASSETS, else the first of AssetCandidates
    // (from the running executable's folder) that holds generated assets.
    static std::string AssetDir();
    // Where a built or installed program looks for its assets, in order:
    // DIR/assets, DIR/../assets, DIR/../../assets, DIR/../share/driftgrid/assets.
    static std::vector<std::string> AssetCandidates(const std::string& exeDir);
    static void SetAssetDir(std::string dir);
    // The course server's web pages (styles, scripts, screenshots):
    // $DRIFTGRID_WEB, else the first of WebCandidates that holds them.
    static std::string WebDir();
    // DIR/web, DIR/../web, DIR/../../web, DIR/../share/driftgrid/web.
    static std::vector<std::string> WebCandidates(const std::string& exeDir);
    static void SetWebDir(std::string dir);
    static std::string Asset(const std::string& relative) { return AssetDir() + "/" + relative; }
};

}  // namespace dg
