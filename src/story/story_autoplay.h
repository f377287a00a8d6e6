#pragma once
#include <functional>
#include <string>

namespace dg {

class CourseEditor;

// Development: every story course plays itself to a win through the real
// screens, so that the whole story can be finished headless. A run source
// may replay a stored winning run; without one (or when it has no run for
// the course), the run is judged a win once it has driven for a moment.
class StoryAutoPlay {
  public:
    static constexpr double START_AFTER = 0.25;  // seconds in pre-play
    static constexpr double DRIVE_FOR = 0.4;     // seconds of driving before the win
    static constexpr double SUMMARY_FOR = 0.5;   // seconds the summary stays

    // Replays the stored winning run of `courseId` into `editor`, starting
    // from pre-play; false when there is none.
    static inline std::function<bool(CourseEditor& editor, const std::string& courseId)> replay;

    static void Install();
    static void Uninstall();
    // How many courses it has won since installed.
    static int wins() { return _wins; }

  private:
    static inline int _wins = 0;
};

}  // namespace dg
