#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>

#include "course/run_file.h"

namespace dg {

class CourseEditor;

// Development: every story course plays itself to a win through the real
// screens, so that the whole story can be finished headless. A course with
// a stored winning run replays it into the live editor: the build gets the
// run's seed and clock, and each frame gets the run's pointer before the
// loop moves. A course without one (or whose run cannot be replayed here)
// says so on the error stream and is judged a win once it has driven for a
// moment.
class StoryAutoPlay {
  public:
    static constexpr double START_AFTER = 0.25;  // seconds in pre-play
    static constexpr double DRIVE_FOR = 0.4;     // seconds of driving before the win
    static constexpr double SUMMARY_FOR = 0.5;   // seconds the summary stays
    // Frames to wait for the loop to stand where the run's build stood.
    static constexpr int ALIGN_FRAMES = 60;

    // `runFolder` holds a campaign table and its stored runs; empty: every
    // course wins on its own, without a word.
    static void Install(const std::string& runFolder = "");
    static void Uninstall();

    // How many courses it has won since installed: by their stored runs, and
    // on their own.
    static int wins() { return _replayWins + _fallbacks; }
    static int replayWins() { return _replayWins; }
    static int fallbacks() { return _fallbacks; }

    // The stored run a course (or final section) plays: its own, or the
    // first band order of a fight. Nothing when the folder holds none.
    static std::optional<Run> StoredRun(const std::string& courseId);

  private:
    static inline std::string _folder;
    static inline std::map<std::string, std::string> _runFiles;  // id: run file
    static inline std::set<std::string> _lost;  // replayed and lost: on its own from now on
    static inline int _replayWins = 0;
    static inline int _fallbacks = 0;
    friend struct StoryAutoPlayAccess;
};

}  // namespace dg
