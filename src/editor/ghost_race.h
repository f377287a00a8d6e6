#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "course/run_file.h"
#include "platform/behaviour.h"
#include "platform/color.h"
#include "platform/ref.h"

namespace dg {

class CourseEditor;
class Course;
class Ghost;
class Label;
class Node;
class PressButton;

// A run to race and what the player is told it is ("Your best").
struct GhostEntry {
    std::string name;
    Run run;
    Color color;
};

// Races recorded runs beside the editor's player: for every build for play
// each entry becomes a Ghost in a world of its own, stepped once per player
// frame after the editor has judged it (late in the frame), and drawn in the
// player's scene as a translucent car with its skid marks. Nothing of the
// player's world is read to step a ghost, only whether the run waits, goes
// or has ended.
class GhostRace : public Behaviour {
  public:
    // A race over `editor`, on a node of the current scene; `uiRoot` takes
    // its run pill and its summary button (none: headless hosts).
    static GhostRace* Attach(CourseEditor& editor, Node* uiRoot);

    // The runs the next build races (an empty list: none).
    void SetGhosts(std::vector<GhostEntry> ghosts) { _entries = std::move(ghosts); }
    const std::vector<GhostEntry>& entries() const { return _entries; }
    // The ghosts of the build now played (those whose run fits the course).
    const std::vector<std::unique_ptr<Ghost>>& ghosts() const { return _ghosts; }
    // The player's winning run beat every ghost it raced.
    bool beaten() const { return _beaten; }

    // The player won: the host keeps the run and answers whether it was a
    // new best (which then offers racing it at once).
    std::function<bool(const Run& won)> onWin;
    // "Race the new best" was pressed.
    std::function<void()> onRaceBest;

    void OnLateFrame() override;
    void OnDestroy() override;

    // The summary's button, for hosts and tests.
    PressButton* raceBestButton() const { return _raceBest; }
    Label* hitsText() const { return _hits; }

  private:
    bool EditorAlive() const;
    void Rebuild(Course* built);
    void Step();
    void Draw();
    void Finish();
    void BuildUi(Node& root);
    void ShowUi();

    CourseEditor* _editor = nullptr;
    std::vector<GhostEntry> _entries;
    std::vector<std::unique_ptr<Ghost>> _ghosts;
    std::vector<Ref<Node>> _cars;
    Ref<Node> _marks;
    std::vector<int> _markCounts;
    Ref<Course> _built;
    const Course* _builtAt = nullptr;
    bool _finished = false;
    bool _beaten = false;
    // The interface.
    Ref<Node> _hitsPill, _buttonNode;
    Label* _hits = nullptr;
    PressButton* _raceBest = nullptr;
};

}  // namespace dg
