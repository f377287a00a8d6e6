#pragma once
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "platform/ref.h"
#include "platform/routine.h"
#include "screens/screen_controller.h"

namespace dg {

class Course;
class CourseBackground;
class CourseModel;
class Node;
class PlayWorld;
class TutorialNode;
class TutorialUI;
namespace driving {
class Car;
}

// The driving tutorial: a straight band of ground with seventeen
// checkpoints, where a new player learns to steer before the story opens.
class TutorialScreen : public ScreenController {
  public:
    TutorialScreen();
    ~TutorialScreen() override;

    static constexpr int CHECKPOINTS = 17;
    static constexpr int SPAWN_ROW = 5;
    static constexpr int WIN_MARGIN = 8;  // a car this close to the top has made it
    // Its cards say how to steer in the player's chosen way
    // (HintText(PlayerSettings::Hint()), services/steering_hint_text.h).
    static std::string WinText(const char* carryOn);

    void Start(std::any data) override;
    dg::Routine End() override;
    std::string TypeName() const override { return "TutorialScreen"; }

    void RespawnCar();
    void HandleWin() { _win = true; }
    // What the first touch and the press after the win do (the story's
    // play-through uses them).
    void Drive();
    void Finish();

    // The band of ground and the finish, without a start.
    static CourseModel BuildCourse();
    // Where checkpoint j sits, for r drawn from -10 to 10: it wanders
    // further from the middle as j grows.
    static float CheckpointX(int j, float r);
    // The row a crashed car comes back on: where it crashed, kept on the ground.
    int SpawnRow(float crashedY) const;

    // Read by tests.
    driving::Car* car() const { return _car.get(); }
    bool won() const { return _win; }
    int height() const { return _height; }
    const std::vector<Ref<TutorialNode>>& checkpoints() const { return _checkpoints; }
    TutorialUI* ui() const { return _ui.get(); }

  private:
    dg::Routine Routine();
    dg::Routine CameraRoutine();

    Ref<Node> _background;
    // The band and the car, in the game's scene as every host's world.
    std::unique_ptr<PlayWorld> _world;
    Course* _course = nullptr;
    int _height = 0;
    Ref<driving::Car> _car;
    Ref<TutorialUI> _ui;
    std::vector<Ref<TutorialNode>> _checkpoints;
    bool _win = false;
};

}  // namespace dg
