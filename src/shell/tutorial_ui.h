#pragma once
#include <string>

#include "driving/car_fetcher.h"
#include "platform/behaviour.h"
#include "platform/routine.h"
#include "platform/template.h"

namespace dg {

struct Assets;
class Label;
class Node;
class ValueAnimator;

// One checkpoint of the driving tutorial: a ring on the band whose tick
// pops in, with a white halo, the first time the car passes through it.
class TutorialNode : public Behaviour {
  public:
    static constexpr float APPEAR_DURATION = 0.6f;
    static constexpr float TRIGGER_SIZE = 4.0f;

    Node* tickGO = nullptr;

    TutorialNode() { _hooks = 0; }

    static Template Template_();
    static dg::Routine AppearRoutine(Node* node, float duration);
    // Eases 0 to 1 with a slow start and end.
    static float Tween(float t);
    // The pop past full size and back: 1.2 at three quarters, then 1.
    static float PopScale(float t);

    bool done() const { return _done; }

    void OnStart() override;
    void OnTriggerEnter(Collider& other) override;

  private:
    bool _done = false;
};

// The tutorial's instruction card; it pops in and out, and shows where the
// thumb steers.
class TutorialUI : public Behaviour {
  public:
    static constexpr float SHOW_DURATION = 0.4f;

    Node* instructionContainer = nullptr;
    Label* instructionText = nullptr;

    TutorialUI() { _hooks = kFrameHook | kOverlayHook; }

    static Template Template_();

    void Initialize();
    void ShowText(const std::string& text);
    void HideText();
    void Scale(float t);
    static float Tween(float t) { return TutorialNode::Tween(t); }

    void OnStart() override { Initialize(); }
    void OnFrame() override;
    void OnOverlay() override;

  private:
    ValueAnimator* _animator = nullptr;
    driving::CarFetcher _car;
};

// The tutorial's templates: the checkpoint and the instruction card.
void RegisterTutorialTemplates(Assets& assets);

}  // namespace dg
