#pragma once
#include <string>

#include "platform/color.h"
#include "platform/ref.h"
#include "platform/signal.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class Label;
class Image;

// A one-line text field. A click (or ActivateInputField) gives it the
// focus; while focused it takes the text typed each frame, Backspace deletes
// the last character and Return submits. A press elsewhere ends the edit.
// `textLabel` shows the text (rich tags shown as typed), `placeholder` shows
// while the text is empty, and a blinking caret follows the text's end.
class InputField : public UIBehaviour, public IPointerClick, public ISelect {
  public:
    Ref<Label> textLabel;
    Ref<Label> placeholder;
    int characterLimit = 0;        // in characters; 0: none
    float caretBlinkRate = 0.85f;  // blinks per second
    float caretWidth = 3;          // canvas units
    Color caretColor{0.2f, 0.2f, 0.2f, 1};

    Signal<const std::string&> onValueChanged;
    Signal<const std::string&> onSubmit;   // Return pressed
    Signal<const std::string&> onEndEdit;  // focus lost or submitted

    InputField() : UIBehaviour(UIRole::Other, kFrameHook) {}

    const std::string& text() const { return _text; }
    // Replaces the text (cut to the character limit), raising onValueChanged when it changes.
    void SetText(const std::string& text);
    // Replaces the text without raising onValueChanged.
    void SetTextWithoutNotify(const std::string& text);
    bool isFocused() const { return _focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Whether the caret shows this frame (it blinks while focused).
    bool caretVisible() const;

    void OnPointerClick(PointerEvent& e) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnStart() override;
    void OnFrame() override;

  private:
    void Refresh();
    void UpdateCaret();
    std::string Limited(const std::string& text) const;

    std::string _text;
    bool _focused = false;
    double _focusTime = 0;
    Ref<Node> _caret;
    Ref<Image> _caretImage;
};

}  // namespace dg
