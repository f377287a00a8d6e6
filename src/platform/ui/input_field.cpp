/*
 * Edits a line of text from the keyboard while focused and shows it through a label, a placeholder
 * and a caret node. OnFrame collects the frame's typing into a copy and commits it through
 * SetText, which enforces the limit, updates the labels and raises the change signal. Focus comes
 * and goes through ActivateInputField and DeactivateInputField, whether called directly, by a
 * click or by selection events.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rich_text.h"

namespace dg {

namespace {
// Removes one whole UTF-8 character: for the bytes C3 A9 it drops the continuation byte A9, then
// the lead byte C3, and stops. Empty text stays empty.
void PopCodepoint(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;  // stop after the lead byte
    }
}
}  // namespace

std::string InputField::Limited(const std::string& text) const {
    if (characterLimit <= 0) return text;
    // The limit counts code points, not bytes, so a cut cannot split a multi-byte character.
    std::u32string cps = DecodeUtf8(text);
    if (cps.size() <= static_cast<size_t>(characterLimit)) return text;
    std::string out;
    for (size_t i = 0; i < static_cast<size_t>(characterLimit); ++i) AppendUtf8(out, cps[i]);
    return out;
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    _text = Limited(text);
    Refresh();
}

void InputField::SetText(const std::string& text) {
    std::string limited = Limited(text);
    // Compares after cutting, so extra characters beyond the limit raise no signal when the kept
    // part is unchanged.
    if (limited == _text) return;
    _text = limited;
    Refresh();
    onValueChanged.Emit(_text);
}

void InputField::ActivateInputField() {
    if (_focused) return;
    // Set before SetSelected, so a call coming back through OnSelect returns at the guard above.
    _focused = true;
    _focusTime = GameClock::TimePrecise();
    if (auto* es = EventSystem::current(); es && es->selected() != this) es->SetSelected(this);
    UpdateCaret();
}

void InputField::DeactivateInputField() {
    if (!_focused) return;
    // Cleared first for the same reason: a nested call through OnDeselect returns early and
    // onEndEdit is raised once.
    _focused = false;
    UpdateCaret();
    if (auto* es = EventSystem::current(); es && es->selected() == this) es->SetSelected(nullptr);
    onEndEdit.Emit(_text);
}

bool InputField::caretVisible() const {
    if (!_focused) return false;
    if (caretBlinkRate <= 0) return true;
    double period = 1.0 / caretBlinkRate;
    double phase = std::fmod(GameClock::TimePrecise() - _focusTime, period);
    // The caret shows for the first half of each period counted from the focus time. At 0.85
    // blinks per second that is about 0.59 of every 1.18 seconds.
    return phase < period * 0.5;
}

void InputField::OnPointerClick(PointerEvent&) {
    ActivateInputField();
}
void InputField::OnSelect() {
    ActivateInputField();
}
void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnStart() {
    if (Label* l = textLabel.get()) l->richText = false;
    Refresh();
}

void InputField::OnFrame() {
    if (_focused) {
        std::string edited = _text;
        bool erased = false, submitted = false;
        for (char32_t cp : DecodeUtf8(Input::inputString())) {
            if (cp == '\b') {
                PopCodepoint(edited);
                erased = true;
            } else if (cp == '\r' || cp == '\n') {
                submitted = true;
                // Characters after a line break in the same frame are dropped.
                break;
            } else if (cp >= 0x20 && cp != 0x7F) {
                std::string more = edited;
                AppendUtf8(more, cp);
                if (Limited(more) == more) edited = more;
            }
        }
        // A backspace may arrive as a typed character or only as a key press; the flag keeps one
        // press from erasing twice.
        if (!erased && Input::GetKeyDown(Key::Backspace)) PopCodepoint(edited);
        if (Input::GetKeyDown(Key::Return)) submitted = true;
        // Committed before the submit signal, so listeners receive the text including this frame's
        // typing.
        SetText(edited);
        if (submitted) {
            onSubmit.Emit(_text);
            DeactivateInputField();
        }
    }
    UpdateCaret();
}

void InputField::Refresh() {
    if (Label* l = textLabel.get()) l->text = _text;
    if (Label* p = placeholder.get()) p->node().SetActive(_text.empty());
}

void InputField::UpdateCaret() {
    Label* label = textLabel.get();
    if (!label) return;
    if (!_caret) {
        // The caret is made on first use as a child of the label, so it shares the label's space.
        // It takes no pointer hits.
        Node* n = scene().CreateNode("Caret", &label->node());
        n->AddBehaviour<RectTransform>();
        Image* img = n->AddBehaviour<Image>();
        img->raycastTarget = false;
        _caret = Ref<Node>(n);
        _caretImage = Ref<Image>(img);
    }
    Node* n = _caret.get();
    auto* rt = n->GetBehaviour<RectTransform>();
    n->SetActive(caretVisible());
    if (!rt || !caretVisible()) return;
    const TextLayout& layout = label->Layout(NodeRect(label->node()));
    auto* lrt = label->node().GetBehaviour<RectTransform>();
    Vec2 origin = lrt ? lrt->pivot : Vec2{0.5f, 0.5f};
    rt->SetAnchors(origin, origin);  // the anchor point is the label's own origin
    rt->pivot = {0, 0};
    // With the pivot at the bottom left, the caret starts one descent below the baseline and rises
    // to the ascent.
    rt->anchoredPosition = {layout.caret.x, layout.caret.y - layout.caretDescent};
    rt->sizeDelta = {caretWidth, layout.caretAscent + layout.caretDescent};
    if (Image* img = _caretImage.get()) img->color = caretColor;
}

}  // namespace dg
