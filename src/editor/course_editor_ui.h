#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/behaviour.h"
#include "platform/signal.h"
#include "platform/template.h"

namespace dg {

class EntityInfo;
class EntityOptionRowView;
class EntityOptionView;
class Image;
class Label;
class Node;
class PressButton;
class RateButton;
class RectTransform;
class ReportButton;
class ValueAnimator;

// The screen-space panel of the course editor: the palette and tools at the
// bottom, the duration bar at the top, the run's stop button, timer and boss
// bar, the tap-to-play prompt, the message box, the summary with its rating
// and the editor tutorial. It shows what the editor tells it and reports the
// entity the player picks; every bar slides on its own animator.
class CourseEditorUI : public Behaviour {
  public:
    static constexpr int ROW_LENGTH = 6;
    static constexpr int MAX_ENTITY_ID = 200;
    static constexpr float SWITCH_TIME = 0.3f;
    static constexpr float SUMMARY_DELAY = 0.5f;
    // Heights the bars slide by to leave the view.
    static constexpr float PLAY_BOTTOM_TRAVEL = 100;
    static constexpr float SUMMARY_BOTTOM_TRAVEL = 500;
    static constexpr float MESSAGE_TRAVEL = 280;
    static constexpr float MESSAGE_FONT_SIZE = 54;
    // The widest a message's title may be: a longer one gets a smaller font
    // rather than touching its card's edges.
    static constexpr float MESSAGE_ROOM = 520;
    static constexpr float TOP_BAR_TRAVEL = 100;
    static constexpr float TAP_TO_PLAY_TRAVEL = 100;
    // The bottom editor's own height: with a single row there is nothing
    // behind the front row, yet the bar must still leave the view.
    static constexpr float EDITOR_BOTTOM_HEIGHT = 360;

    static Template Template_();

    std::string squareSprite = "tool_shape_square";
    std::string circleSprite = "tool_shape_circle";
    Signal<int> onSelectEntity;

    // Editor bottom.
    RectTransform* editorBottomRect = nullptr;
    Node* editorGO = nullptr;
    PressButton* playButton = nullptr;
    PressButton* inspectButton = nullptr;
    PressButton* eraseButton = nullptr;
    PressButton* dragButton = nullptr;
    PressButton* sizeButton = nullptr;
    PressButton* directionButton = nullptr;
    PressButton* clearButton = nullptr;
    PressButton* shapeButton = nullptr;
    PressButton* replaceButton = nullptr;
    PressButton* submitButton = nullptr;
    PressButton* exitButton = nullptr;
    PressButton* undoButton = nullptr;
    PressButton* redoButton = nullptr;
    Label* sizeText = nullptr;
    Image* directionImage = nullptr;
    Image* shapeImage = nullptr;
    Template toolbarTemplate;  // one palette row
    Template optionTemplate;   // one palette option

    // Run bottom.
    RectTransform* playBottomRect = nullptr;
    Node* playGO = nullptr;
    PressButton* stopButton = nullptr;

    // Summary bottom.
    RectTransform* summaryBottomRect = nullptr;
    PressButton* summarySecondaryButton = nullptr;
    PressButton* summaryMainButton = nullptr;
    Image* summarySecondaryReplayImage = nullptr;
    Image* summarySecondaryNextImage = nullptr;
    Label* summaryMainButtonText = nullptr;
    Label* summarySecondaryHint = nullptr;  // under the secondary button: where it leads

    // Message box.
    RectTransform* messageRect = nullptr;
    Label* messageText = nullptr;
    Label* timerResultText = nullptr;

    // Duration bar (top, editor mode).
    RectTransform* timerTopRect = nullptr;
    PressButton* timerMinusButton = nullptr;
    PressButton* timerPlusButton = nullptr;
    Label* timerEditorText = nullptr;
    Node* timerInfiniteGO = nullptr;
    PressButton* fightButton = nullptr;
    PressButton* fitButton = nullptr;  // shows the start and the finish together

    // Run timer and boss bar (top).
    RectTransform* timerRect = nullptr;
    Label* timerText = nullptr;
    RectTransform* bossRect = nullptr;
    Label* bossText = nullptr;

    RectTransform* tapToStartRect = nullptr;
    Label* tapToPlayText = nullptr;  // "Tap to play", or the keys' or controller's word
    Label* steerHintText = nullptr;  // "Drag to steer", ...

    // Rating.
    Node* ratingSection = nullptr;
    RateButton* likeButton = nullptr;
    RateButton* dislikeButton = nullptr;
    ReportButton* reportButton = nullptr;

    // Editor tutorial.
    Node* tutorialGO = nullptr;
    PressButton* tutorialButton = nullptr;
    Label* tutorialText = nullptr;
    Image* tutorialImage = nullptr;
    Template tutorialNodeTemplate;  // a progress dot
    Node* tutorialNodeContainer = nullptr;

    CourseEditorUI() { _hooks = kFrameHook; }

    // Builds the palette from the editor's placeable entries (once).
    void Initialize(const std::vector<const EntityInfo*>& entities);

    // The five layouts.
    void SwitchToEditorMode();
    void SwitchToPrePlay();
    void SwitchToPlayMode(bool isFight);
    void SwitchToNothing();
    void SwitchToSummaryMode(bool mainIsRetry);
    // The secondary button's picture and the hint under it; no sprite keeps
    // the replay or next picture the summary mode chose.
    void SetSecondaryHint(const std::string& sprite, const std::string& hint);

    // Palette and tool states.
    void SwitchToEntity(int entityId);
    void SwitchToEntities(int selectEntityId);
    void SwitchToErase();
    void SwitchToDrag();
    void ShowAllAsDeselected();

    void ShowMessage(const std::string& text, const std::string& timerText, float delay);
    void HideMessage();

    EntityOptionView* CreateEntityOption(Node& parent, const EntityInfo& info, bool selected);
    void HandleSelectEntity(int entityId);

    // The count shown on a capped piece's option ("12 / 50"); empty hides it.
    void SetCapText(int entityId, const std::string& text);
    // Undo and redo look pressable only while there is something to undo or redo.
    void SetUndoEnabled(bool enabled);
    void SetRedoEnabled(bool enabled);

    void OnFrame() override;

    // What the panel holds, for the editor and for tests.
    const std::vector<EntityOptionRowView*>& rows() const { return _rows; }
    EntityOptionView* option(int entityId) const;
    const std::vector<std::array<int, ROW_LENGTH>>& rowIds() const { return _rowIds; }
    int mainRow() const { return _mainRow; }
    float optionsSize() const { return _optionsSize; }
    bool isInitialized() const { return _messageAnimator != nullptr; }

    // Animators of the bars, in the order of the layouts' table.
    ValueAnimator* bottomEditorAnimator() const { return _bottomEditorAnimator; }
    ValueAnimator* bottomPlayAnimator() const { return _bottomPlayAnimator; }
    ValueAnimator* bottomSummaryAnimator() const { return _bottomSummaryAnimator; }
    ValueAnimator* topTimerEditorAnimator() const { return _topTimerEditorAnimator; }
    ValueAnimator* topTimerAnimator() const { return _topTimerAnimator; }
    ValueAnimator* topBossAnimator() const { return _topBossAnimator; }
    ValueAnimator* tapToPlayAnimator() const { return _tapToPlayAnimator; }
    ValueAnimator* messageAnimator() const { return _messageAnimator; }

    // The bottom editor's y for an animator value: 0 shows the front row,
    // 1 raises every row into view, below 0 it sinks out of view.
    float BottomEditorY(float v) const;

  private:
    void Layout(float bottomEditor, float playBottom, float summaryBottom, float summaryDelay,
                float durationBar, float runTimer, float bossBar, float tapToPlay);
    void ColorTools(bool erase, bool drag);
    void UpdateBossText();

    ValueAnimator* _messageAnimator = nullptr;
    ValueAnimator* _bottomEditorAnimator = nullptr;
    ValueAnimator* _bottomPlayAnimator = nullptr;
    ValueAnimator* _bottomSummaryAnimator = nullptr;
    ValueAnimator* _topTimerEditorAnimator = nullptr;
    ValueAnimator* _topTimerAnimator = nullptr;
    ValueAnimator* _topBossAnimator = nullptr;
    ValueAnimator* _tapToPlayAnimator = nullptr;

    std::vector<EntityOptionRowView*> _rows;
    std::array<EntityOptionView*, MAX_ENTITY_ID> _entities{};
    std::vector<std::array<int, ROW_LENGTH>> _rowIds;
    int _mainRow = 0;
    float _optionsSize = 0;
    int _shownBossHP = -1;
};

}  // namespace dg
