/*
 * Moves the editor panel's bars and keeps its palette in step with the selected entity or tool.
 * Each bar has an animator whose value runs between out of view and in view; the layout and tool
 * methods only set targets, and OnFrame turns the current values into y positions. Initialize has
 * to run first, since it creates the animators and palette rows, and until then the slides are
 * skipped. Widgets are looked up through pointers that may be null, so a panel with only part of
 * its layout still works.
 */
#include "editor/course_editor_ui.h"

#include <algorithm>

#include "course/course.h"
#include "course/entity_info.h"
#include "editor/entity_option_row_view.h"
#include "editor/entity_option_view.h"
#include "editor/panel_colors.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/press_button.h"
#include "presentation/value_animator.h"
#include "services/player_settings.h"
#include "services/steering_hint_text.h"

namespace dg {

namespace {
void SetY(RectTransform* rect, float y) {
    if (rect) rect->anchoredPosition.y = y;
}

// Writes only while the animator runs, so a resting bar keeps the position it was last given, such
// as the starting offsets from Initialize.
void Place(ValueAnimator* animator, RectTransform* rect, float y) {
    if (animator && animator->isAnimating) SetY(rect, y);
}
}  // namespace

void CourseEditorUI::Initialize(const std::vector<const EntityInfo*>& entities) {
    // The message animator doubles as the "initialized" flag; a second pass would add every row
    // and animator again.
    if (_messageAnimator) return;
    Node& self = node();
    _messageAnimator = ValueAnimator::Create(self);
    _bottomEditorAnimator = ValueAnimator::Create(self);
    _bottomPlayAnimator = ValueAnimator::Create(self);
    _bottomSummaryAnimator = ValueAnimator::Create(self);
    _topTimerEditorAnimator = ValueAnimator::Create(self);
    _topTimerAnimator = ValueAnimator::Create(self);
    _topBossAnimator = ValueAnimator::Create(self);
    _tapToPlayAnimator = ValueAnimator::Create(self);
    _bottomPlayAnimator->Set(0);
    _bottomSummaryAnimator->Set(0);
    // Everything but the bottom editor starts out of view.
    SetY(playBottomRect, -PLAY_BOTTOM_TRAVEL);
    // These offsets match what OnFrame computes for value 0: (0 - 1) * 500 = -500 here, (1 - 0) *
    // 280 = 280 for the message. Bottom bars leave downwards with a negative y, top bars upwards
    // with a positive one.
    SetY(summaryBottomRect, -SUMMARY_BOTTOM_TRAVEL);
    SetY(messageRect, MESSAGE_TRAVEL);
    SetY(timerTopRect, TOP_BAR_TRAVEL);
    SetY(timerRect, TOP_BAR_TRAVEL);
    SetY(bossRect, TOP_BAR_TRAVEL);
    SetY(tapToStartRect, -TAP_TO_PLAY_TRAVEL);

    // The row and option templates are functions, not hidden nodes: there is
    // nothing to hide before copying them.
    // A panel built without its layout shows its bars but has no palette.
    const bool canBuild = editorBottomRect && toolbarTemplate && optionTemplate;
    const int count = canBuild ? static_cast<int>(entities.size()) : 0;
    // Rounds up so that a partly filled row counts: 13 entries give (13 + 5) / 6 = 3 rows, and
    // none give 0.
    const int rowCount = (count + ROW_LENGTH - 1) / ROW_LENGTH;
    for (int r = 0; r < rowCount; ++r) {
        Node* rowNode = scene().Instantiate(toolbarTemplate, &editorBottomRect->node());
        rowNode->SetActive(true);
        rowNode->localScale = {1, 1, 1};
        auto* row = rowNode->GetBehaviour<EntityOptionRowView>();
        row->Initialize();
        _rows.push_back(row);
        // Zero-filled, so the unused slots of a short last row hold id 0.
        std::array<int, ROW_LENGTH> ids{};
        for (int c = 0; c < ROW_LENGTH && r * ROW_LENGTH + c < count; ++c) {
            const EntityInfo* info = entities[r * ROW_LENGTH + c];
            EntityOptionView* view = CreateEntityOption(*rowNode, *info, false);
            // Only ids from 1 to 199 are indexed; option(), cap texts and highlighting reach a
            // view through this table alone.
            if (info->id > 0 && info->id < MAX_ENTITY_ID) _entities[info->id] = view;
            ids[c] = info->id;
        }
        _rowIds.push_back(ids);
    }
    _mainRow = 0;
    // The height of the rows behind the front one: three rows leave two row heights. The max keeps
    // an empty palette at 0 instead of minus one row.
    _optionsSize =
        std::max(0.f, rowCount * EntityOptionRowView::ROW_HEIGHT - EntityOptionRowView::ROW_HEIGHT);
}

EntityOptionView* CourseEditorUI::CreateEntityOption(Node& parent, const EntityInfo& info,
                                                     bool selected) {
    Node* n = scene().Instantiate(optionTemplate, &parent);
    n->SetActive(true);
    auto* view = n->GetBehaviour<EntityOptionView>();
    const int id = info.id;
    // Captures the id by value, so the callback does not depend on `info` staying alive.
    view->Setup(info, [this, id] { HandleSelectEntity(id); });
    if (selected)
        view->ShowAsSelected();
    else
        view->ShowAsDeselected();
    return view;
}

// Only reports the pick. The highlight and the front row change when SwitchToEntity is called.
void CourseEditorUI::HandleSelectEntity(int entityId) {
    onSelectEntity.Emit(entityId);
}

EntityOptionView* CourseEditorUI::option(int entityId) const {
    if (entityId < 0 || entityId >= MAX_ENTITY_ID) return nullptr;
    return _entities[entityId];
}

// --- The five layouts ---

void CourseEditorUI::Layout(float bottomEditor, float playBottom, float summaryBottom,
                            float summaryDelay, float durationBar, float runTimer, float bossBar,
                            float tapToPlay) {
    // Every bar gets a target on each call, so nothing lingers from the previous layout. The
    // message box is not among them and stays up until HideMessage. For all bars but the bottom
    // editor 1 means in view and 0 out; the bottom editor shows its front row at 0.
    if (!_messageAnimator) return;
    _bottomEditorAnimator->To(bottomEditor, SWITCH_TIME, true);
    _bottomPlayAnimator->To(playBottom, SWITCH_TIME, true);
    _bottomSummaryAnimator->To(summaryBottom, SWITCH_TIME, true, summaryDelay);
    _topTimerEditorAnimator->To(durationBar, SWITCH_TIME, true);
    _topTimerAnimator->To(runTimer, SWITCH_TIME, true);
    _topBossAnimator->To(bossBar, SWITCH_TIME, true);
    _tapToPlayAnimator->To(tapToPlay, SWITCH_TIME, true);
}

void CourseEditorUI::SwitchToEditorMode() {
    Layout(0, 0, 0, 0, 1, 0, 0, 0);
    // The button goes inactive at once, while the summary bar is still sliding out.
    if (summaryMainButton) summaryMainButton->node().SetActive(false);
}

void CourseEditorUI::SwitchToPrePlay() {
    // The -2 sinks the bottom editor by twice the height BottomEditorY picks: with one row and a
    // 360 high bar, to y = -720.
    Layout(-2, 0, 0, 0, 0, 0, 0, 1);
    const SteeringHintText& words = HintText(PlayerSettings::Hint());
    if (tapToPlayText) tapToPlayText->text = words.start;
    if (steerHintText) steerHintText->text = words.steer;
    if (summaryMainButton) summaryMainButton->node().SetActive(false);
}

void CourseEditorUI::SwitchToPlayMode(bool isFight) {
    Layout(-2, 1, 0, 0, 0, 1, isFight ? 1 : 0, 0);
    if (summaryMainButton) summaryMainButton->node().SetActive(false);
}

void CourseEditorUI::SwitchToNothing() {
    Layout(-2, 0, 0, SUMMARY_DELAY, 0, 0, 0, 0);
    if (summaryMainButton) summaryMainButton->node().SetActive(false);
}

void CourseEditorUI::SwitchToSummaryMode(bool mainIsRetry) {
    Layout(-2, 0, 1, SUMMARY_DELAY, 0, 0, 0, 0);
    if (summaryMainButton) summaryMainButton->node().SetActive(true);
    if (summaryMainButtonText)
        summaryMainButtonText->text = mainIsRetry ? "Tap to retry" : "Continue";
    // The secondary button offers the opposite of the main one: next when the main one retries,
    // replay when it continues.
    if (summarySecondaryNextImage) summarySecondaryNextImage->node().SetActive(mainIsRetry);
    if (summarySecondaryReplayImage) summarySecondaryReplayImage->node().SetActive(!mainIsRetry);
}

void CourseEditorUI::SetSecondaryHint(const std::string& sprite, const std::string& hint) {
    if (summarySecondaryHint) summarySecondaryHint->text = hint;
    // Only the next picture is replaced, so the sprite shows only when the main button is retry.
    // It also stays for later summaries until another one is set.
    if (summarySecondaryNextImage && !sprite.empty()) summarySecondaryNextImage->sprite = sprite;
}

// --- Palette and tool states ---

void CourseEditorUI::SwitchToEntity(int entityId) {
    // Id 0 fills the empty slots of the last row: it names no option.
    if (entityId > 0) {
        // An id found in no row leaves the current front row where it is.
        for (size_t r = 0; r < _rowIds.size(); ++r)
            if (std::find(_rowIds[r].begin(), _rowIds[r].end(), entityId) != _rowIds[r].end()) {
                _mainRow = static_cast<int>(r);
                break;
            }
    }
    // Ranks count only the rows behind the front one, which leaves no gap: with row 1 of three in
    // front, row 0 gets rank 0 and row 2 gets rank 1.
    int rank = 0;
    for (size_t r = 0; r < _rows.size(); ++r) {
        if (static_cast<int>(r) == _mainRow)
            _rows[r]->MoveToMain();
        else
            _rows[r]->MoveToOption(rank++);
    }
    for (int id = 0; id < MAX_ENTITY_ID; ++id) {
        if (!_entities[id]) continue;
        if (id == entityId)
            _entities[id]->ShowAsSelected();
        else
            _entities[id]->ShowAsDeselected();
    }
    ColorTools(false, false);
    // Highlights and colors above apply even without animators; only the slide needs them.
    if (!_messageAnimator) return;
    _bottomEditorAnimator->To(0, SWITCH_TIME, true);
    _topTimerEditorAnimator->To(1, SWITCH_TIME, true);
}

// Raises all rows and sends the duration bar away; SwitchToEntity, SwitchToErase and SwitchToDrag
// undo both. The highlight is left as it is.
void CourseEditorUI::SwitchToEntities(int /*selectEntityId*/) {
    if (!_messageAnimator) return;
    _bottomEditorAnimator->To(1, SWITCH_TIME, true);
    _topTimerEditorAnimator->To(0, SWITCH_TIME, true);
}

// Leaves _mainRow alone, so the same palette row stays in front while the tool is active.
void CourseEditorUI::SwitchToErase() {
    ShowAllAsDeselected();
    ColorTools(true, false);
    if (!_messageAnimator) return;
    _bottomEditorAnimator->To(0, SWITCH_TIME, true);
    _topTimerEditorAnimator->To(1, SWITCH_TIME, true);
}

void CourseEditorUI::SwitchToDrag() {
    ShowAllAsDeselected();
    ColorTools(false, true);
    if (!_messageAnimator) return;
    _bottomEditorAnimator->To(0, SWITCH_TIME, true);
    _topTimerEditorAnimator->To(1, SWITCH_TIME, true);
}

void CourseEditorUI::ShowAllAsDeselected() {
    for (EntityOptionView* view : _entities)
        if (view) view->ShowAsDeselected();
}

// Sets both buttons on each call, so turning one tool on also clears the other's color.
void CourseEditorUI::ColorTools(bool erase, bool drag) {
    const Colors& colors = PanelColors();
    if (eraseButton) eraseButton->SetColor(erase ? colors.selected : colors.deselected);
    if (dragButton) dragButton->SetColor(drag ? colors.selected : colors.deselected);
}

// --- Messages, counts, undo ---

void CourseEditorUI::ShowMessage(const std::string& text, const std::string& timerText,
                                 float delay) {
    if (messageText) {
        messageText->text = text;
        // Back to full size before measuring, or a font shrunk for an earlier message would
        // distort the width. A title 624 wide at size 54 then gets 54 * 520 / 624 = 45.
        messageText->fontSize = MESSAGE_FONT_SIZE;
        const float width = messageText->preferredWidth();
        if (width > MESSAGE_ROOM) messageText->fontSize = MESSAGE_FONT_SIZE * MESSAGE_ROOM / width;
    }
    if (timerResultText) timerResultText->text = timerText;
    // Only the slide waits for the delay; the texts above change immediately, even in a box that
    // is already showing.
    if (_messageAnimator) _messageAnimator->To(1, SWITCH_TIME, true, delay);
}

void CourseEditorUI::HideMessage() {
    if (_messageAnimator) _messageAnimator->To(0, SWITCH_TIME, true);
}

void CourseEditorUI::SetCapText(int entityId, const std::string& text) {
    if (EntityOptionView* view = option(entityId)) view->SetCapText(text);
}

namespace {
// Disabled tools keep their place but fade, so the strip does not jump.
void ShowEnabled(PressButton* button, bool enabled) {
    if (!button) return;
    if (enabled)
        button->Enable();
    else
        button->Disable();
    button->SetColor(enabled ? Color::Hex(0xFFFFFF) : Color::Hex(0xDCE0EA));
    if (!button->topRect) return;
    // Fades only the alpha, so the icon keeps its own tint. A button without an "Icon" child just
    // changes its color.
    if (Node* icon = button->topRect->node().FindChild("Icon"))
        if (auto* image = icon->GetBehaviour<Image>()) image->color.a = enabled ? 1 : 0.35f;
}
}  // namespace

void CourseEditorUI::SetUndoEnabled(bool enabled) {
    ShowEnabled(undoButton, enabled);
}

void CourseEditorUI::SetRedoEnabled(bool enabled) {
    ShowEnabled(redoButton, enabled);
}

// --- Per frame ---

float CourseEditorUI::BottomEditorY(float v) const {
    // Both branches give 0 at v = 0, so a slide from raised to sunk passes through without a jump.
    // Below 0 the bar's height sets a minimum travel: with one row _optionsSize is 0, and scaling
    // by it alone would leave the bar in view.
    if (v >= 0) return v * _optionsSize;
    float height = editorBottomRect ? editorBottomRect->sizeDelta.y : EDITOR_BOTTOM_HEIGHT;
    return v * std::max(_optionsSize, height);
}

void CourseEditorUI::OnFrame() {
    if (!_messageAnimator) return;
    if (_bottomEditorAnimator->isAnimating)
        SetY(editorBottomRect, BottomEditorY(_bottomEditorAnimator->value));
    Place(_bottomPlayAnimator, playBottomRect,
          (_bottomPlayAnimator->value - 1) * PLAY_BOTTOM_TRAVEL);
    Place(_bottomSummaryAnimator, summaryBottomRect,
          (_bottomSummaryAnimator->value - 1) * SUMMARY_BOTTOM_TRAVEL);
    Place(_messageAnimator, messageRect, (1 - _messageAnimator->value) * MESSAGE_TRAVEL);
    Place(_topTimerEditorAnimator, timerTopRect,
          (1 - _topTimerEditorAnimator->value) * TOP_BAR_TRAVEL);
    Place(_topTimerAnimator, timerRect, (1 - _topTimerAnimator->value) * TOP_BAR_TRAVEL);
    Place(_topBossAnimator, bossRect, (1 - _topBossAnimator->value) * TOP_BAR_TRAVEL);
    Place(_tapToPlayAnimator, tapToStartRect, (_tapToPlayAnimator->value - 1) * TAP_TO_PLAY_TRAVEL);
    // Polled every frame, whether or not the boss bar is moving, because the HP can change while
    // it rests.
    UpdateBossText();
}

void CourseEditorUI::UpdateBossText() {
    const Course* course = Course::Current();
    // No current course counts as an untouched boss, which empties the text and hides the pill.
    const int hp = course ? course->bossHP : Course::MAX_BOSS_HP;
    // Skips the text and pill updates while the HP stays the same. The cache starts at -1, so a
    // full HP on the first frame still gets through and hides the pill.
    if (!bossText || hp == _shownBossHP) return;
    _shownBossHP = hp;
    bossText->text = hp == Course::MAX_BOSS_HP ? "" : std::to_string(hp) + " HP";
    // An untouched boss shows no pill at all.
    if (Node* pill = bossText->node().parent()) pill->SetActive(!bossText->text.empty());
}

}  // namespace dg
