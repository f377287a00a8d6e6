#pragma once
#include <any>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"
#include "screens/screen_controller.h"

namespace dg {

class CourseSelectUI;
class CourseTileView;
class StateManager;
struct CourseTile;

// The story's home: the map of story courses, from which the player picks
// one and starts it. It also plays the pops after a first clear and, once
// per game, the reveal of the whole map.
class CourseSelectMenuScreen : public ScreenController {
  public:
    void Start(std::any data) override;
    Routine End() override;
    std::string TypeName() const override { return "CourseSelectMenuScreen"; }

    void HandleMovement();
    void HandleBackClick();
    void HandleStartClick();
    void HandleTileClick(const std::string& id);
    void MoveTo(const std::string& id, bool animate);
    // Desktop: moves the selection to the nearest shown tile that way.
    void HandleArrow(int dx, int dy);

    // Read by tests and the state dump.
    CourseSelectUI* ui() const { return _ui.get(); }
    const std::string& selectedCourseId() const { return _selectedCourseId; }
    bool dead() const { return _dead; }
    bool revealing() const { return _revealing; }
    const std::vector<CourseTileView*>& tileViews() const { return _tileViews; }
    CourseTileView* ViewAt(int x, int y) const;
    CourseTileView* ViewOf(const std::string& id) const;

    bool _ShouldReveal(const CourseTile& tile) const;

  private:
    dg::Routine InitialSetup();
    dg::Routine Reveal();
    bool Alive() const;
    void SetupView(CourseTileView& view, const CourseTile& tile);
    void Select(const CourseTile& tile);

    Ref<CourseSelectUI> _ui;
    std::string _selectedCourseId;
    bool _dead = false;
    std::vector<CourseTileView*> _tileViews;  // in creation order: row by row
    std::vector<CourseTileView*> _viewGrid;   // [x * height + y], as the map's tiles
    bool _revealing = false;
    int _width = 0, _height = 0;
};

}  // namespace dg
