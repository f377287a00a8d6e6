#pragma once

namespace dg {

// When a run ends on its own, checked once a frame while it runs. A crash
// and the finish come from the car; these are the rest, in this order: a
// timed course that ran out of time is lost even in the frame the boss falls.
class RunRules {
  public:
    enum class Verdict { None, OutOfTime, BossDefeated };

    bool useDuration = false;  // the course has a time limit
    int duration = 0;          // seconds, when it has
    double startAt = 0;        // the game clock at the tap

    float TimeLeft(double now) const { return static_cast<float>(startAt + duration - now); }
    Verdict Judge(double now, int bossHP) const {
        if (useDuration && TimeLeft(now) < 0) return Verdict::OutOfTime;
        if (bossHP <= 0) return Verdict::BossDefeated;
        return Verdict::None;
    }
};

}  // namespace dg
