#pragma once
#include <functional>
#include <string>
#include <vector>

#include "course/course_model.h"
#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/routine.h"

namespace dg {

struct PieceState;

class CourseSection;

// The playable world built from a course model: one section, or for a fight
// course a start band, sixteen shuffled middle bands and a boss band that
// hovers ahead of the car. Objects stay inert until Activate.
class Course : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    static constexpr int FIGHT_START_SIZE = 60;
    static constexpr int FIGHT_SEGMENT_SIZE = 60;
    static constexpr int FIGHT_BOSS_SIZE = 60;
    static constexpr int MAX_BOSS_HP = 6;

    // The fight's state, the course's own: every world has its course.
    int bossHP = MAX_BOSS_HP;
    double activateBossAt = 1e8;
    std::vector<Ref<Node>> disappearTiles;

    // The live course of the current scene (the last one built there), or
    // null: what the pieces of a course reach it through.
    static Course* Current();
    // Makes this the current scene's live course (building it does).
    void MakeCurrent();

    // Finds the current car's node (the driving code installs it at start-up;
    // it looks in the current scene); none: no car.
    static inline std::function<Node*()> findCar;
    // Plays a sound clip of the asset table by name (the audio code installs it).
    static inline std::function<void(const std::string&)> playSound;

    Course() { _hooks = kPhysicsHook; }

    static Course* Create(const CourseModel& model);
    void Setup(const CourseModel& model);
    int Width() const { return _width; }

    // Hides every start and finish arrow and turns clamps into platforms.
    void ClearEditorWidget();
    // Arms every course object and platform.
    void Activate();
    void ResetBossPosition(bool force);
    void BossDestructionAnimation();
    Routine _DestructionRoutine();
    void Dispose();

    // A strike of a friendly missile on the boss.
    void HitBoss();

    void OnPhysics() override { ResetBossPosition(false); }

    const std::vector<CourseSection*>& sections() const { return _sections; }
    CourseSection* bossSection() const { return _bossSection; }
    int explosionCount() const { return _explosions; }

  private:
    void CreateBox(float x, float y, float width, float height);
    // Each band index four times: four passes, each in a fresh random order.
    static std::vector<int> RandomizeSegments(int bandCount);

    std::vector<CourseSection*> _sections;
    int _width = 0;
    CourseSection* _bossSection = nullptr;
    float _bossSpeed = 0;
    double _moveBossUpAt = 1e8;
    int _cacheLastBossHP = MAX_BOSS_HP;
    int _explosions = 0;
};

}  // namespace dg
