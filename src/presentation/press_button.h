#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/ui/clickable.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class Graphic;
class Label;
class RectTransform;

// Callbacks without arguments that can be removed one by one.
class ClickEvent {
  public:
    using Id = int;
    Id Add(std::function<void()> callback);
    void Remove(Id id);
    void Clear() { _callbacks.clear(); }
    bool empty() const { return _callbacks.empty(); }
    size_t size() const { return _callbacks.size(); }
    void Invoke();

  private:
    std::vector<std::pair<Id, std::function<void()>>> _callbacks;
    Id _nextId = 0;
};

// The game's one button: a raised face over its shadow that sinks when
// pressed. A release outside it, or after a drag, does not click; drags go
// on to the ancestors so a button inside a list still scrolls the list.
class PressButton : public UIBehaviour,
                    public IPointerDown,
                    public IPointerUp,
                    public IPointerExit,
                    public IBeginDrag,
                    public IDrag,
                    public IEndDrag,
                    public Clickable {
  public:
    static constexpr float OFFSET = 4;  // press depth for a depthFactor of 1
    static constexpr Color shadowColor{0.6f, 0.6f, 0.6f, 1};
    static constexpr float PRESS_DURATION = 0.1f;

    ClickEvent onClick;
    float depthFactor = 1;
    Graphic* topGraphic = nullptr;
    Graphic* shadowGraphic = nullptr;
    RectTransform* topRect = nullptr;
    RectTransform* shadowRect = nullptr;
    Label* text = nullptr;
    std::string clip;  // empty: the default button sound
    bool showEffect = true;

    PressButton() : UIBehaviour(UIRole::Other, kFrameHook) {}

    void Enable();
    void Disable();
    void RemoveAllListener() { onClick.Clear(); }
    void SetColor(Color c);
    void ShowAsPressed(Color c);
    void ShowAsFree();
    void ShowPressed();
    void ShowNormal();
    void Set(float t);

    bool isEnabled() const { return _enabled; }
    bool isHeldDown() const { return _heldDown; }
    // The press offset now: 0 up, 1 fully down.
    float CurrentOffset() const;

    void OnStart() override;
    void OnFrame() override;
    void OnPointerDown(PointerEvent& e) override;
    void OnPointerUp(PointerEvent& e) override;
    void OnPointerExit(PointerEvent& e) override;
    void OnBeginDrag(PointerEvent& e) override;
    void OnDrag(PointerEvent& e) override;
    void OnEndDrag(PointerEvent& e) override;

    bool clickableEnabled() const override { return _enabled; }
    // Icon-only buttons are listed by their node's name.
    std::string clickableCaption() const override;

  private:
    void Initialize();
    void MoveTo(float offset);

    bool _enabled = true;
    bool _heldDown = false;
    bool _ignoreNextClick = false;
    bool _initialized = false;
    float _startAt = -1;
    float _endAt = 0;
    float _startOffset = 0;
    float _endOffset = 0;
    float _cacheTextHeight = 0;
    float _cacheTopHeight = 0;
};

}  // namespace dg
