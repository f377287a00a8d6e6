#pragma once
#include <functional>

#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/math.h"
#include "platform/signal.h"
#include "platform/template.h"

namespace dg {

class Label;
class Node;
class PressButton;
class RectTransform;
class ScrollRect;

// The course select map's interface: the scrolling map, the header with the
// back button and the boss counter, and the panel of the selected course.
class CourseSelectUI : public Behaviour {
  public:
    static constexpr float TILE_STEP = 120;  // interface units from tile to tile
    static constexpr float MOVE_DURATION = 0.2f;
    static constexpr float NO_DRAG_WINDOW = 0.8f;  // a glide this long never deselects

    Signal<> onDrag;
    // Desktop keys: an arrow (dx, dy with y up) and Enter.
    std::function<void(int, int)> onArrow;
    std::function<void()> onEnter;

    Color enableRunColor = Color::Hex(0xFFC93C);
    Color disableRunColor = Color::Hex(0xC9CCD6);
    PressButton* backButton = nullptr;
    Label* puzzleCountText = nullptr;
    Node* puzzleCountGroup = nullptr;  // the counter's pill
    ScrollRect* scrollRect = nullptr;
    RectTransform* scrollContent = nullptr;
    Node* tileContainer = nullptr;
    Template tileTemplate;
    Node* descriptionGO = nullptr;
    Label* courseNameText = nullptr;
    Label* courseInfoText = nullptr;
    PressButton* startButton = nullptr;
    // The medal rule with this course's times, and the ghosts' switch.
    Label* medalRuleText = nullptr;
    PressButton* ghostButton = nullptr;

    CourseSelectUI() { _hooks = kFrameHook; }

    static Template Template_();

    // Sizes the map for `width` by `height` tiles.
    void SetGridSize(int width, int height);
    // Where the tile at (x, y) sits in scrollContent.
    Vec2 TilePosition(int x, int y) const;

    void MoveTo(const Node& target, bool animate);
    void HandleMovement(Vec2 position);
    void ResetPosition(Vec2 position);
    bool moving() const { return _animating; }

    void OnStart() override;
    void OnFrame() override;

  private:
    void FitContent();

    int _width = 0, _height = 0;
    Vec2 _startPosition, _endPosition;
    double _startTime = 0, _endTime = 0;
    bool _animating = false;
    double _noDragUntil = -1;
    Signal<Vec2>::Token _scrollToken;
};

}  // namespace dg
