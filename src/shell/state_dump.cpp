/*
 * Collects a snapshot of the running game as one JSON object: frame and time, the current screen,
 * the texts and buttons in view, and the state of an open course editor. DumpState reads the
 * game's static instances and the given scene, and leaves out or nulls what does not exist at the
 * moment. The helpers turn rectangles into click coordinates and editor settings into named
 * values.
 */
#include "shell/state_dump.h"

#include <cmath>

#include "course/entities.h"
#include "editor/course_editor.h"
#include "online/course_editor_screen.h"
#include "platform/game_clock.h"
#include "platform/screen.h"
#include "platform/ui/ui_query.h"
#include "screens/overlay_ui.h"
#include "shell/authoring_host.h"
#include "shell/game.h"

namespace dg {

namespace {
// Rectangles as the input script addresses the screen: pixels from the top
// left, rounded, with the centre ready to click.
nlohmann::json ScriptRect(const Rect& r) {
    // Screen rectangles count y upwards from the bottom, so the top edge is the height minus yMax.
    // On a screen 1000 high, y 100 with height 50 gives top 850 and centre 875.
    float top = static_cast<float>(Screen::height()) - r.yMax();
    return {{"x", std::lround(r.x)},
            {"y", std::lround(top)},
            {"width", std::lround(r.width)},
            {"height", std::lround(r.height)},
            {"center", {std::lround(r.x + r.width / 2), std::lround(top + r.height / 2)}}};
}

// Only what lies at least partly on the screen is visible (a page slid
// aside is not).
bool OnScreen(const Rect& r) {
    // The comparisons are strict, so a rectangle that only touches an edge, such as one slid aside
    // by exactly one screen width, is left out.
    return r.xMax() > 0 && r.yMax() > 0 && r.x < Screen::width() && r.y < Screen::height();
}

std::string EntryName(int id) {
    // An unknown id, or a missing registry, gives an empty name instead of failing the dump.
    const EntityInfo* e = Entities::entities ? Entities::entities->Get(id) : nullptr;
    return e ? e->name : "";
}

// The course editor as its player sees it: the mode, the tool and its
// settings, the limit and how full each capped kind is.
nlohmann::json EditorState(const CourseEditor& e) {
    const bool noLimit = e.duration() >= CourseModel::MAX_DURATION;
    nlohmann::json j{{"state", CourseEditor::StateName(e.state())},
                     {"tool", e.ToolName()},
                     {"selected", {{"id", e.selectedId()}, {"name", EntryName(e.selectedId())}}},
                     {"placedId", e.PlacedId()},
                     {"size", e.size()},
                     {"shape", e.shape() == Shape::CIRCLE ? "CIRCLE" : "SQUARE"},
                     {"direction", e.direction()},
                     {"replace", e.replace()},
                     {"duration", e.duration()},
                     {"noLimit", noLimit},
                     {"isFight", e.isFight()},
                     {"succeededOnce", e.HasSucceededOnce()}};
    // The key is present only while a course with a time limit in use is being played, so a reader
    // must allow for its absence.
    if (e.state() == CourseEditor::PLAY_MODE && e.useDuration())
        j["timeLeft"] = CourseEditor::FormatDurationLeft(e.TimeLeft());
    nlohmann::json caps = nlohmann::json::array();
    for (const CourseEditor::Cap& c : e.Caps())
        caps.push_back({{"id", c.optionId},
                        {"name", EntryName(c.optionId)},
                        {"count", c.count},
                        {"max", c.max},
                        {"text", CourseEditor::CapText(c.count, c.max)}});
    j["caps"] = caps;
    return j;
}
}  // namespace

nlohmann::json DumpState(const Scene& scene, int frame) {
    nlohmann::json j;
    j["frame"] = frame;
    j["time"] = GameClock::Time();
    ScreenController* current = Game::game && Game::game->screenManager()
                                    ? Game::game->screenManager()->current()
                                    : nullptr;
    // Both branches are made json values because the conditional operator needs one common type;
    // no screen is written as null.
    j["screen"] = current ? nlohmann::json(current->TypeName()) : nlohmann::json(nullptr);
    j["transitioning"] = ScreenManager::locked;
    j["cover"] = OverlayUI::instance ? OverlayUI::instance->coverLevel() : 0.0f;
    nlohmann::json texts = nlohmann::json::array();
    for (const auto& t : UI::CollectVisibleTexts(scene))
        if (OnScreen(t.screenRect))
            texts.push_back({{"text", t.text}, {"rect", ScriptRect(t.screenRect)}});
    j["texts"] = texts;
    nlohmann::json buttons = nlohmann::json::array();
    for (const auto& b : UI::CollectVisibleButtons(scene))
        if (OnScreen(b.screenRect))
            buttons.push_back({{"caption", b.caption},
                               {"enabled", b.enabled},
                               {"rect", ScriptRect(b.screenRect)}});
    j["buttons"] = buttons;
    const CourseEditor* editor = nullptr;
    // Disposed editors can still be in the list and are skipped. With several live ones, the last
    // in the list is reported.
    for (const CourseEditor* e : CourseEditor::Instances())
        if (!e->disposed()) editor = e;
    j["editor"] = editor ? EditorState(*editor) : nlohmann::json(nullptr);
    // The cast gives null for another kind of screen and for no screen at all. The key is then
    // missing, unlike "editor", which is always written.
    if (const auto* s = dynamic_cast<const CourseEditorScreen*>(current))
        j["editorScreen"] = s->DumpState();
    if (AuthoringHost::current) j["authoring"] = AuthoringHost::current->DumpState();
    return j;
}

}  // namespace dg
