#pragma once
#include <memory>
#include <vector>

#include "platform/behaviour.h"
#include "platform/math.h"
#include "platform/template.h"

namespace dg {

class Material;
class SpriteRenderer;
class ValueAnimator;
struct Assets;

// The dark, half-transparent shape drawn at the car when a run ends: the
// view darkens around an opening on the car. Its material's "_Scale" sizes
// the drawn shape: 0 draws nothing, 1 leaves an opening around the car and
// 500 covers the view. On success it turns slowly; on failure it stays still
// and only the main sprite shows.
class FocusOverlay : public Behaviour {
  public:
    static constexpr float ANGLE = 15;         // degrees, at rest and when focusing
    static constexpr float SPIN_SPEED = 20;    // degrees per second, success only
    static constexpr float DEPTH = -4;         // in front of the car
    static constexpr float FOCUS_TIME = 0.6f;  // seconds
    static constexpr float FOCUS_ALPHA = 0.5f;
    static constexpr float COVER_TIME = 0.3f;  // seconds, also for hiding
    static constexpr float COVER_SCALE = 500;

    FocusOverlay() { _hooks = kFrameHook; }

    // Set by the template: the main darkening sprite and further sprites
    // drawn with the same material, each fainter than the last.
    SpriteRenderer* sprite = nullptr;
    std::vector<SpriteRenderer*> children;

    // Once: gives `sprite` and `children` a private copy of the material,
    // makes the animators, and rests at size 0, alpha 0 and 15 degrees.
    void Initialize();
    // Closes onto `position` (size 1, alpha 0.5) after `delay` seconds.
    void Focus(Vec2 position, float delay, bool fail);
    void Cover();  // size 500, alpha 1
    void Hide();   // size 0, alpha 0
    void SetSize(float t);
    void SetAlpha(float alpha);

    const Material* material() const { return _growMaterial.get(); }
    bool failed() const { return _fail; }
    double startAt() const { return _startAt; }

    void OnFrame() override;

    // The overlay's node: the darkening quad and its fainter children.
    static Template Template_();

  private:
    std::shared_ptr<Material> _growMaterial;
    ValueAnimator* _sizeAnimator = nullptr;
    ValueAnimator* _alphaAnimator = nullptr;
    double _startAt = 0;
    bool _fail = false;
};

// Fills the asset table's focus overlay and ring templates.
void RegisterCameraTemplates(Assets& assets);

}  // namespace dg
