/*
 * Builds the story map from the course table and drives what happens on it: selecting a tile,
 * starting a course, and the timed pops after a clear. Start() creates one view per cell and
 * connects the interface's callbacks; taps and arrow keys both end in HandleTileClick(), which
 * selects the tile or starts the reveal. The selected id is the state shared by the handlers, and
 * a drag empties it. Once a course is started, `_dead` makes the handlers ignore further input.
 * The routines check Alive() after each wait, because the interface can go away in between.
 */
#include "story/course_select_menu_screen.h"
#include "editor/course_editor.h"
#include "platform/ui/label.h"
#include "presentation/press_button.h"
#include "story/author_runs.h"
#include "story/ghost_setting.h"
#include "story/medals.h"

#include <algorithm>

#include "course/course_asset.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/menu_background.h"
#include "presentation/press_button.h"
#include "screens/screens.h"
#include "services/android_back_mapper.h"
#include "services/assets.h"
#include "story/best_times.h"
#include "story/course_select_ui.h"
#include "story/course_tile_view.h"
#include "story/courses.h"
#include "story/puzzle_piece.h"
#include "story/save.h"
#include "story/state_manager.h"
#include "story/story_course_screen.h"

namespace dg {

namespace {
bool IsFight(const CourseTile& tile) {
    return tile.course && tile.course->isFight;
}
bool Revealed() {
    StateManager* s = ScreenController::state();
    return s && s->HasFlag(Save::REVEAL_CINEMATIC);
}
}  // namespace

void CourseSelectMenuScreen::Start(std::any) {
    const Courses* courses = Courses::courses;
    // Leaving here keeps `_ui` empty, so Alive() is false and the handlers that need the interface
    // do nothing.
    if (!Assets::assets || !Assets::assets->courseSelectUI || !courses) return;
    CourseSelectUI* ui = Assets::CreateUI<CourseSelectUI>(Assets::assets->courseSelectUI);
    if (!ui) return;
    _ui = Ref<CourseSelectUI>(ui);
    ui->onDrag.ConnectForever([this] { HandleMovement(); });
    ui->backButton->onClick.Add([this] { HandleBackClick(); });
    ui->startButton->onClick.Add([this] { HandleStartClick(); });
    if (PressButton* ghosts = ui->ghostButton) {
        // Captures the button pointer by value, so the click handler below can hold its own copy
        // after Start() returns. The first call replaces the template's fixed caption with the
        // stored setting.
        auto caption = [ghosts] {
            if (ghosts->text)
                ghosts->text->text = GhostSetting::Enabled() ? "Ghosts on" : "Ghosts off";
        };
        caption();
        ghosts->onClick.Add([caption] {
            GhostSetting::SetEnabled(!GhostSetting::Enabled());
            caption();
        });
    }
    ui->onArrow = [this](int dx, int dy) { HandleArrow(dx, dy); };
    ui->onEnter = [this] { HandleStartClick(); };

    _width = courses->Width();
    _height = courses->Height();
    ui->SetGridSize(_width, _height);
    // Indexed by column, unlike `_tileViews`, which fills row by row. On a map 5 wide and 3 high,
    // cell (3, 1) is 3 * 3 + 1 = 10 here and 1 * 5 + 3 = 8 there.
    _viewGrid.assign(static_cast<size_t>(_width * _height), nullptr);
    Scene& scene = ui->node().scene();
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            const CourseTile* tile = courses->GetTile(x, y);
            Node* node = scene.Instantiate(ui->tileTemplate, ui->tileContainer);
            auto* view = node->GetBehaviour<CourseTileView>();
            if (auto* rt = node->GetBehaviour<RectTransform>())
                rt->anchoredPosition = ui->TilePosition(x, y);
            // A cell without a tile still gets a view, without setup, so that both lists have an
            // entry for every cell.
            if (tile) SetupView(*view, *tile);
            _tileViews.push_back(view);
            _viewGrid[static_cast<size_t>(x * _height + y)] = view;
        }
    }
    ui->descriptionGO->SetActive(false);

    StateManager* s = state();
    const int bosses = courses->BossCount();
    const int beaten = s ? s->courseProgress.GetBossCountCleared() : 0;
    ui->puzzleCountText->text = CourseTileView::PuzzleCountText(beaten, bosses);
    ui->puzzleCountGroup->SetActive(Revealed());

    MenuBackground::Show();
    // On the interface's own runner, so that leaving the map early ends it
    // with the views it touches.
    ui->StartRoutine(InitialSetup());
    AndroidBackMapper::Map(ui, [this] { HandleBackClick(); });
}

Routine CourseSelectMenuScreen::End() {
    // The views live under this node, so the raw pointers in both lists are dropped right after it
    // is destroyed.
    if (CourseSelectUI* ui = _ui.get()) ui->node().Destroy();
    _ui.reset();
    _tileViews.clear();
    _viewGrid.clear();
    co_return;
}

bool CourseSelectMenuScreen::Alive() const {
    CourseSelectUI* ui = _ui.get();
    return ui && ui->isAlive();
}

// Start() uses this for the first look and Reveal() calls it again to redraw a tile from the
// current state. The tap callback holds `this`, so the views must not outlive the screen.
void CourseSelectMenuScreen::SetupView(CourseTileView& view, const CourseTile& tile) {
    view.Setup(
        tile, [this](const std::string& id) { HandleTileClick(id); }, state());
}

CourseTileView* CourseSelectMenuScreen::ViewAt(int x, int y) const {
    // Each axis is checked by itself, because a bad pair can still give a valid index: with height
    // 3, (1, -1) would land on 2, which is cell (0, 2).
    if (x < 0 || y < 0 || x >= _width || y >= _height || !Alive()) return nullptr;
    return _viewGrid[static_cast<size_t>(x * _height + y)];
}

CourseTileView* CourseSelectMenuScreen::ViewOf(const std::string& id) const {
    const CourseTile* tile = Courses::courses ? Courses::courses->Get(id) : nullptr;
    return tile ? ViewAt(tile->x, tile->y) : nullptr;
}

// Picks the neighbours that pop after a first clear: courses that are neither fights nor cleared
// already.
bool CourseSelectMenuScreen::_ShouldReveal(const CourseTile& tile) const {
    StateManager* s = state();
    return tile.course && !tile.course->isFight && s &&
           s->courseProgress.GetCourseProgress(tile.course->id) != CourseProgressType::CLEARED;
}

// Any scroll by the player drops the selection and hides its card. Scrolls caused by MoveTo() with
// animation are held back by the interface for a short window, or selecting a tile would deselect
// it at once.
void CourseSelectMenuScreen::HandleMovement() {
    if (_dead || !Alive()) return;
    _selectedCourseId.clear();
    _ui->descriptionGO->SetActive(false);
}

void CourseSelectMenuScreen::HandleBackClick() {
    if (_dead) return;
    Screens::ToMainMenu();
}

void CourseSelectMenuScreen::HandleStartClick() {
    StateManager* s = state();
    if (_dead || _selectedCourseId.empty() || !s || !Courses::courses) return;
    // Locked courses can be selected to read their card, so the start has to be checked here as
    // well as shown by the button's colour.
    if (!s->courseProgress.CanCompleteCourse(_selectedCourseId)) return;
    const CourseTile* tile = Courses::courses->Get(_selectedCourseId);
    if (!tile) return;
    // Set after all the checks, so a refused start leaves the map usable, and before the
    // transition, so a second click cannot start another one.
    _dead = true;
    if (tile->isFinal)
        Screens::TransitionTo<FinalStoryCourseScreen>();
    else
        Screens::TransitionTo<StoryCourseScreen>(_selectedCourseId);
}

void CourseSelectMenuScreen::HandleTileClick(const std::string& id) {
    if (_dead || !Alive() || !Courses::courses) return;
    const CourseTile* tile = Courses::courses->Get(id);
    if (!tile) return;  // an empty cell has no face to tap
    // The first tap on the final tile plays the reveal instead of selecting it. `_revealing` is
    // set before the routine starts, so a second tap during the reveal selects the tile and does
    // not start the routine twice.
    if (!tile->isFinal || Revealed() || _revealing) {
        Select(*tile);
        return;
    }
    _revealing = true;
    _ui->StartRoutine(Reveal());
}

void CourseSelectMenuScreen::Select(const CourseTile& tile) {
    StateManager* s = state();
    CourseSelectUI* ui = _ui.get();
    if (!ui || !s) return;
    _selectedCourseId = tile.course->id;
    ui->descriptionGO->SetActive(true);
    // The course's own name wins; without one, number 7 gives "Course 7", and a number of 0 or
    // less gives "Boss".
    ui->courseNameText->text =
        tile.course->name.empty()
            ? (tile.courseNumber > 0 ? "Course " + std::to_string(tile.courseNumber)
                                     : std::string("Boss"))
            : tile.course->name;
    const CourseProgressType progress = s->courseProgress.GetCourseProgress(_selectedCourseId);
    std::string info;
    if (progress == CourseProgressType::CLEARED) {
        info = "Cleared";
        if (auto best = BestTimes::Get(_selectedCourseId))
            info += ", best " + BestTimes::Format(*best) + " left";
    } else if (progress == CourseProgressType::UNLOCKED) {
        info = tile.course->isFight ? "A boss guards the way" : "Ready to drive";
    } else {
        info = tile.isFinal ? "Beat every boss first" : "Clear a course next to it first";
    }
    // A medal replaces the progress line built above rather than adding to it, and its best time
    // comes from Medals, not BestTimes.
    const Medal medal = Medals::Get(_selectedCourseId);
    if (medal != Medal::NONE) {
        info = std::string(MedalName(medal)) + " medal";
        if (auto best = Medals::BestTime(_selectedCourseId))
            info += ", best " + CourseEditor::FormatDurationLeft(static_cast<float>(*best));
    }
    ui->courseInfoText->text = info;
    if (ui->medalRuleText)
        ui->medalRuleText->text = Medals::RuleText(AuthorRuns::Time(_selectedCourseId));
    const bool canRun = s->courseProgress.CanCompleteCourse(_selectedCourseId);
    ui->startButton->SetColor(canRun ? ui->enableRunColor : ui->disableRunColor);
    // Brings the tile to the middle with animation, which also opens the interface's window
    // without drag events and so protects the new selection.
    MoveTo(_selectedCourseId, true);
}

void CourseSelectMenuScreen::HandleArrow(int dx, int dy) {
    if (_dead || !Alive() || !Courses::courses) return;
    const Courses& courses = *Courses::courses;
    const CourseTile* from = _selectedCourseId.empty() ? nullptr : courses.Get(_selectedCourseId);
    if (!from) {
        // Nothing selected yet: start from the start course.
        if (const CourseTile* start = courses.Get(courses.map().startId);
            start && ViewAt(start->x, start->y) && ViewAt(start->x, start->y)->FaceShown())
            HandleTileClick(start->course->id);
        return;
    }
    // Steps from the selected tile until a view with a shown face and an id turns up or the map
    // ends, passing over gaps. From (2, 1) going right on a map 5 wide it tries (3, 1), then (4,
    // 1). One of `dx` and `dy` must be nonzero, or the loop would not advance.
    for (int x = from->x + dx, y = from->y + dy; x >= 0 && y >= 0 && x < _width && y < _height;
         x += dx, y += dy) {
        CourseTileView* view = ViewAt(x, y);
        if (view && view->FaceShown() && !view->id().empty()) {
            HandleTileClick(view->id());
            return;
        }
    }
}

void CourseSelectMenuScreen::MoveTo(const std::string& id, bool animate) {
    if (id.empty() || !Alive()) return;
    if (CourseTileView* view = ViewOf(id)) _ui->MoveTo(view->node(), animate);
}

dg::Routine CourseSelectMenuScreen::InitialSetup() {
    co_await NextFrame();
    StateManager* s = state();
    // The state and the map are looked at after the wait, since the screen may have been left
    // during that frame.
    if (!Alive() || !s || !Courses::courses) co_return;
    const Courses& courses = *Courses::courses;
    bool firstClear = false;
    // Taking the last course empties its slot, so the pops below play once. An empty id makes
    // MoveTo() do nothing, and the map stays where it is.
    const std::string id = s->courseProgress.AcknowledgeLastCourse(firstClear);
    MoveTo(id, false);
    const CourseTile* tile = id.empty() ? nullptr : courses.Get(id);
    if (!firstClear || !tile) co_return;
    const CourseTile* finalTile = courses.Get(courses.map().finalId);
    std::vector<CourseTileView*> pops;
    for (const CourseTile* n : courses.GetNeighbours(tile->x, tile->y)) {
        if (!_ShouldReveal(*n)) continue;
        if (CourseTileView* view = ViewAt(n->x, n->y)) {
            // Start() has already drawn these tiles with the new progress, so they are hidden
            // before the wait; otherwise they would be seen before their pop.
            view->Hide();
            pops.push_back(view);
        }
    }
    co_await Seconds(1);
    if (!Alive()) co_return;
    // After a boss other than the final one, a puzzle piece is shown from its tile to the final
    // tile first, so the pops begin about two seconds in instead of one.
    if (IsFight(*tile) && !tile->isFinal && finalTile) {
        CourseTileView* from = ViewAt(tile->x, tile->y);
        CourseTileView* to = ViewAt(finalTile->x, finalTile->y);
        if (from && to) PuzzlePiece::Show(_ui->scrollContent->node(), from->node(), to->node());
        co_await Seconds(1);
        if (!Alive()) co_return;
    }
    for (CourseTileView* view : pops) view->RevealAnimation();
}

dg::Routine CourseSelectMenuScreen::Reveal() {
    StateManager* s = state();
    if (!s || !Courses::courses || !Alive()) co_return;
    const Courses& courses = *Courses::courses;
    // Set before the first wait, so leaving the map midway does not replay the reveal, and before
    // the SetupView() calls below, which redraw the tiles from this state.
    s->SetFlag(Save::REVEAL_CINEMATIC);
    const std::vector<const CourseTile*> bosses = courses.GetNonFinalBosses();
    for (const CourseTile* boss : bosses)
        if (CourseTileView* view = ViewAt(boss->x, boss->y)) view->Hide();
    MoveTo(courses.map().finalId, true);
    co_await Seconds(0.2);
    if (!Alive()) co_return;

    const CourseTile* finalTile = courses.Get(courses.map().finalId);
    CourseTileView* finalView = finalTile ? ViewAt(finalTile->x, finalTile->y) : nullptr;
    for (const CourseTile* boss : bosses) {
        CourseTileView* view = ViewAt(boss->x, boss->y);
        if (view && finalView)
            PuzzlePiece::Show(_ui->scrollContent->node(), finalView->node(), view->node());
    }
    if (finalView) SetupView(*finalView, *finalTile);
    co_await Seconds(PuzzlePiece::TOTAL_DURATION);
    if (!Alive()) co_return;

    // The bosses come back once the puzzle pieces have had their full time. Setup comes first and
    // Hide() after it, so that each pop starts from a hidden tile with its new look.
    for (const CourseTile* boss : bosses) {
        if (CourseTileView* view = ViewAt(boss->x, boss->y)) {
            SetupView(*view, *boss);
            view->Hide();
            view->RevealAnimation();
        }
    }
    co_await Seconds(1);
    if (!Alive()) co_return;

    std::vector<const CourseTile*> ordered;
    for (const CourseTile& t : courses.Tiles()) ordered.push_back(&t);
    // Pops run in course number order; the stable sort keeps tiles with equal numbers in table
    // order.
    std::stable_sort(ordered.begin(), ordered.end(), [](const CourseTile* a, const CourseTile* b) {
        return a->courseNumber < b->courseNumber;
    });
    for (const CourseTile* t : ordered) {
        // Empty cells have nothing to show, fights have popped above, and tiles of the initial
        // path are left as they are.
        if (!t->course || t->course->isFight || t->isInitialPath) continue;
        CourseTileView* view = ViewAt(t->x, t->y);
        if (!view) continue;
        SetupView(*view, *t);
        view->Hide();
        view->RevealAnimation();
        // Staggers the pops: 20 tiles take about 20 * 0.05 = 1 second.
        co_await Seconds(0.05);
        if (!Alive()) co_return;
    }
}

}  // namespace dg
