#pragma once
#include "platform/behaviour.h"
#include "platform/color.h"

namespace dg {
class SpriteRenderer;
}  // namespace dg

namespace dg {
struct PieceState;
}  // namespace dg

namespace dg::driving {

// Ephemeral ground: once the car has driven on it, it and its neighbours
// fade out over a second and vanish.
class DisappearTile : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    static constexpr float DURATION = 1.0f;

    DisappearTile() { _hooks = kFrameHook; }

    // Starts (or restarts) the fade of this tile and of every course tile
    // closer than 3.
    void Delete();
    bool dying() const { return _dieAt != 0; }

    void OnStart() override;
    void OnFrame() override;

  private:
    void StartDying(float now);

    SpriteRenderer* _renderer = nullptr;
    float _dieAt = 0;
    Color _color;
};

}  // namespace dg::driving
