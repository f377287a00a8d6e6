/*
 * Keeps a list of ghosts, their cars and their mark counts in step with the course the editor has
 * built for play. Each late frame compares the editor's course with the one last built, rebuilds
 * the lists if it changed, advances the ghosts by the player's phase, then draws them and
 * refreshes the interface. The three lists share one index, so they must grow and empty together.
 * The first frame that finds the run decided settles whether the player beat the ghosts.
 */
#include "editor/ghost_race.h"

#include <algorithm>

#include "course/course.h"
#include "driving/car.h"
#include "editor/course_editor.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "play/ghost.h"
#include "play/ghost_look.h"
#include "play/run_time.h"

namespace dg {

GhostRace* GhostRace::Attach(CourseEditor& editor, Node* uiRoot) {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    Node* node = scene->CreateNode("GhostRace");
    auto* race = node->AddBehaviour<GhostRace>();
    race->_editor = &editor;
    Node* marks = scene->CreateNode("GhostMarks", node);
    race->_marks = Ref<Node>(marks);
    if (uiRoot) race->BuildUi(*uiRoot);
    return race;
}

// The editor is held by a bare pointer, so its address is looked up among the live instances
// before `disposed()` may read through it.
bool GhostRace::EditorAlive() const {
    const auto& live = CourseEditor::Instances();
    return _editor && std::find(live.begin(), live.end(), _editor) != live.end() &&
           !_editor->disposed();
}

void GhostRace::OnDestroy() {
    // These two nodes hang under the interface root, not under the race's own node, so they are
    // destroyed here by hand.
    for (Ref<Node>* n : {&_hitsPill, &_buttonNode})
        if (Node* node = n->get()) node->Destroy();
    _ghosts.clear();
}

void GhostRace::Rebuild(Course* built) {
    _ghosts.clear();
    _markCounts.clear();
    for (Ref<Node>& car : _cars)
        if (Node* n = car.get()) n->Destroy();
    _cars.clear();
    if (Node* marks = _marks.get())
        for (const auto& child : marks->children()) child->Destroy();
    _built = Ref<Course>(built);
    _builtAt = built;
    _finished = false;
    _beaten = false;
    if (!built) return;
    for (const GhostEntry& entry : _entries) {
        std::string error;
        // Built in the ghost's own world: nothing of the player's scene changes.
        std::unique_ptr<Ghost> ghost = Ghost::Race(_editor->save(), entry.run, error);
        // A run that yields no ghost is skipped before any list grows, which keeps the indices
        // aligned.
        if (!ghost) continue;
        _ghosts.push_back(std::move(ghost));
        _cars.emplace_back(GhostLook::BuildCar(scene(), node(), entry.color));
        _markCounts.push_back(0);
    }
}

void GhostRace::Step() {
    const PlayWorld::Phase phase = _editor->world().phase();
    for (auto& ghost : _ghosts) {
        if (phase == PlayWorld::Phase::Waiting)
            ghost->Wait();
        else if (phase == PlayWorld::Phase::Running)
            ghost->started() ? ghost->Frame() : ghost->Go();
    }
    if ((phase == PlayWorld::Phase::Won || phase == PlayWorld::Phase::Lost) && !_finished) Finish();
}

void GhostRace::Finish() {
    // Set before anything else, so `onWin` is called at most once per build.
    _finished = true;
    if (_editor->world().phase() != PlayWorld::Phase::Won) return;
    const Run* won = _editor->LastWinningRun();
    if (!won) return;
    const double elapsed = RunElapsed(*won);
    // A tie does not count: 12.5 against a ghost's 12.5 leaves it unbeaten. A fight ghost that
    // never won is beaten by any win.
    _beaten = !_ghosts.empty();
    for (const auto& ghost : _ghosts)
        if (!(elapsed < ghost->elapsed() || (ghost->fight() && !ghost->won()))) _beaten = false;
    const bool newBest = onWin ? onWin(*won) : false;
    _beaten = _beaten && newBest;
}

void GhostRace::Draw() {
    Node* marks = _marks.get();
    for (size_t i = 0; i < _ghosts.size(); ++i) {
        Ghost& ghost = *_ghosts[i];
        if (Node* car = _cars[i].get()) GhostLook::Place(*car, ghost.position(), ghost.heading());
        for (Vec2 at : ghost.TakeSkidMarks()) {
            if (!marks || _markCounts[i] > driving::Car::MAX_PARTICLES) continue;
            GhostLook::AddMark(scene(), *marks, at);
            ++_markCounts[i];
        }
    }
}

void GhostRace::OnLateFrame() {
    if (!EditorAlive()) return;
    Course* course = _editor->course();
    // The address alone is not enough, since a new course may be allocated where the old one
    // stood; the emptied reference tells them apart.
    if (course != _builtAt || (course && !_built.get())) Rebuild(course);
    if (!course) {
        ShowUi();
        return;
    }
    Step();
    Draw();
    ShowUi();
}

}  // namespace dg
