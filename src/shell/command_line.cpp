/*
 * Turns the argument list into a GameOptions, or into false and one message for the user.
 * ParseCommandLine walks the arguments from left to right, handles the plain options itself and
 * hands the rest first to ParseAuthoringOption and then to ParseCourseLink, whose Parsed result
 * says whether to go on. Options that take values move the shared index to the last argument they
 * used. After the walk, ReplayOptionsAgree, CheckAuthoringOptions and the dump range test look at
 * the finished options together, so there the order of typing does not matter.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "course/share_code.h"
#include "online/server_info.h"
#include "platform/command_options.h"

namespace dg {

namespace {
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
    return ParseWholeNumber(text, min, max, out);
}

// The course server: an http or https base URL and nothing else, so that
// the request paths always mean what the game says.
bool ParseServerUrl(const std::string& url, GameOptions& o, std::string& error) {
    if (!ServerInfo::IsUsableBaseUrl(url)) {
        error = "--server takes an http:// or https:// URL such as http://127.0.0.1:5000/, not '" +
                url + "'";
        return false;
    }
    o.serverUrl = ServerInfo::WithSlash(url);
    return true;
}
// A replay is a course and a run, played headless and nothing else.
bool ReplayOptionsAgree(const GameOptions& o, std::string& error) {
    // The result is error.empty(), so error has to be empty on entry, or options that agree would
    // be refused. Without a replay both --course and --trace are refused; when both are given, the
    // --trace message replaces the other.
    if (o.replayPath.empty()) {
        if (!o.coursePath.empty()) error = "--course names the course of a --replay RUN";
        if (!o.tracePath.empty()) error = "--trace writes the ticks of a --replay RUN";
        return error.empty();
    }
    // The chain reports the first conflict it meets. Its tests compare with the defaults: frames
    // is -1 when not given, so even --frames 0 counts as given and is refused.
    if (o.coursePath.empty())
        error = "--replay needs the course the run was recorded on: --course FILE";
    else if (!o.headless)
        error = "--replay plays without a window: add --headless";
    else if (!o.viewPath.empty() || !o.scriptPath.empty())
        error = "--replay plays its own input: it takes no --view or --script";
    else if (o.frames >= 0 || !o.dumpFrames.empty() || o.fixedDt > 0)
        error =
            "--replay plays the run's own frames: it takes no --frames, --dump-at or --fixed-dt";
    return error.empty();
}
// NOT_MINE means that options, index and error were left untouched, so the next parser can try the
// argument. DONE means it was used up. FAILED means error holds the message and the whole parse
// ends.
enum class Parsed { NOT_MINE, DONE, FAILED };

// A course link as the web pages give it: driftgrid://course/CODE.
Parsed ParseCourseLink(const std::string& link, GameOptions& o, std::string& error) {
    static const std::string kScheme = "driftgrid:";
    // The length is tested first because std::equal reads as many characters from link as kScheme
    // has. Only link is lowered, so kScheme has to stay lower case. The cast is needed since
    // std::tolower is undefined for negative char values.
    if (link.size() < kScheme.size() ||
        !std::equal(kScheme.begin(), kScheme.end(), link.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        }))
        return Parsed::NOT_MINE;
    static const std::string kPrefix = "driftgrid://course/";
    // The prefix is 19 characters long and substr throws when its start lies past the end, so a
    // shorter link gives an empty code. The cut goes by length alone; the compare below proves
    // that the prefix was there.
    std::string code = link.size() > kPrefix.size() ? link.substr(kPrefix.size()) : "";
    if (code.ends_with("/")) code.pop_back();
    std::optional<int> id;
    if (link.compare(0, kPrefix.size(), kPrefix) == 0 && !code.empty() && code.size() <= 16 &&
        code.find_first_of(" -") == std::string::npos)
        id = ShareCode::Decode(code);
    if (!id) {
        error = "'" + link.substr(0, 80) +
                "' is not a course link: it reads driftgrid://course/CODE, with the code the game "
                "shows";
        return Parsed::FAILED;
    }
    if (o.courseLinkId >= 0) {
        error = "give one course link at a time";
        return Parsed::FAILED;
    }
    o.courseLinkId = *id;
    return Parsed::DONE;
}

// The authoring options: --edit, --play (the files up to the next option),
// --save and --dev-keys.
Parsed ParseAuthoringOption(const std::vector<std::string>& args, size_t& i, GameOptions& o,
                            std::string& error) {
    // On success i must be left on the last argument used, not after it, because the caller's loop
    // adds one more.
    const std::string& a = args[i];
    if (a == "--save") {
        o.saveOnPlay = true;
    } else if (a == "--dev-keys") {
        o.devKeys = true;
    } else if (a == "--moderate") {
        o.moderate = true;
    } else if (a == "--edit") {
        if (!o.editPath.empty()) {
            error = "--edit takes one course file; it is given twice";
            return Parsed::FAILED;
        }
        // The bounds test comes first, as the others index args[i + 1]. Refusing an empty path
        // also keeps the repeat test above working, since it takes a filled editPath as the sign
        // that --edit was seen.
        if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].starts_with("--")) {
            error = "--edit needs a course file (see --help)";
            return Parsed::FAILED;
        }
        o.editPath = args[++i];
    } else if (a == "--play") {
        if (!o.playPaths.empty()) {
            error = "--play is given twice; list every course file after one --play";
            return Parsed::FAILED;
        }
        // Takes every argument up to the next one that starts with two dashes, so a course link or
        // -h placed after the files is read as a file too. With --play a.json b.json --save, i
        // moves from 0 to 2 and the caller goes on at --save.
        while (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            if (args[i + 1].empty()) {
                error = "--play takes course files, not an empty path";
                return Parsed::FAILED;
            }
            o.playPaths.push_back(args[++i]);
        }
        if (o.playPaths.empty()) {
            error = "--play needs at least one course file (see --help)";
            return Parsed::FAILED;
        }
    } else {
        return Parsed::NOT_MINE;
    }
    return Parsed::DONE;
}

// The authoring options that cannot go together.
bool CheckAuthoringOptions(const GameOptions& o, std::string& error) {
    // Each bool adds 0 or 1: --edit a.json with --moderate gives 0 + 1 + 0 + 1 = 2 and is refused.
    // Several files after one --play still count as one scene.
    const int scenes =
        !o.viewPath.empty() + !o.editPath.empty() + !o.playPaths.empty() + o.moderate;
    if (scenes > 1) {
        error =
            "--view, --edit, --play and --moderate each open a scene of their own; give only "
            "one";
        return false;
    }
    if (o.courseLinkId >= 0 && (scenes > 0 || !o.replayPath.empty())) {
        error =
            "a course link opens the game at that course; it takes no --view, --edit, --play, "
            "--moderate or --replay";
        return false;
    }
    if (o.saveOnPlay && o.playPaths.empty()) {
        error = "--save goes with --play: it saves each played course into its file";
        return false;
    }
    return true;
}

}  // namespace

// The text is a string literal, so the pointer stays valid for the whole run and must not be
// freed. Nothing ties it to the parser: a new option needs its entry here by hand.
const char* CommandLineHelp() {
    return "Usage: driftgrid [options]\n"
           "\n"
           "  --headless            run without window, GPU or sound on a simulated 60 fps clock\n"
           "  --frames N            stop after N frames (headless without it: after the last\n"
           "                        frame the script or --dump-at names, else after 600)\n"
           "  --script FILE         play the input script FILE (frame-stamped input)\n"
           "  --dump-at F[,F...]    print the live state as JSON after these frames (each\n"
           "                        below --frames)\n"
           "  --fixed-dt SECONDS    simulate each frame as SECONDS (such as 1/60), so that a\n"
           "                        windowed run draws the same pictures every time\n"
           "  --data-dir DIR        keep settings and analytics in DIR\n"
           "  --size WxH            window (or simulated screen) size, default 1280x720\n"
           "  --fullscreen          start in fullscreen (F11 toggles)\n"
           "  --stats               print frame-time percentiles (p50, p99, max) on exit;\n"
           "                        F3 shows the frame time on screen\n"
           "  --seed N              seed of the shared random source\n"
           "  --view FILE           open a course file in the viewer\n"
           "  --server URL          the course server, default the local one at\n"
           "                        localhost:5000 (or the SERVER_URL setting)\n"
           "  --offline             development: no request reaches the network (the online\n"
           "                        pages show their offline state)\n"
           "  --replay RUN          with --headless and --course FILE: play the recorded run\n"
           "                        and print its outcome as one line of JSON (exit 0 played,\n"
           "                        1 run or course refused, 2 wrong arguments)\n"
           "  --course FILE         the course a --replay run is played on\n"
           "  --trace OUT           with --replay: write the car's state after every physics\n"
           "                        tick to OUT, one line a tick, floats as exact hex, so\n"
           "                        that two builds can be compared byte for byte (exit 1\n"
           "                        when OUT cannot be written)\n"
           "  --edit FILE           edit a course file (bytes, base64 or JSON; a missing\n"
           "                        FILE is a new course), saved in its own form on exit\n"
           "                        and on Ctrl+S\n"
           "  --play FILE...        play the course files in turn; the game ends after\n"
           "                        the last\n"
           "  --save                with --play: edit each course and save it into its\n"
           "                        file on the way to the next\n"
           "  --moderate            the moderation tool: review the reported courses of the\n"
           "                        server (the moderator token comes from the\n"
           "                        DRIFTGRID_MODERATOR_TOKEN variable or the MODERATOR_TOKEN\n"
           "                        setting, never from the command line)\n"
           "  --clear-save          development: wipe saved progress and flags at start\n"
           "  --auto-complete       development: mark the tutorial as done at start\n"
           "  --no-save-on-exit     development: do not save on pause, focus change or quit\n"
           "  --dev-keys            development: during a run F fails it and W wins it\n"
           "  --placeholder-story   development: stand-in story courses instead of the campaign\n"
           "  --autoplay-story      development: every story course plays its stored winning\n"
           "                        run through the screens (with --size 720x1280); the game\n"
           "                        runs until the story is done, then exits 0\n"
           "  driftgrid://course/CODE  open the online course with this code at start (the\n"
           "                        links of the course server's web pages)\n"
           "  --version             print the version\n"
           "  --help                print this help\n";
}

// Writes into o as it goes, so after a false return o may hold the options read before the
// mistake. --help and --version only set a flag and the rest is still checked: --help followed by
// an unknown option fails. A value such as --frames given twice keeps the last one, while
// --dump-at adds to its set.
bool ParseCommandLine(const std::vector<std::string>& args, GameOptions& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // Takes the next argument as it stands, even one that starts with two dashes, so
            // --script --headless names a script called --headless.
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value (see --help)";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long long n = 0;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--clear-save")
            o.clearSave = true;
        else if (a == "--auto-complete")
            o.autoComplete = true;
        else if (a == "--no-save-on-exit")
            o.noSaveOnExit = true;
        else if (a == "--placeholder-story")
            o.placeholderStory = true;
        else if (a == "--autoplay-story")
            o.autoplayStory = true;
        else if (a == "--fullscreen")
            o.fullscreen = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--frames") {
            if (!value(v)) return false;
            // The upper limit fits in an int, so the cast below loses nothing.
            if (!ParseInt(v, 0, 100000000, n)) {
                error = "--frames takes a whole number of frames, not '" + v + "'";
                return false;
            }
            o.frames = static_cast<int>(n);
        } else if (a == "--script") {
            if (!value(o.scriptPath)) return false;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
            // An empty directory would quietly mean the default one in HOME.
            if (o.dataDir.empty()) {
                error = "--data-dir needs a directory, not an empty path";
                return false;
            }
        } else if (a == "--view") {
            if (!value(o.viewPath)) return false;
        } else if (a == "--replay") {
            if (!value(o.replayPath)) return false;
        } else if (a == "--course") {
            if (!value(o.coursePath)) return false;
        } else if (a == "--trace") {
            if (!value(o.tracePath)) return false;
            if (o.tracePath.empty()) {
                error = "--trace needs a file to write, not an empty path";
                return false;
            }
        } else if (a == "--seed") {
            if (!value(v)) return false;
            if (!ParseInt(v, 0, 0xFFFFFFFFll, n)) {
                error = "--seed takes a number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            o.seed = static_cast<unsigned>(n);
        } else if (a == "--dump-at") {
            if (!value(v)) return false;
            size_t start = 0;
            // The test is <= so that an empty part after a closing comma still reaches ParseInt:
            // for "5," the second round starts at 2, the size of the text, and hands over an empty
            // string.
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string part =
                    v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                if (!ParseInt(part, 0, 100000000, n)) {
                    error = "--dump-at takes frame numbers separated by commas, not '" + v + "'";
                    return false;
                }
                o.dumpFrames.insert(static_cast<int>(n));
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (a == "--fixed-dt") {
            if (!value(v)) return false;
            if (!ParseFrameSeconds(v, o.fixedDt)) {
                error =
                    "--fixed-dt takes seconds above 0 and at most 1, such as 0.02 or 1/60, "
                    "not '" +
                    v + "'";
                return false;
            }
        } else if (a == "--size") {
            if (!value(v)) return false;
            size_t x = v.find('x');
            long long w = 0, h = 0;
            // For 1280x720, x is 4 and the parts are 1280 and 720. The split is at the first
            // lower-case x. The npos test has to come first, since npos + 1 wraps to 0 and the
            // second part would be the whole text.
            if (x == std::string::npos || !ParseInt(v.substr(0, x), 1, 16384, w) ||
                !ParseInt(v.substr(x + 1), 1, 16384, h)) {
                error = "--size takes WIDTHxHEIGHT in pixels, such as 1280x720, not '" + v + "'";
                return false;
            }
            o.width = static_cast<int>(w);
            o.height = static_cast<int>(h);
        } else if (a == "--server") {
            if (!value(v) || !ParseServerUrl(v, o, error)) return false;
        } else if (a == "--stats") {
            o.stats = true;
        } else if (a == "--offline") {
            o.offline = true;
        } else if (Parsed p = ParseAuthoringOption(args, i, o, error); p != Parsed::NOT_MINE) {
            if (p == Parsed::FAILED) return false;
        } else if (Parsed link = ParseCourseLink(a, o, error); link != Parsed::NOT_MINE) {
            if (link == Parsed::FAILED) return false;
        } else {
            error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    // These checks wait for the end of the loop because an option may depend on one typed later,
    // such as --course before --replay. error is still as the caller passed it, since each failure
    // above returned at once.
    if (!ReplayOptionsAgree(o, error)) return false;
    if (!CheckAuthoringOptions(o, error)) return false;
    // A dump past the end would never be printed.
    if (o.frames >= 0 && !o.dumpFrames.empty() && *o.dumpFrames.rbegin() >= o.frames) {
        // The set is sorted, so rbegin gives the largest frame. With --frames 100, frames 0 to 99
        // run: 99 is accepted and 100 refused. Without --frames the value is -1 and the test is
        // skipped.
        error = "--dump-at " + std::to_string(*o.dumpFrames.rbegin()) +
                " is past the end of the run: --frames " + std::to_string(o.frames) +
                (o.frames ? " runs frames 0 to " + std::to_string(o.frames - 1)
                          : std::string(" runs none"));
        return false;
    }
    return true;
}

}  // namespace dg
