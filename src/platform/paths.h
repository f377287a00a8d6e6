#pragma once
#include <string>

namespace dg {

// Where the game keeps its files. The data directory is
// $DRIFTGRID_DATA_DIR, else $XDG_DATA_HOME/driftgrid, else ~/.local/share/driftgrid.
class Paths {
  public:
    static std::string DataDir();             // created on first use
    static void SetDataDir(std::string dir);  // command line and tests override it
    // Generated assets: $DRIFTGRID_ASSETS, else "assets" beside the executable.
    static std::string AssetDir();
    static void SetAssetDir(std::string dir);
    static std::string Asset(const std::string& relative) { return AssetDir() + "/" + relative; }
};

}  // namespace dg
