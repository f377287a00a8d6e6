#pragma once
#include <set>
#include <string>
#include <vector>

namespace dg {

// What the command line asks for.
struct GameOptions {
    bool headless = false;
    int frames = -1;
    std::string scriptPath;
    std::set<int> dumpFrames;
    std::string dataDir;
    bool clearSave = false;
    bool autoComplete = false;
    bool noSaveOnExit = false;
    bool placeholderStory = false;
    bool autoplayStory = false;
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    unsigned seed = 1;
    std::string viewPath;
    double fixedDt = 0;  // seconds per simulated frame; 0: the real clock
    // The course server's base URL (http or https); empty: the setting or
    // the local server.
    std::string serverUrl;
    // --offline: every server request ends at once as if the network were down.
    bool offline = false;
    // --replay RUN --course FILE: play a recorded run and print its outcome.
    std::string replayPath;
    std::string coursePath;
    // --trace OUT with a --replay: the state after every physics tick.
    std::string tracePath;

    bool help = false;
    bool version = false;

    // Authoring a course file: --edit FILE, or --play FILE... [--save].
    std::string editPath;
    std::vector<std::string> playPaths;
    bool saveOnPlay = false;
    bool moderate = false;  // the moderation tool instead of the game
    // driftgrid://course/CODE (from a web page, through the desktop entry):
    // the online course to open at start; -1 for none.
    int courseLinkId = -1;
    bool stats = false;    // print frame-time percentiles on exit
    bool devKeys = false;  // development: F fails and D wins a run
};

// Parses argv; on failure returns false with a message for the user.
bool ParseCommandLine(const std::vector<std::string>& args, GameOptions& options,
                      std::string& error);
const char* CommandLineHelp();

}  // namespace dg
