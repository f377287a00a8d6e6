/*
 * Turns the state of a play world into one line of text per call, appended to a growing string.
 * Write emits it in pieces: the clock, then the car or its absence, then boss health and phase,
 * which end the line. Frame and time come from GameClock but the rest from the world passed in, so
 * that world has to be the current one for the two to belong together.
 */
#include "play/tick_trace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "driving/car.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "play/play_world.h"

namespace dg {

namespace {

const char* PhaseName(PlayWorld::Phase phase) {
    switch (phase) {
        case PlayWorld::Phase::Empty:
            return "empty";
        case PlayWorld::Phase::Waiting:
            return "waiting";
        case PlayWorld::Phase::Running:
            return "running";
        case PlayWorld::Phase::Won:
            return "won";
        case PlayWorld::Phase::Lost:
            return "lost";
    }
    return "?";
}

void Append(std::string& out, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, not what fitted: a 600-character result
    // appends 511, and a negative one, an error, appends nothing.
    if (n > 0) out.append(text, std::min(static_cast<size_t>(n), sizeof text - 1));
}

}  // namespace

void TickTrace::Write(PlayWorld& world) {
    ++_ticks;
    Append(_text, "frame %lld t %a", static_cast<long long>(GameClock::FrameCount()),
           GameClock::PhysicsTime());
    if (const driving::Car* car = world.car()) {
        const Node& n = car->node();
        const Vec3 at = n.WorldPosition();
        const Vec2 v = car->speed();
        // Floats widen to double exactly, so %a shows every bit.
        Append(_text, " car %a %a heading %a speed %a %a control %a drift %d dead %d", double(at.x),
               double(at.y), double(n.localRotation), double(v.x), double(v.y),
               double(car->control()), car->drifting() ? 1 : 0, car->dead() ? 1 : 0);
        Append(_text, " power %d %a invulnerable %d %a float %a",
               static_cast<int>(car->heldPowerUp()), double(car->powerUpUntil()),
               car->Invulnerable() ? 1 : 0, double(car->invulnerableUntil()),
               double(car->floatUntil()));
    } else {
        _text += " car none";
    }
    Append(_text, " bossHP %d phase %s\n", world.bossHP(), PhaseName(world.phase()));
}

}  // namespace dg
