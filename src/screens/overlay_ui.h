#pragma once
#include <memory>

#include "platform/behaviour.h"
#include "platform/ref.h"
#include "platform/render/material.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace dg {

class ValueAnimator;

// The full-screen cover of screen transitions. Its material's "_Scale"
// grows a turning shape from nothing (0) to covering the display (300).
class OverlayUI : public Behaviour {
  public:
    static constexpr float DURATION = 1.0f;
    static inline OverlayUI* instance = nullptr;

    Node* spinner = nullptr;

    static Routine Cover();
    static Routine Hide();
    void Initialize();
    void SetSize(float t);

    void OnFrame() override;
    void OnDestroy() override;

    // The cover as drawn: the private material copy and the cover level.
    const std::shared_ptr<Material>& material() const { return _material; }
    float coverLevel() const;
    bool hiding() const { return _hiding; }

    // The overlay's template: a full-screen image with the overlay material
    // and a spinner child.
    static Template Template_();

  private:
    ValueAnimator* _sizeAnimator = nullptr;
    ValueAnimator* _alphaAnimator = nullptr;
    std::shared_ptr<Material> _material;
    float _startAt = 0;
    bool _hiding = false;
};

}  // namespace dg
