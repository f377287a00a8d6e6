#include "online/submit_ui.h"

#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "presentation/press_button.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
// Spaces, tabs, line breaks and the other control characters of ASCII.
bool Blank(unsigned char c) {
    return c <= ' ' || c == 0x7F;
}
}  // namespace

std::string SubmitUI::Trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && Blank(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && Blank(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

int SubmitUI::CharacterCount(const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;  // continuation bytes do not count
    return n;
}

std::string SubmitUI::CounterText(int count) {
    return std::to_string(count) + " / " + std::to_string(MAX_NAME);
}

void SubmitUI::OnStart() {
    Wire();
    Refresh();
}

void SubmitUI::Wire() {
    if (_wired) return;
    _wired = true;
    if (nameField) {
        nameField->characterLimit = MAX_NAME;
        nameField->onValueChanged.ConnectForever([this](const std::string&) { Refresh(); });
        nameField->onSubmit.ConnectForever([this](const std::string&) { Submit(); });
    }
    if (submitButton) submitButton->onClick.Add([this] { Submit(); });
}

void SubmitUI::SetName(const std::string& name) {
    Wire();
    if (nameField) nameField->SetTextWithoutNotify(name);
    Refresh();
}

std::string SubmitUI::Name() const {
    return nameField ? Trim(nameField->text()) : std::string();
}

void SubmitUI::Refresh() {
    const std::string name = Name();
    if (counterText) counterText->text = CounterText(CharacterCount(name));
    const bool ok = !name.empty();
    if (submitButton) {
        if (ok)
            submitButton->Enable();
        else
            submitButton->Disable();
        // A button that waits for a name fades, as the panel's disabled tools do.
        submitButton->SetColor(ok ? Style::ACCENT : Color::Hex(0xDCE0EA));
    }
    if (hintText) hintText->node().SetActive(!ok);
}

void SubmitUI::Submit() {
    if (!CanSubmit() || !onSubmit) return;
    // Once: the screen leaves, and a second tap must not submit twice.
    auto submit = std::move(onSubmit);
    onSubmit = nullptr;
    if (submitButton) submitButton->Disable();
    submit();
}

}  // namespace dg
