/*
 * Builds the sprites that show a ghost in the player's scene and moves its car. BuildCar makes the
 * node that Place later repositions; each AddMark call adds a separate node under the given
 * parent.
 */
#include "play/ghost_look.h"

#include "driving/car.h"
#include "platform/node.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"

namespace dg {

Node* GhostLook::BuildCar(Scene& scene, Node& parent, Color color) {
    Node* car = scene.CreateNode("GhostCar", &parent);
    for (Vec2 w : driving::Car::WHEELS) {
        Node* wheel = scene.CreateNode("Wheel", car);
        wheel->localPosition = {w.x, w.y * 1.3f, 0};
        AddSprite(*wheel, "round_rect_small", {0.8f, 0.36f}, Color{0.17f, 0.17f, 0.2f, CAR_ALPHA},
                  "OverParticle", 0);
    }
    Node* body = scene.CreateNode("Body", car);
    // Sorting order 1 puts the body over the wheels, which have 0.
    body->localPosition = {0, 0, -0.01f};
    AddSprite(*body, "car_body", {3.2f, 1.8f}, Color{color.r, color.g, color.b, CAR_ALPHA},
              "OverParticle", 1);
    return car;
}

// Sets the local position, so `at` is a world position only while the car's parent sits unturned
// and unscaled at the origin.
void GhostLook::Place(Node& car, Vec2 at, float heading) {
    car.localPosition = {at.x, at.y, -0.9f};
    car.localRotation = heading;
}

// The same holds for `parent` here.
Node* GhostLook::AddMark(Scene& scene, Node& parent, Vec2 at) {
    Node* mark = scene.CreateNode("GhostMark", &parent);
    mark->localPosition = {at.x, at.y, -0.01f};
    mark->localScale = {0.25f, 0.25f, 0.25f};
    auto* sprite = mark->AddBehaviour<SpriteRenderer>();
    sprite->SetSprite("skid_mark");
    sprite->color = Color{0, 0, 0, MARK_ALPHA};
    sprite->SetSortingLayer("OverTerrain");
    return mark;
}

}  // namespace dg
