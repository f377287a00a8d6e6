#pragma once
#include <functional>
#include <string>

#include "platform/behaviour.h"
#include "platform/template.h"

namespace dg {

class InputField;
class Label;
class PressButton;

// The naming screen shown after a successful submission run: a name field
// and the submit button. The name is trimmed; a blank one cannot be
// submitted, and at most MAX_NAME characters fit, as the counter shows.
class SubmitUI : public Behaviour {
  public:
    static constexpr int MAX_NAME = 32;

    InputField* nameField = nullptr;
    PressButton* submitButton = nullptr;
    Label* counterText = nullptr;  // "12 / 32"
    Label* hintText = nullptr;     // says why submit waits

    SubmitUI() { _hooks = 0; }

    static Template Template_();

    // Fills the field (cut to MAX_NAME characters) and refreshes the counter
    // and the button.
    void SetName(const std::string& name);
    // The field's text, trimmed: what is submitted.
    std::string Name() const;
    bool CanSubmit() const { return !Name().empty(); }
    // Called by the submit button (and Return in the field) with a usable name.
    std::function<void()> onSubmit;

    // Whitespace and control characters cut from both ends of `text`.
    static std::string Trim(const std::string& text);
    // Characters (not bytes) of UTF-8 text.
    static int CharacterCount(const std::string& text);
    static std::string CounterText(int count);

    void OnStart() override;
    void Refresh();

  private:
    void Submit();
    void Wire();
    bool _wired = false;
};

}  // namespace dg
