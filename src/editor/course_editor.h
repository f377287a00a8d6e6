#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "course/background_model.h"
#include "course/course_model.h"
#include "course/course_point.h"
#include "course/grid.h"
#include "editor/edit_history.h"
#include "editor/rating_model.h"
#include "platform/input.h"
#include "platform/math.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/signal.h"
#include "play/play_world.h"
#include "presentation/popup_ui.h"

namespace dg {

class CameraController;
class Course;
class CourseBackground;
class CourseEditorUI;
class CourseSection;
class EntityInfo;
class FocusOverlay;
class Node;
class PrefabEntityInfo;
class RoundTerrain;

namespace driving {
class Car;
}

// What a host answers for the editor it runs. Hosts differ only in these.
// Where the failure summary's secondary button (the host's continue) leads,
// so that its icon and hint can say so.
enum class RunExit { Next, Editor, Map, List };

class ICourseEditorDelegate {
  public:
    virtual ~ICourseEditorDelegate() = default;

    virtual void HandleStopDuringRun() = 0;
    virtual void HandleContinueAfterRun() = 0;
    virtual void HandleRetryAfterRun() = 0;
    virtual bool SkipCelebration() = 0;
    virtual void HandleSubmit() = 0;
    virtual void HandleExit() = 0;
    virtual bool EnableSubmitAndExit() = 0;
    virtual bool EnableRating() = 0;
    virtual bool ShowEditTutorial() = 0;

    // A course without a start cannot be played. A host that lets the
    // player edit keeps the editor in edit mode and the editor says why; a
    // play-only host is told here, to show its load-error popup.
    virtual bool EnableEditing() { return true; }
    virtual void HandleUnplayableCourse() {}
    // Where HandleContinueAfterRun takes the player.
    virtual RunExit ContinueLeadsTo() { return RunExit::Next; }
};

// Every course that is edited or played runs inside one of these: it owns
// the course world, the car, the panel, the camera set-up and the run, and
// reports every decision beyond its own scope to its host. Owned by the
// host, which calls Dispose before dropping it (or hands it to Release).
class CourseEditor {
  public:
    enum State : int {
        EDITOR_MODE = 0,
        PRE_PLAY = 1,
        PLAY_MODE = 2,
        SUCCESS_BOSS_ANIMATION = 3,
        SUCCESS = 4,
        FAILURE = 5,
    };

    static constexpr int BRUSH_ID = 127;
    static constexpr int BRUSH_GRID = 41;    // the preview grid's side
    static constexpr int BRUSH_CENTER = 20;  // the pointer's cell in it
    static constexpr int MAX_SIZE = 6;
    static constexpr int MAX_CLAMPS = 8;
    static constexpr int SHIFT_SNAP = 6;  // strokes closer than this stay on the anchor
    // The circle keys and their radii, visited in this order.
    static const std::array<std::pair<Key, int>, 5> shortcutToRadius;
    // Development only: F fails and D wins the running course.
    static inline bool developmentKeys = false;

    CourseEditor(ICourseEditorDelegate* del, const CourseModel& course,
                 const BackgroundModel& background, const RatingModel* rating = nullptr);
    ~CourseEditor();
    CourseEditor(const CourseEditor&) = delete;
    CourseEditor& operator=(const CourseEditor&) = delete;

    // Disposes `editor` now and deletes it at the end of the frame, so that
    // a host may drop its editor from inside one of the editor's callbacks.
    static void Release(std::unique_ptr<CourseEditor> editor);

    // --- State machine ---
    void ToEditMode();
    // Glides the view out until the start and the finish both show (the F key).
    void FitStartAndFinish();
    void ToPrePlay(const std::string* message = nullptr);
    void ToPrePlay(const std::string& message) { ToPrePlay(&message); }
    void ToPlayMode();
    void ToSuccess();
    void FinishSuccess();
    void ToFailure(bool outOfTime);
    // Escape during a run: the run stands still under a card with Resume,
    // Retry and Leave (Leave does what the stop button does).
    void PauseRun();
    void ResumeRun();
    bool RunPaused() const;
    // The failure summary's secondary button shows where the host's continue goes.
    void ShowWhereContinueLeads();
    void Dispose();

    CourseModel CopyCourse() const;
    RatingModel CopyRating() const { return _rating; }
    bool LastRunIsSuccess() const { return _runIsSuccess; }
    bool HasSucceededOnce() const { return _hasSucceededOnce; }
    float TimeLeft() const;

    // The runs the player made, recorded from the build for play to the end
    // (see Run): the last one that ended, and the last one that won; null
    // before there is one.
    const Run* LastRun() const { return _world->recorder().lastRun(); }
    const Run* LastWinningRun() const { return _world->recorder().lastWinningRun(); }
    // The seed of the shared random source for the next build for play
    // (fight bands are shuffled with it); without one, the next seed is
    // drawn from the source itself.
    void SetNextRunSeed(uint32_t seed) { _nextRunSeed = seed; }

    // The timer text: mm:ss above 10 seconds, else s.t (both truncate);
    // never below zero.
    static std::string FormatDurationLeft(float duration);

    // --- Run buttons and car events ---
    void HandlePlayClick();
    void HandleStopClick();
    void HandleSummaryMainClick();
    void HandleSummarySecondaryClick();
    void HandleLikeClick();
    void HandleDislikeClick();
    void HandleReportClick();
    void HandleSubmitClick();
    void HandleExitClick();
    void HandleWin();
    void HandleDeath();

    // --- Placement input ---
    void InputHandling();
    void ShiftInput(int& mouseX, int& mouseY);
    void CircleInput(int& mouseX, int& mouseY);
    bool CheckIfCanPlaceMore(const EntityInfo* info) const;
    void HandleSelectOption(int entityId);
    void HandleDragClick();
    void HandleEraseClick();
    void HandleClearClick();
    void HandleSizeClick();
    void HandleDirectionClick();
    void HandleShapeClick();
    void HandleReplaceClick();
    void HandleFightClick();
    void HandleInspectClick();
    void HandleTimerPlusClick();
    void HandleTimerMinusClick();
    void HandleUndoClick();
    void HandleRedoClick();
    // What the clear popup's "Yes" does.
    void ClearCourse();

    // The id a stroke places for the selected entry and direction, and the
    // cells the preview marks for it (width x height of an object, or the
    // brush's side).
    int PlacedId() const;
    static int PlacedId(int selectedId, int direction);
    // The next direction of the selected family that has an entry.
    static int NextDirection(int selectedId, int direction);
    // How many of a capped kind the course may hold, and holds.
    struct Cap {
        int optionId = 0;  // the palette entry that shows it
        int count = 0;
        int max = 0;
    };
    std::vector<Cap> Caps() const;
    static std::string CapText(int count, int max);

    // Raised once a frame, after the input, when the undo history moved (an
    // edit, an undo or a redo), and when the edits are committed to the
    // saved course. Hosts keep drafts with them.
    Signal<> onHistoryChanged;
    Signal<> onCommit;

    // --- Read by hosts, the state dump and tests ---
    State state() const { return _state; }
    bool disposed() const { return _disposed; }
    int selectedId() const { return _selectedId; }
    bool isInspecting() const { return _isInspecting; }
    bool dragMode() const { return _dragMode; }
    bool eraseMode() const { return _eraseMode; }
    Shape shape() const { return _shape; }
    int size() const { return _size; }
    int direction() const { return _direction; }
    bool replace() const { return _replace; }
    int duration() const { return _duration; }
    bool isFight() const { return _isFight; }
    bool useDuration() const { return _useDuration; }
    float runTimeLeft() const { return _world->endTimeLeft(); }
    Point lastClickLocation() const { return {_lastClickLocationX, _lastClickLocationY}; }
    int circleRadius() const { return _circleRadius; }
    const CourseModel& save() const { return _save; }
    CourseSection* editedCourse() const { return _editedCourse; }
    Course* course() const { return _world->course(); }
    // The world the runs play in.
    PlayWorld& world() { return *_world; }
    driving::Car* car() const;
    CourseEditorUI* ui() const { return _ui; }
    Node* brushNode() const;
    const Grid& brushShape() const { return _brushShape; }
    Node* fightMarkers() const;
    const EditHistory& history() const { return _history; }
    const std::vector<const EntityInfo*>& placeableEntities() const {
        return _cachedPlaceableEntities;
    }
    // "brush", "erase", "drag" or "inspect".
    const char* ToolName() const;
    static const char* StateName(State state);

    // The live editors, oldest first (the state dump reads them).
    static const std::vector<CourseEditor*>& Instances();

  private:
    dg::Routine Routine();
    dg::Routine TutorialRoutine();
    dg::Routine ShowStep(std::string text, std::string sprite, int i);

    void Bind();
    void MakeFightMarkers();
    void LoadPlayLevel();
    void ClearLevel();
    void Commit();
    bool HasStart() const;
    void RunInput();
    void _FinishSuccess();
    void _FocusOnCar(bool fail);
    void StopRing();
    void SetBrushVisible(bool visible);

    // Placement.
    bool PointerHeld() const;
    bool PointerDown() const;
    bool PointerCell(int& x, int& y) const;
    bool PaintCell(int x, int y);
    bool PaintStroke(int x, int y);
    bool GapFilled() const;
    void Erase(int x, int y);
    void PlaceEphemeral(int x, int y, int id);
    bool ArrowTookPress() const;
    void ResetCapDisplay();
    void RecordEdit();
    void ResetUndoDisplay();
    void RebuildSection(const CourseModel& model);
    bool DesktopKeys();
    void DesktopCamera();
    bool TwoFingerGesture();

    void ResetRating();
    void ResetBrush();
    void ResetSizeDisplay();
    void ResetDirectionDisplay();
    void ResetShapeDisplay();
    void ResetTimerEditorDisplay();
    void ResetReplaceDisplay();
    void ResetFightDisplay();
    void ResetLastClick();
    void ShowToolButtons(bool shapeAndSize, bool direction, bool replace);

    ICourseEditorDelegate* _delegate = nullptr;
    State _state = EDITOR_MODE;
    CourseModel _save;
    RatingModel _rating;
    int _duration = CourseModel::MAX_DURATION;
    bool _isFight = false;
    bool _useDuration = false;
    bool _runIsSuccess = false;
    bool _hasSucceededOnce = false;
    std::vector<const EntityInfo*> _cachedPlaceableEntities;

    CourseSection* _editedCourse = nullptr;
    std::unique_ptr<PlayWorld> _world;
    Signal<>::Token _deathToken, _winToken;
    Signal<int>::Token _selectToken;
    Ref<Node> _backgroundNode, _fightMarkers, _overlayNode, _brushNode;
    CourseBackground* _background = nullptr;
    FocusOverlay* _overlay = nullptr;
    RoutineHandle _ringRoutine, _routine, _tutorialRoutine;
    CameraController* _cameraController = nullptr;
    Ref<CameraController> _cameraRef;
    CourseEditorUI* _ui = nullptr;
    Ref<Node> _uiNode;
    std::vector<Ref<Node>> _tutorialNodes;
    bool _disposed = false;
    uint64_t _historySeen = 0;  // the history version last announced
    std::optional<uint32_t> _nextRunSeed;
    Ref<PopupUI> _pauseCard;
    Signal<bool>::Token _focusToken;
    int64_t _pausedAtFrame = 0;
    // Runs the editor's routine when there is no panel to run it (headless
    // players of runs).
    Ref<Node> _routineNode;
    // Cleared on destruction: a routine that outlives the editor stops.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);

    // Placement state.
    bool _isInspecting = false;
    int _selectedId = 3;
    bool _dragMode = false;
    bool _eraseMode = false;
    Shape _shape = Shape::SQUARE;
    int _size = 3;
    int _direction = 0;
    bool _replace = false;
    bool _shift = false;
    int _shiftX = 0, _shiftY = 0;
    int _circleRadius = 0, _circleX = 0, _circleY = 0;
    int _lastClickLocationX = -1, _lastClickLocationY = -1;
    Grid _brushShape;  // BRUSH_GRID x BRUSH_GRID
    RoundTerrain* _brushRender = nullptr;
    bool _pressTakenByArrow = false;
    bool _capPopupShown = false;  // once per press
    bool _capsDirty = false;
    Point _lastStart{-1, -1}, _lastFinish{-1, -1};
    EditHistory _history;
    bool _strokePainted = false;  // the press in progress changed the course
    bool _panning = false;        // right or middle button held on the course
    Vec2 _panFrom;
    bool _twoFingers = false;  // a two-finger gesture holds the press until it is lifted
};

}  // namespace dg
