/*
 * Takes one course through editing, the wait before a run, the run itself and the summary after
 * it, as a state machine whose transitions are the To... methods. _save holds the committed
 * course, while _editedCourse is the live section being drawn on; Commit copies the second into
 * the first, and a run is built from _save alone. Panel buttons call the Handle... methods, which
 * change state or pass the decision to the delegate, and the world's win and death signals lead to
 * ToSuccess and ToFailure. A routine on the panel, or on a bare node without one, handles input
 * once a frame. Dispose gives back the nodes, and Release puts off the deletion, so an editor may
 * be dropped from inside its own callbacks.
 */
#include "editor/course_editor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "course/clone_utility.h"
#include "course/course.h"
#include "course/course_behaviour.h"
#include "course/course_section.h"
#include "course/entities.h"
#include "course/halo_effect.h"
#include "course/layer_tags.h"
#include "course/moving_platform.h"
#include "course/round_terrain.h"
#include "driving/car.h"
#include "editor/camera_controller.h"
#include "editor/course_editor_ui.h"
#include "editor/edit_view_framing.h"
#include "editor/focus_overlay.h"
#include "editor/focus_overlay_ring.h"
#include "editor/panel_colors.h"
#include "editor/placeable_entities.h"
#include "platform/app_events.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/physics/rigid_body.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/audio_manager.h"
#include "presentation/course_background.h"
#include "presentation/music_selection_manager.h"
#include "presentation/popup_ui.h"
#include "presentation/press_button.h"
#include "presentation/rate_button.h"
#include "presentation/report_button.h"
#include "services/assets.h"
#include "services/player_settings.h"

namespace dg {

namespace {

constexpr float MESSAGE_DELAY = 0.5f;
constexpr float FOCUS_DELAY = 0.5f;
constexpr float RING_DELAY = 1;
constexpr float CAMERA_START_SIZE = 75;
constexpr float MARKER_DEPTH = -6;
constexpr int FIRST_MARKER = 60;
constexpr int MARKER_STEP = 58;
// The car drives along its +x; courses run up the screen.
constexpr float CAR_HEADING = 90;

// The list holds plain pointers and owns nothing: the constructor adds an editor and the
// destructor removes it. An editor handed to Release is therefore still listed, already disposed,
// until it is deleted. Being a local static, the list is built on first use, whatever the order of
// static initialisation.
std::vector<CourseEditor*>& Live() {
    static std::vector<CourseEditor*> live;
    return live;
}

// Keeps an editor alive until its node leaves the scene at the end of the
// frame (Release).
class EditorGrave : public Behaviour {
  public:
    // Asks for no per-frame calls; the node matters only for its lifetime, which ends the
    // editor's.
    EditorGrave() { _hooks = 0; }
    std::unique_ptr<CourseEditor> editor;
};

// Carries the editor's routine when no panel does.
class RoutineHost : public Behaviour {
  public:
    RoutineHost() { _hooks = 0; }
};

// Visits a node before its children, inactive ones included. While a child is visited its parent's
// child list is being iterated, so f must not add to or remove from that list.
void ForEachNode(Node& n, const std::function<void(Node&)>& f) {
    f(n);
    for (const auto& c : n.children()) ForEachNode(*c, f);
}

// Depth first, so the first match in tree order wins. A dead node that carries the tag is passed
// over, but its children are still searched.
Node* FindTagged(Node& root, const char* tag) {
    if (root.tag == tag && root.isAlive()) return &root;
    for (const auto& c : root.children())
        if (Node* found = FindTagged(*c, tag)) return found;
    return nullptr;
}

// A panel may lack a button; its handler is then simply not attached, so callers need no test of
// their own.
void Bind(PressButton* button, std::function<void()> f) {
    if (button) button->onClick.Add(std::move(f));
}

void Show(PressButton* button, bool shown) {
    if (button) button->node().SetActive(shown);
}

// Width over height of the main camera. Callers divide by it, so without a camera it answers 1, a
// square view, and not 0.
float Aspect() {
    Camera* cam = Camera::main();
    return cam ? cam->aspect() : 1.0f;
}

}  // namespace

const std::array<std::pair<Key, int>, 5> CourseEditor::shortcutToRadius{
    {{Key::A, 8}, {Key::Z, 10}, {Key::E, 12}, {Key::R, 14}, {Key::T, 16}}};

const std::vector<CourseEditor*>& CourseEditor::Instances() {
    return Live();
}

CourseEditor::CourseEditor(ICourseEditorDelegate* del, const CourseModel& course,
                           const BackgroundModel& background, const RatingModel* rating) {
    Live().push_back(this);
    // The run's world lives in the game's context and scene, which draw it.
    _world = std::make_unique<PlayWorld>(PlayWorld::Home::Hosted);
    _deathToken = _world->onCarDeath.Connect([this] { HandleDeath(); });
    _winToken = _world->onCarWin.Connect([this] { HandleWin(); });
    // A lost focus pauses the run only when the player asked for it.
    _focusToken = AppEvents::onFocus.Connect([this](bool gained) {
        if (!gained && PlayerSettings::PauseOnFocusLoss()) PauseRun();
    });
    // 1. The course as committed; the host's model is never changed.
    _size = 3;
    _delegate = del;
    // A deep copy, because later commits overwrite _save as a whole.
    _save = CloneUtility::DeepClone(course);
    _rating = rating ? *rating : RatingModel{};
    // The file's limit as it stands (120 or more is none): opening a course
    // never changes it; only the timer buttons do, within their range.
    _duration = course.duration;
    // The time limit and the fight flag live outside the edited section while editing. Commit and
    // CopyCourse write them into the model they produce; code that reads _save directly sees them
    // only as of the last commit.
    _isFight = course.isFight;

    // 2. The palette's entries.
    if (Entities::entities) _cachedPlaceableEntities = PlaceableEntities(*Entities::entities);
    _isInspecting = false;

    // Everything below puts nodes into the current scene, so one must exist before an editor is
    // built.
    Scene& scene = *Scene::Current();

    // 3-5. The panel and its buttons.
    if (Assets::assets && Assets::assets->courseEditorUI && Assets::uiRoot()) {
        _ui = Assets::CreateUI<CourseEditorUI>(Assets::assets->courseEditorUI);
        if (_ui) {
            _uiNode = Ref<Node>(&_ui->node());
            _ui->Initialize(_cachedPlaceableEntities);
            _ui->SwitchToEditorMode();
            Bind();
            // Without a delegate there is nobody to submit to, and the button stays hidden.
            Show(_ui->submitButton, _delegate && _delegate->EnableSubmitAndExit());
            if (_ui->ratingSection) _ui->ratingSection->SetActive(false);
        }
    }
    ResetRating();

    // 6. The focus overlay lives in the world.
    if (Assets::assets && Assets::assets->focusOverlay) {
        Node* n = scene.Instantiate(Assets::assets->focusOverlay);
        _overlayNode = Ref<Node>(n);
        _overlay = n->GetBehaviour<FocusOverlay>();
        if (_overlay) {
            _overlay->Initialize();
            _overlay->Hide();
        }
    }

    // 7. The brush preview, for a pointer that hovers.
    if (Input::mousePresent()) {
        Node* n = scene.CreateNode("brush");
        _brushNode = Ref<Node>(n);
        _brushShape = Grid(BRUSH_GRID, BRUSH_GRID);
        _brushRender = n->AddBehaviour<RoundTerrain>();
        // The renderer is given the address of the member grid, so the grid has to stay in place
        // for as long as the renderer may read it.
        _brushRender->Initialize(&_brushShape, BRUSH_ID);
    }

    // 8. The fight markers.
    MakeFightMarkers();

    // 9. The camera, at the bottom edge of the course, with the start above
    // the toolbar where there is one.
    _cameraController = scene.FindFirst<CameraController>();
    // The scene owns the controller and may destroy it first. The ref tells whether it still
    // exists, so the methods below test _cameraRef before they use the raw pointer.
    if (_cameraController) {
        _cameraRef = Ref<CameraController>(_cameraController);
        _cameraController->ToNormalMode();
        _cameraController->EnableDrag();
        // At least 1, so that an empty course still gives a view size above zero.
        const float w = static_cast<float>(std::max(1, _save.Width()));
        // Far below the course on purpose: when there is no start, the controller's clamp lifts
        // the view to the bottom edge of its bounds.
        Vec2 at{w / 2, -1000};
        // The bounds narrow a wide screen's view to the course's width.
        const float size = std::min(CAMERA_START_SIZE, w / (2 * Aspect()));
        // The position is worked out for the size the view will have once the bounds have narrowed
        // it, not for the 75 set on the camera. For a course 60 wide and an aspect of 1.5 that is
        // min(75, 60 / 3) = 20.
        if (auto start = EditViewFraming::PadCentre(_save, Entities::START))
            at = EditViewFraming::ShowAt(*start, size, EditViewFraming::OPENING_AT);
        _cameraController->node().localPosition = {at.x, at.y, CameraController::DEPTH};
        if (Camera* cam = _cameraController->camera()) cam->orthographicSize = CAMERA_START_SIZE;
    }

    // 10. The scenery.
    Node* bg = scene.CreateNode("Background");
    bg->localPosition = {0, 0, 5};
    _backgroundNode = Ref<Node>(bg);
    _background = bg->AddBehaviour<CourseBackground>();
    _background->Generate(background);
    if (_cameraController) _cameraController->SetBackground(_background);

    // 11. A play-only host goes straight on to pre-play: building the edit
    // section first would only be thrown away.
    if (!_delegate || _delegate->EnableEditing()) ToEditMode();
    // The opening state becomes the base that undo returns to. A play-only host has no edited
    // course here, so nothing is recorded.
    if (_editedCourse) _history.Reset(CopyCourse());
    // Marks the opening state as already seen; otherwise the first frame of Routine could report
    // it as a change.
    _historySeen = _history.version();
    ResetUndoDisplay();

    // 12-13. The routines run on the panel and end with it.
    if (_ui) {
        _routine = _ui->StartRoutine(Routine());
        if (_delegate && _delegate->ShowEditTutorial())
            _tutorialRoutine = _ui->StartRoutine(TutorialRoutine());
        else if (_ui->tutorialGO)
            _ui->tutorialGO->SetActive(false);
    } else {
        // Without a panel (a headless player of runs) the run still starts
        // on the press and is judged by the same routine.
        Node* n = scene.CreateNode("EditorRoutine");
        _routineNode = Ref<Node>(n);
        _routine = n->AddBehaviour<RoutineHost>()->StartRoutine(Routine());
    }
}

// The flag drops before anything else. The routines hold their own share of it and test it after
// each wait, so one that resumes later ends without reading a member. The constructor always makes
// the background node, so an empty ref to it on an editor not yet disposed means that the scene
// has gone, and the section must then be forgotten, not disposed.
CourseEditor::~CourseEditor() {
    *_alive = false;
    if (!_disposed && !_backgroundNode) {
        // The scene went first and took the world with it: nothing left to free.
        _editedCourse = nullptr;
    }
    Dispose();
    std::erase(Live(), this);
}

// Disposes at once but deletes at the end of the frame, since the call may come from a button
// handler or routine of this very editor, which still has to return through it. The grave node
// takes ownership and is destroyed straight away, which takes effect when the frame ends.
void CourseEditor::Release(std::unique_ptr<CourseEditor> editor) {
    if (!editor) return;
    editor->Dispose();
    Scene* scene = Scene::Current();
    if (!scene) return;  // no frame to wait for: it goes now
    Node* n = scene->CreateNode("DisposedEditor");
    n->AddBehaviour<EditorGrave>()->editor = std::move(editor);
    n->Destroy();
}

void CourseEditor::Bind() {
    CourseEditorUI& ui = *_ui;
    // Turns a member function into a plain callback. The calls below say dg::Bind because, inside
    // the class, the unqualified name finds this method and hides the free function.
    auto on = [this](void (CourseEditor::*handler)()) {
        return [this, handler] { (this->*handler)(); };
    };
    dg::Bind(ui.inspectButton, on(&CourseEditor::HandleInspectClick));
    dg::Bind(ui.playButton, on(&CourseEditor::HandlePlayClick));
    dg::Bind(ui.stopButton, on(&CourseEditor::HandleStopClick));
    dg::Bind(ui.dragButton, on(&CourseEditor::HandleDragClick));
    dg::Bind(ui.eraseButton, on(&CourseEditor::HandleEraseClick));
    dg::Bind(ui.sizeButton, on(&CourseEditor::HandleSizeClick));
    dg::Bind(ui.clearButton, on(&CourseEditor::HandleClearClick));
    dg::Bind(ui.directionButton, on(&CourseEditor::HandleDirectionClick));
    dg::Bind(ui.summaryMainButton, on(&CourseEditor::HandleSummaryMainClick));
    dg::Bind(ui.summarySecondaryButton, on(&CourseEditor::HandleSummarySecondaryClick));
    dg::Bind(ui.timerPlusButton, on(&CourseEditor::HandleTimerPlusClick));
    dg::Bind(ui.timerMinusButton, on(&CourseEditor::HandleTimerMinusClick));
    dg::Bind(ui.shapeButton, on(&CourseEditor::HandleShapeClick));
    dg::Bind(ui.replaceButton, on(&CourseEditor::HandleReplaceClick));
    dg::Bind(ui.fightButton, on(&CourseEditor::HandleFightClick));
    dg::Bind(ui.fitButton, on(&CourseEditor::FitStartAndFinish));
    dg::Bind(ui.submitButton, on(&CourseEditor::HandleSubmitClick));
    dg::Bind(ui.exitButton, on(&CourseEditor::HandleExitClick));
    dg::Bind(ui.undoButton, on(&CourseEditor::HandleUndoClick));
    dg::Bind(ui.redoButton, on(&CourseEditor::HandleRedoClick));
    if (ui.likeButton) dg::Bind(ui.likeButton->button, on(&CourseEditor::HandleLikeClick));
    if (ui.dislikeButton) dg::Bind(ui.dislikeButton->button, on(&CourseEditor::HandleDislikeClick));
    if (ui.reportButton) ui.reportButton->AddClick(on(&CourseEditor::HandleReportClick));
    // The callback carries its own share of the alive flag and looks at it before it touches the
    // editor, so a selection that arrives after the destructor does nothing.
    _selectToken = ui.onSelectEntity.Connect([this, alive = _alive](int id) {
        if (*alive) HandleSelectOption(id);
    });
}

// Builds the lines once from the committed size and leaves them hidden; ResetFightDisplay decides
// when they show.
void CourseEditor::MakeFightMarkers() {
    Scene& scene = *Scene::Current();
    Node* markers = scene.CreateNode("Markers");
    _fightMarkers = Ref<Node>(markers);
    const int w = _save.Width(), h = _save.Height();
    std::string square = Entities::entities ? Entities::entities->square.name : "square";
    auto marker = [&](int y) {
        Node* m = markers->CreateChild("Marker", {w / 2.0f, static_cast<float>(y), MARKER_DEPTH});
        m->localScale = {static_cast<float>(w), 0.6f, 1};
        AddSprite(*m, square, {1, 1}, Color{1, 1, 1, 0.5f}, "OverParticle");
    };
    marker(FIRST_MARKER);
    // For a height of 300 the lines stand at 60, 118, 176 and 234, and the next line of code adds
    // one at 240, which is 60 below the top. At a height of 120 or less that last one would not
    // lie above the first, so only the line at 60 is drawn.
    for (int y = FIRST_MARKER + MARKER_STEP; y < h - FIRST_MARKER; y += MARKER_STEP) marker(y);
    if (h - FIRST_MARKER > FIRST_MARKER) marker(h - FIRST_MARKER);
    if (Assets::assets && Assets::assets->bossText) {
        Node* text = scene.Instantiate(Assets::assets->bossText, markers);
        text->localPosition = {13, static_cast<float>(h - 55), MARKER_DEPTH};
    }
    markers->SetActive(false);
}

// --- State machine ---

void CourseEditor::Commit() {
    // Outside editing there is no section and _save is already the newest state, so callers may
    // commit in any state without a history entry or a signal.
    if (!_editedCourse) return;
    RecordEdit();
    _save = _editedCourse->Copy();
    // The section's copy does not carry the editor's current settings, so they are written over
    // it. The signal comes last, so that listeners find _save complete.
    _save.isFight = _isFight;
    _save.duration = _duration;
    onCommit.Emit();
}

void CourseEditor::FitStartAndFinish() {
    if (_disposed || _state != EDITOR_MODE || !_cameraRef) return;
    // Uses the drawing as it stands without committing it, so a pad moved a moment ago is framed
    // where it is now. If either pad is missing the view stays as it is.
    const CourseModel model = _editedCourse ? CopyCourse() : _save;  // as drawn so far
    const auto start = EditViewFraming::PadCentre(model, Entities::START);
    const auto finish = EditViewFraming::PadCentre(model, Entities::FINISH);
    if (!start || !finish) return;
    const ViewFrame view = EditViewFraming::Fit(*start, *finish, Aspect());
    // The view may be wider than the course: the bounds make room for it.
    const float halfWidth = view.size * Aspect();
    CameraController& cam = *_cameraController;
    // The bounds are only ever widened here; ToEditMode sets them afresh. With a course 60 wide, a
    // view centred on 30 and a half-width of 40, the sides go from 0 and 60 to -10 and 70. Without
    // this the controller would shrink the view back to the course.
    cam.SetBounds(std::min(cam.boundMinX(), view.centre.x - halfWidth),
                  std::max(cam.boundMaxX(), view.centre.x + halfWidth),
                  std::min(cam.boundMinY(), view.centre.y - view.size),
                  std::max(cam.boundMaxY(), view.centre.y + view.size));
    cam.CenterOn(view.centre, view.size, 0);
}

void CourseEditor::ToEditMode() {
    if (_disposed) return;
    // A host that asks for edit mode while editing keeps what was drawn.
    if (_state == EDITOR_MODE) Commit();
    // Set before the displays are refreshed, because ResetFightDisplay reads the state to choose
    // whether the markers show.
    _state = EDITOR_MODE;
    if (_ui) _ui->HideMessage();

    const float w = static_cast<float>(std::max(1, _save.Width()));
    const float h = static_cast<float>(std::max(1, _save.Height()));
    if (_cameraRef) {
        // Ends the tracking a run may have left on; the glide then turns back the tilt of a
        // summary while keeping the view's size.
        _cameraController->ToNormalMode();
        _cameraController->CenterOn();
        // Below the course, room for the toolbar under the start pad.
        float bottom = -25;
        if (auto start = EditViewFraming::PadCentre(_save, Entities::START))
            bottom = std::min(bottom, EditViewFraming::LowestBottom(start->y, CAMERA_START_SIZE));
        // The floor lies 25 below the course, or lower when the start needs more room under it,
        // never higher.
        _cameraController->SetBounds(0, w, bottom, h + 40);
    }
    if (_ui) _ui->SwitchToEditorMode();

    // Frees both the old section and the run's world, so the course is not in the scene twice.
    // What was drawn must be in _save by now, because the new section is built from it.
    ClearLevel();
    _editedCourse = CourseSection::Create(nullptr, _save, false);

    _selectedId = Entities::NORMAL_GROUND;
    HandleSelectOption(Entities::NORMAL_GROUND);
    ResetSizeDisplay();
    ResetDirectionDisplay();
    ResetShapeDisplay();
    ResetTimerEditorDisplay();
    ResetReplaceDisplay();
    ResetFightDisplay();
    ResetCapDisplay();
    _pressTakenByArrow = false;
    // Read from the section just built, so these two lines have to follow its creation.
    _lastStart = _editedCourse->groundLayer().startAnchor();
    _lastFinish = _editedCourse->groundLayer().finishAnchor();

    if (_overlay) _overlay->Hide();
    StopRing();
}

bool CourseEditor::HasStart() const {
    return CourseHasStart(_save);
}

void CourseEditor::ToPrePlay(const std::string* message) {
    if (_disposed) return;
    // Must come before the section is disposed, or the latest drawing would be lost. On a retry
    // there is no section, the commit does nothing and the same _save is played again.
    Commit();
    if (_editedCourse) {
        _editedCourse->Dispose();
        _editedCourse = nullptr;
    }
    if (!HasStart()) {
        // Course data from outside the editor may lack one; nothing to drive from.
        Log::Warning("the course has no start; it cannot be played");
        _state = PRE_PLAY;  // so that ToEditMode rebuilds from _save
        ToEditMode();
        const bool editing = !_delegate || _delegate->EnableEditing();
        if (editing) {
            PopupModel popup;
            popup.titleText = "No start";
            popup.descriptionText = "This course has no start, so it cannot be played";
            popup.rightButtonText = "Ok";
            PopupUI::Show(popup);
        } else {
            // The delegate cannot be null here: editing is false only when a delegate exists and
            // has refused it.
            _delegate->HandleUnplayableCourse();
        }
        return;
    }

    _state = PRE_PLAY;
    // A limit equal to MAX_DURATION already counts as none; only a smaller one makes the clock run
    // and show. The rules are written on every pass, so a changed timer reaches the next run.
    _useDuration = _duration < CourseModel::MAX_DURATION;
    _world->rules().useDuration = _useDuration;
    _world->rules().duration = _duration;
    if (_ui) {
        _ui->HideMessage();
        if (message) _ui->ShowMessage(*message, "", 0);
        _ui->SwitchToPrePlay();
        if (_ui->ratingSection) _ui->ratingSection->SetActive(false);
        if (_ui->timerRect) _ui->timerRect->node().SetActive(_useDuration);
        if (_ui->timerText)
            _ui->timerText->text = FormatDurationLeft(static_cast<float>(_duration));
    }
    SetBrushVisible(false);

    LoadPlayLevel();
    if (Course* course = _world->course()) course->ClearEditorWidget();

    // For a run the sides are the course's own and the floor is 25 below it. The huge upper bound
    // leaves the way up practically open, so the view can follow a car beyond the course's end.
    if (_cameraRef)
        _cameraController->SetBounds(0, static_cast<float>(_save.Width()), -25, 10'000'000);
    if (_overlay) _overlay->Hide();
    ResetFightDisplay();
    StopRing();
}

void CourseEditor::LoadPlayLevel() {
    ClearLevel();
    // One seed per build, recorded with the run: the fight bands' order and
    // everything else the course draws follow from it.
    const uint32_t seed = _nextRunSeed ? *_nextRunSeed : Random::Global().NextU32();
    // A requested seed serves a single build. The next one draws at random again unless a new seed
    // is set, so replaying a run needs the seed set before each build.
    _nextRunSeed.reset();
    const Vec2 start = _world->BuildCourse(_save, seed);

    const float w = static_cast<float>(_save.Width());
    if (_cameraRef) {
        _cameraController->ToTrackMode();
        _cameraController->ResetPosition(w / 2);
        // Half the height at which the course's full width fills the screen. A course 60 wide
        // gives 60 at an aspect of 0.5 and the view sits 25 ahead of the car; at an aspect of 2 it
        // gives 15 and an offset of 7.5.
        const float halfHeight = w / (2 * Aspect());
        _cameraController->CenterOn(start + Vec2{0, CameraController::TrackingOffset(halfHeight)},
                                    halfHeight, 0);
    }
    _world->SpawnCar(start);
}

void CourseEditor::ToPlayMode() {
    if (_disposed || _state != PRE_PLAY) return;
    // The state changes before the tap, because ToSuccess and ToFailure drop any outcome that
    // arrives outside PLAY_MODE.
    _state = PLAY_MODE;
    _world->Tap();
    if (_ui) {
        _ui->HideMessage();
        _ui->SwitchToPlayMode(_isFight);
    }
    ResetFightDisplay();
    if (_overlay) _overlay->Hide();
}

float CourseEditor::TimeLeft() const {
    return _world->TimeLeft();
}

void CourseEditor::ToSuccess() {
    // The first outcome wins. A win and a crash in the same frame cannot both count, as whichever
    // comes first leaves PLAY_MODE and the other returns here.
    if (_disposed || _state != PLAY_MODE) return;
    _runIsSuccess = true;
    _hasSucceededOnce = true;
    // A fight passes through an extra state in which the summary buttons do nothing; the summary
    // comes when FinishSuccess is called. Leaving PLAY_MODE before the world is ended also means
    // that a signal raised by End is ignored.
    _state = _isFight ? SUCCESS_BOSS_ANIMATION : SUCCESS;
    _world->End(true);
    if (_cameraRef) {
        // Normal mode switches dragging on, so DisableDrag has to come second. Together they leave
        // the camera still, free for the glide to the car.
        _cameraController->ToNormalMode();
        _cameraController->DisableDrag();
    }
    MusicSelectionManager::SignalComplete(_isFight);
    if (!_isFight) {
        _FinishSuccess();
        return;
    }
    if (_ui) _ui->SwitchToNothing();
    if (Course* course = _world->course()) course->BossDestructionAnimation();
}

void CourseEditor::FinishSuccess() {
    // Only the first call after a won fight gets through, because _FinishSuccess moves the state
    // on.
    if (_disposed || _state != SUCCESS_BOSS_ANIMATION) return;
    _FinishSuccess();
}

void CourseEditor::_FinishSuccess() {
    _state = SUCCESS;
    if (_delegate && _delegate->SkipCelebration()) {
        // The host may release the editor in this call, so nothing follows it but the return.
        _delegate->HandleContinueAfterRun();
        return;
    }
    std::string timerText;
    // The unit is added at the same limit of 10 where FormatDurationLeft switches to tenths: 75
    // seconds left reads 01:15, and 9.5 reads 9.5s. A run without a limit shows no time.
    if (_useDuration) {
        timerText = FormatDurationLeft(runTimeLeft());
        if (runTimeLeft() <= 10) timerText += "s";
    }
    if (_ui) {
        if (_ui->ratingSection)
            _ui->ratingSection->SetActive(_delegate && _delegate->EnableRating());
        _ui->SwitchToSummaryMode(false);
        _ui->SetSecondaryHint("", "Play again");
        _ui->ShowMessage("Success", timerText, MESSAGE_DELAY);
    }
    _FocusOnCar(false);
}

void CourseEditor::ToFailure(bool outOfTime) {
    if (_disposed || _state != PLAY_MODE) return;
    _runIsSuccess = false;
    _state = FAILURE;
    _world->End(false);
    std::string timerText = outOfTime ? "Out of time\n" : "";
    // A crash says what hit the car, on the line a time-out uses.
    const driving::Car* crashed = car();
    // Asks for the text's first character, so a cause with an empty text adds no blank line.
    if (!outOfTime && crashed && *driving::LossCauseText(crashed->lossCause()))
        timerText = std::string(driving::LossCauseText(crashed->lossCause())) + "\n";
    // Follows the line above where there is one, as in "Out of time", then "3 HP left" underneath.
    if (_isFight) timerText += std::to_string(_world->bossHP()) + " HP left";
    if (_ui) {
        _ui->SwitchToSummaryMode(true);
        ShowWhereContinueLeads();
        _ui->ShowMessage("Fail", timerText, MESSAGE_DELAY);
    }
    if (_cameraRef) {
        _cameraController->ToNormalMode();
        _cameraController->DisableDrag();
    }
    _FocusOnCar(true);
}

// Uses the panel without testing it, so call this only where _ui is known to exist.
void CourseEditor::ShowWhereContinueLeads() {
    struct Exit {
        const char* sprite;
        const char* hint;
    };
    // Indexed by RunExit.
    static constexpr Exit kExits[] = {{"tool_next", "Next course"},
                                      {"icon_edit", "Back to editing"},
                                      {"icon_story", "Back to the map"},
                                      {"icon_online", "Back to the list"}};
    const RunExit to = _delegate ? _delegate->ContinueLeadsTo() : RunExit::Next;
    // The enum's value is the row number and is not range checked: a new RunExit value needs a row
    // at the matching position.
    const Exit& e = kExits[static_cast<int>(to)];
    _ui->SetSecondaryHint(e.sprite, e.hint);
}

void CourseEditor::_FocusOnCar(bool fail) {
    driving::Car* c = car();
    if (!c) return;
    Vec2 p = c->node().WorldPosition().xy();
    // Half the size that shows the full width, so the view spans half the course. For a width of
    // 60 and an aspect of 0.5 the size is 30, and 2 * 30 * 0.5 makes 30 units across.
    if (_cameraRef)
        _cameraController->CenterOn(p, _save.Width() / (4 * Aspect()),
                                    CameraController::SUMMARY_ROTATION_ANGLE);
    if (_overlay) _overlay->Focus(p, FOCUS_DELAY, fail);
    // Stops the earlier rings before the handle is overwritten, since afterwards nothing here
    // could stop them.
    StopRing();
    if (_ui)
        _ringRoutine = _ui->StartRoutine(FocusOverlayRing::CreateMultiple(p, RING_DELAY, fail));
    HaloEffect::Create(p, fail ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1}, HaloEffect::PLEASANT_RADIUS,
                       true);
}

void CourseEditor::ClearLevel() {
    if (_editedCourse) {
        _editedCourse->Dispose();
        _editedCourse = nullptr;
    }
    _world->Clear();
}

void CourseEditor::StopRing() {
    _ringRoutine.Stop();
    _ringRoutine = {};
}

void CourseEditor::Dispose() {
    if (_disposed) return;
    // Set first, so that public calls arriving during the teardown return at once. It also makes a
    // second call harmless, as happens when Release has disposed and the destructor follows.
    _disposed = true;
    ClearLevel();
    StopRing();
    // This may run from inside the routine itself, through a host's callback; the routine tests
    // _disposed when control comes back to it.
    _routine.Stop();
    _tutorialRoutine.Stop();
    // A host that leaves a paused run leaves no card over the next screen.
    if (PopupUI* card = _pauseCard.get()) card->node().Destroy();
    _pauseCard = {};
    // Another editor may have given the camera its own scenery meanwhile, so it is taken away only
    // if it is still this one's.
    if (_cameraRef && _cameraController->background() == _background)
        _cameraController->SetBackground(nullptr);
    // A ref whose node the scene has already destroyed yields null and is merely cleared.
    for (Ref<Node>* n :
         {&_brushNode, &_uiNode, &_backgroundNode, &_overlayNode, &_fightMarkers, &_routineNode}) {
        if (Node* node = n->get()) node->Destroy();
        *n = {};
    }
    // These pointed into the nodes just destroyed. The world object stays, though emptied, so that
    // car() and TimeLeft() can still be called on a disposed editor.
    _ui = nullptr;
    _overlay = nullptr;
    _background = nullptr;
    _brushRender = nullptr;
    _tutorialNodes.clear();
}

CourseModel CourseEditor::CopyCourse() const {
    // While editing this is the drawing, committed or not; in other states it is the committed
    // course. Both get the current limit and fight flag, so the snapshot that starts the undo
    // history carries them too.
    CourseModel copy = _state == EDITOR_MODE && _editedCourse ? _editedCourse->Copy()
                                                              : CloneUtility::DeepClone(_save);
    copy.duration = _duration;
    copy.isFight = _isFight;
    return copy;
}

// Above 10 seconds the result is minutes and whole seconds, otherwise seconds and tenths, both cut
// off and not rounded: 75.9 gives 01:15, 10.9 gives 00:10, 10 gives 10.0 and 9.96 gives 9.9.
// Infinity and NaN give 0.0.
std::string CourseEditor::FormatDurationLeft(float duration) {
    // A run that overran shows zero, never a negative time.
    double d = std::isfinite(duration) ? std::max(0.0, static_cast<double>(duration)) : 0.0;
    char text[32];
    if (d > 10) {
        long total = static_cast<long>(d);
        std::snprintf(text, sizeof text, "%02ld:%02ld", total / 60, total % 60);
    } else {
        // Tenths counted first, so that 0.3 does not become 0.2.
        long tenths = static_cast<long>(d * 10 + 1e-6);
        std::snprintf(text, sizeof text, "%ld.%ld", tenths / 10, tenths % 10);
    }
    return text;
}

driving::Car* CourseEditor::car() const {
    return _world->car();
}

Node* CourseEditor::brushNode() const {
    return _brushNode.get();
}

Node* CourseEditor::fightMarkers() const {
    return _fightMarkers.get();
}

const char* CourseEditor::StateName(State state) {
    switch (state) {
        case EDITOR_MODE:
            return "EDITOR_MODE";
        case PRE_PLAY:
            return "PRE_PLAY";
        case PLAY_MODE:
            return "PLAY_MODE";
        case SUCCESS_BOSS_ANIMATION:
            return "SUCCESS_BOSS_ANIMATION";
        case SUCCESS:
            return "SUCCESS";
        case FAILURE:
            return "FAILURE";
    }
    // Reached only by a value outside the named states. The switch has no default, which lets a
    // compiler warn when a new state has no case.
    return "?";
}

// --- Buttons of the run ---

void CourseEditor::HandlePlayClick() {
    if (_disposed || _state != EDITOR_MODE) return;
    ToPrePlay();
}

void CourseEditor::HandleStopClick() {
    // The editor does not change state itself; what a stop leads to is the delegate's decision,
    // and without one the button does nothing.
    if (_disposed || _state != PLAY_MODE || !_delegate) return;
    _delegate->HandleStopDuringRun();
}

void CourseEditor::HandleSummaryMainClick() {
    // The main button continues after a success and retries after a failure; the secondary button
    // does the reverse. Neither handler uses the editor after the delegate's call, which may
    // release it.
    if (_disposed || !_delegate) return;
    if (_state == SUCCESS)
        _delegate->HandleContinueAfterRun();
    else if (_state == FAILURE)
        _delegate->HandleRetryAfterRun();
}

void CourseEditor::HandleSummarySecondaryClick() {
    if (_disposed || !_delegate) return;
    if (_state == SUCCESS)
        _delegate->HandleRetryAfterRun();
    else if (_state == FAILURE)
        _delegate->HandleContinueAfterRun();
}

void CourseEditor::HandleSubmitClick() {
    // Does not commit, so _save can be older than the drawing when the host is called; CopyCourse
    // returns the course as drawn.
    if (_disposed || _state != EDITOR_MODE || !_delegate) return;
    _delegate->HandleSubmit();
}

void CourseEditor::HandleExitClick() {
    if (_disposed || _state != EDITOR_MODE || !_delegate) return;
    _delegate->HandleExit();
}

void CourseEditor::HandleLikeClick() {
    if (_disposed || _state != SUCCESS) return;
    // A second click takes the like back, and either way a dislike is cleared, so the two are
    // never both set. The report flag is independent of them.
    _rating.like = !_rating.like;
    _rating.dislike = false;
    ResetRating();
}

void CourseEditor::HandleDislikeClick() {
    if (_disposed || _state != SUCCESS) return;
    _rating.like = false;
    _rating.dislike = !_rating.dislike;
    ResetRating();
}

void CourseEditor::HandleReportClick() {
    if (_disposed || _state != SUCCESS) return;
    _rating.report = !_rating.report;
    ResetRating();
}

void CourseEditor::ResetRating() {
    if (!_ui) return;
    if (_ui->likeButton) _ui->likeButton->SetValue(_rating.like);
    if (_ui->dislikeButton) _ui->dislikeButton->SetValue(_rating.dislike);
    if (_ui->reportButton) _ui->reportButton->SetAsReported(_rating.report);
}

void CourseEditor::HandleWin() {
    ToSuccess();
}

void CourseEditor::HandleDeath() {
    ToFailure(false);
}

void CourseEditor::ResetFightDisplay() {
    if (_ui && _ui->fightButton)
        _ui->fightButton->SetColor(_isFight ? PanelColors().selected : PanelColors().deselected);
    // Depends on both the state and the fight flag, so this has to run again after a change to
    // either.
    if (Node* m = _fightMarkers.get()) m->SetActive(_state == EDITOR_MODE && _isFight);
}

// --- Per frame ---

dg::Routine CourseEditor::Routine() {
    // The coroutine keeps its own share of the flag, which outlives the editor. It must be tested
    // before _disposed, which is a member and cannot be read once the editor is gone.
    std::shared_ptr<bool> alive = _alive;
    while (*alive && !_disposed) {
        RunInput();
        // A host may have dropped the editor from one of its callbacks.
        if (!*alive || _disposed) co_return;
        if (_history.version() != _historySeen) {
            // Noted before the signal, so a listener that changes the history causes another
            // signal on the next frame and not a lost one. Several edits within one frame are
            // reported once.
            _historySeen = _history.version();
            onHistoryChanged.Emit();
            if (!*alive || _disposed) co_return;
        }
        co_await NextFrame();
    }
}

void CourseEditor::RunInput() {
    _world->BeginFrame();
    InputHandling();
}

// --- The editor tutorial ---

dg::Routine CourseEditor::TutorialRoutine() {
    std::shared_ptr<bool> alive = _alive;
    CourseEditorUI* ui = _ui;
    if (!ui) co_return;
    struct Step {
        const char* text;
        SpriteRef sprite;
    };
    const Assets* a = Assets::assets;
    // Without loaded assets each sprite is empty, and ShowStep then hides the picture and shows
    // the text alone.
    auto sprite = [&](SpriteRef Assets::*field) { return a ? a->*field : SpriteRef{}; };
    const std::vector<Step> steps{
        {"This is the level editor", sprite(&Assets::editIconTutorial)},
        {"You can pick what you wish to place from the bottom. Once selected, click the track to "
         "place",
         sprite(&Assets::optionIconTutorial)},
        {"You can move around the track by toggling movement and dragging the track",
         sprite(&Assets::dragIconTutorial)},
        {"Once you are done, you can use the submit button so other players can complete your "
         "level",
         sprite(&Assets::submitIconTutorial)},
        {"Have fun! And if you are out of ideas, just place more missile cannons",
         sprite(&Assets::editIconTutorial)},
    };
    if (ui->tutorialGO) ui->tutorialGO->SetActive(true);
    if (ui->tutorialNodeContainer && ui->tutorialNodeTemplate) {
        // One dot per step in the same order, because ShowStep finds the current dot by the step's
        // index.
        for (size_t i = 0; i < steps.size(); ++i) {
            Node* dot =
                Scene::Current()->Instantiate(ui->tutorialNodeTemplate, ui->tutorialNodeContainer);
            dot->SetActive(true);
            _tutorialNodes.push_back(Ref<Node>(dot));
        }
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        co_await ShowStep(steps[i].text, steps[i].sprite.name, static_cast<int>(i));
        // Leaves without hiding the tutorial, since the panel that ui points to may have been
        // destroyed along with the editor.
        if (!*alive || _disposed) co_return;
    }
    if (ui->tutorialGO) ui->tutorialGO->SetActive(false);
}

// Text and sprite are taken by value: the coroutine's frame then owns them across the waits, where
// a reference could outlive its source.
dg::Routine CourseEditor::ShowStep(std::string text, std::string sprite, int i) {
    std::shared_ptr<bool> alive = _alive;
    CourseEditorUI* ui = _ui;
    if (!ui) co_return;
    // Shared with the button's listener, which stays attached after this step has ended and must
    // still have something to write to.
    auto clicked = std::make_shared<bool>(false);
    // The previous step's listener is removed first, so one click advances one step. A panel
    // without the button counts as clicked, and the tutorial runs through without waiting.
    if (ui->tutorialButton) {
        ui->tutorialButton->RemoveAllListener();
        ui->tutorialButton->onClick.Add([clicked] { *clicked = true; });
    } else {
        *clicked = true;
    }
    if (ui->tutorialText) ui->tutorialText->text = text;
    if (ui->tutorialImage) {
        ui->tutorialImage->sprite = sprite;
        ui->tutorialImage->node().SetActive(!sprite.empty());
    }
    // Repaints every dot on each step, the current one opaque and the others at half strength, so
    // no earlier highlight is left over.
    for (size_t k = 0; k < _tutorialNodes.size(); ++k) {
        Node* dot = _tutorialNodes[k].get();
        if (!dot) continue;
        std::vector<Graphic*> graphics;
        dot->GetBehavioursInChildren<Graphic>(graphics, true);
        for (Graphic* g : graphics)
            g->color = Color{1, 1, 1, static_cast<int>(k) == i ? 1.0f : 0.5f};
    }
    while (!*clicked) {
        co_await NextFrame();
        if (!*alive || _disposed) co_return;
    }
}

}  // namespace dg
