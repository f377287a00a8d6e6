#pragma once
#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Node;
class Scene;

// How a ghost is drawn in the player's scene: a translucent car in its
// colour, and its skid marks fainter than the player's.
struct GhostLook {
    static constexpr float CAR_ALPHA = 0.45f;
    static constexpr float MARK_ALPHA = 0.22f;

    // The car's look, in the ghost's colour: body and wheels, no power-up bar.
    static Node* BuildCar(Scene& scene, Node& parent, Color color);
    // Puts the car where the ghost's is.
    static void Place(Node& car, Vec2 at, float heading);
    // One skid mark at `at` (world units), under `parent`.
    static Node* AddMark(Scene& scene, Node& parent, Vec2 at);
};

}  // namespace dg
