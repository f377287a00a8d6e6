#pragma once
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/template.h"
#include "story/course_progress_type.h"

namespace dg {

class Image;
class Label;
class Node;
class PressButton;
class StateManager;
struct CourseTile;

// One cell of the course select map: a face coloured by progress, the
// course number, and the marks of bosses, locks and beaten bosses.
class CourseTileView : public Behaviour {
  public:
    static constexpr float REVEAL_DURATION = 0.45f;

    Node* locked = nullptr;
    Node* trackIcon = nullptr;
    Node* shine = nullptr;
    PressButton* button = nullptr;
    Label* idText = nullptr;
    Node* glow = nullptr;
    Label* puzzleCountText = nullptr;
    // The best time left on a cleared course; hidden when none is known.
    Label* timeText = nullptr;
    Image* medalMark = nullptr;  // the medal won here, in its colour
    // The final course's mark, and the pulse that invites to a course that
    // can be played next.
    Node* finalIcon = nullptr;
    Node* next = nullptr;

    CourseTileView() { _hooks = kFrameHook; }

    // The tile template, built in code.
    static Template Template_();

    // Shows `tile` as `state` says; `onClick` receives the course id.
    void Setup(const CourseTile& tile, std::function<void(const std::string&)> onClick,
               StateManager* state);
    void Hide();
    void RevealAnimation();
    bool animating() const { return _animating; }

    const std::string& id() const { return _id; }
    int x() const { return _x; }
    int y() const { return _y; }
    // Whether the face shows (what the player sees of the tile).
    bool FaceShown() const;

    static bool Shine(CourseProgressType progress, bool boss);
    static Color GetColor(CourseProgressType progress, bool boss);
    static std::string PuzzleCountText(int beaten, int count);
    static std::string PuzzleCountTextNoColor(int beaten, int count);

    void OnFrame() override;

  private:
    bool _animating = false;
    double _startRevealAt = -1;
    double _endRevealAt = 0;
    std::string _id;
    int _x = -1, _y = -1;
};

// A halo that grows and fades for PULSE_DURATION every PULSE_PERIOD, the
// first time one period after it starts. It lifts itself one level up, so
// that it draws behind its tile's face rather than over it.
class CourseTileHalo : public Behaviour {
  public:
    static constexpr float PULSE_PERIOD = 3.0f;
    static constexpr float PULSE_DURATION = 0.9f;

    Image* image = nullptr;

    CourseTileHalo() { _hooks = kFrameHook; }
    void OnStart() override;
    void OnFrame() override;

  private:
    double _startAt = 0;
};

}  // namespace dg
