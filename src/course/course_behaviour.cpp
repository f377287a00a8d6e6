/*
 * Keeps an object's main behaviour off until Activate is called, and reports boss-band objects as
 * locked until the clock reaches the course's activateBossAt, or 1e8 with no live course.
 */
#include "course/course_behaviour.h"

#include "course/course.h"
#include "platform/game_clock.h"

namespace dg {

void CourseBehaviour::OnCreate() {
    if (behaviour) behaviour->SetEnabled(_activated);
}

void CourseBehaviour::Activate() {
    _activated = true;
    if (behaviour) behaviour->SetEnabled(true);
}

void CourseBehaviour::Deactivate() {
    if (behaviour) behaviour->SetEnabled(false);
}

bool CourseBehaviour::Locked() const {
    if (!isBoss) return false;
    const Course* course = Course::Current();
    return GameClock::Time() < (course ? course->activateBossAt : 1e8);
}

}  // namespace dg
