#pragma once
#include <string>
#include <vector>

#include "platform/behaviour.h"

namespace dg {

class CourseSelectMenuScreen;
class ScreenController;

// Development: plays the whole story through the real screens, headless or
// not. From the main menu it opens the story, finishes the tutorial, picks
// on the map the first course it can see and start (in map order), lets
// each story course play itself to a win, starts the reveal when only the
// final is left, plays the final's sections and the ending, and returns to
// the main menu, where it stops.
class StoryPlaythrough : public Behaviour {
  public:
    static constexpr double MAP_PAUSE = 0.8;     // seconds to watch the map's pops
    static constexpr double REVEAL_PAUSE = 9.5;  // the reveal from its tap to the last pop
    static constexpr double ENDING_PAUSE = 1;

    StoryPlaythrough() { _hooks = kFrameHook; }

    // What it did, in order ("tutorial", "start 142", "reveal", "ending", "done").
    const std::vector<std::string>& log() const { return _log; }
    bool finished() const { return _finished; }
    // Whether any playthrough of this process reached "done": a run that
    // ends before it is no success.
    static inline bool anyFinished = false;

    // The course the map would start next: the first tile in map order whose
    // face shows and that can be played and is not cleared yet; the final
    // once the rest is done. Empty when there is none.
    static std::string NextCourse(const CourseSelectMenuScreen& map);

    void OnFrame() override;

  private:
    void Note(const std::string& what);
    void OnMap(CourseSelectMenuScreen& map);

    ScreenController* _screen = nullptr;
    double _since = 0;  // when the current screen was first seen
    double _waitUntil = 0;
    bool _finished = false;
    std::vector<std::string> _log;
};

}  // namespace dg
