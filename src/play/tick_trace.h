#pragma once
#include <cstddef>
#include <string>

namespace dg {

class PlayWorld;

// The state of a run after every physics tick, one line a tick, every float
// as an exact hex float (%a): two builds, or two worlds, played a run the
// same only when their traces are byte for byte the same. A line reads
//
//   frame F t T car X Y heading H speed VX VY control C drift D dead D
//   power P UNTIL invulnerable I UNTIL float UNTIL bossHP N phase NAME
//
// (on one line; "car none" stands for everything from "car" to "float UNTIL"
// while there is no car).
class TickTrace {
  public:
    // Adds the line of the tick that just ended in `world`, which is current.
    void Write(PlayWorld& world);

    const std::string& text() const { return _text; }
    size_t ticks() const { return _ticks; }

  private:
    std::string _text;
    size_t _ticks = 0;
};

}  // namespace dg
