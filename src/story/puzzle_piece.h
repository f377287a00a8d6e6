#pragma once
#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace dg {

class Node;

// The piece that flies between a boss and the final course on the map: it
// pops up over its start, holds, then arcs to its target while shrinking.
class PuzzlePiece : public Behaviour {
  public:
    static constexpr float APPEARANCE = 0.5f;
    static constexpr float WAIT = 1.0f;
    static constexpr float MOVE = 0.6f;
    static constexpr float TOTAL_DURATION = APPEARANCE + WAIT + MOVE;

    PuzzlePiece() { _hooks = 0; }

    static Template Template_();
    // A piece under `container` flying from `start` to `target` (both nodes
    // with rect transforms); null without a template.
    static PuzzlePiece* Show(Node& container, const Node& start, const Node& target);

    Vec2 start() const { return _start; }
    Vec2 middle() const { return _middle; }
    Vec2 end() const { return _end; }

  private:
    dg::Routine Routine();
    Vec2 _start, _middle, _end;
};

}  // namespace dg
