/*
 * Builds a map cell in code, dresses it for the player's progress and plays its reveal and pulse
 * animations. Template_ creates the parts and stores pointers to them in the view; Setup then
 * switches those parts on or off and fills in text and colour, so the template must have run
 * first. Progress comes from the StateManager passed to Setup, while medals, best times and the
 * boss total are looked up without it. Hide and RevealAnimation work on the root's scale, apart
 * from those switches, and OnFrame drives the reveal. CourseTileHalo keeps its own clock for the
 * repeating pulse.
 */
#include "story/course_tile_view.h"
#include "editor/course_editor.h"
#include "story/medals.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "course/course_asset.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/widget_style.h"
#include "services/colors.h"
#include "story/best_times.h"
#include "story/course_tile.h"
#include "story/courses.h"
#include "story/save.h"
#include "story/state_manager.h"

namespace dg {

namespace {
constexpr Vec2 FACE{104, 96};
constexpr Color LOCK_BACK = Color::Hex(0x1B2340, 0.35f);

// Takes no raycasts, so a mark drawn over the face does not catch a click meant for the button.
Image* Mark(Node& parent, const std::string& name, const std::string& sprite, Color color,
            Vec2 position, float size) {
    Image* image = UI::CreateImage(parent, name, sprite, color, position, {size, size});
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// Equal-width digits keep a number from shifting as it changes, and without wrapping it stays on
// one line. The label is empty until Setup fills it.
Label* Text(Node& parent, const std::string& name, Vec2 position, Vec2 size, float fontSize) {
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, 0.5f}, position, size);
    auto* label = rt->node().AddBehaviour<Label>("", fontSize, true);
    label->alignment = Alignment::MiddleCenter;
    label->wrap = false;
    label->tabularFigures = true;
    label->color = Style::INK;
    return label;
}

Color MedalColor(Medal medal) {
    switch (medal) {
        case Medal::GOLD:
            return Color::Hex(0xFFD166);
        case Medal::SILVER:
            return Color::Hex(0xD9E2EC);
        case Medal::BRONZE:
            return Color::Hex(0xE0892B);
        case Medal::NONE:
            break;
    }
    // Reached for NONE: fully transparent, so a mark in this colour would not be seen even if it
    // were active.
    return Color{1, 1, 1, 0};
}

// Falls back to default-built colours while no Colors is registered, so tiles can be built without
// one. The reference may be to the registered object, so callers here read it at once and keep
// only copies.
const Colors& Palette() {
    static const Colors defaults;
    return Colors::colors ? *Colors::colors : defaults;
}
}  // namespace

Template CourseTileView::Template_() {
    return Template{
        "CourseTile", [](Node& root) {
            // With a face of 104 by 96, the root is 112 by 120.
            root.AddBehaviour<RectTransform>()->sizeDelta = {FACE.x + 8, FACE.y + 24};
            auto* view = root.AddBehaviour<CourseTileView>();

            // The playable-boss glow sits behind the face; its halo lifts
            // itself from the inner node to the glow.
            RectTransform* glow = UI::CreateRect(root, "Glow", {0.5f, 0.5f}, {0, 4}, {136, 136});
            Mark(glow->node(), "Ring", "ring", Palette().unlockedBossCourse.WithAlpha(0.8f), {},
                 136);
            // Inner gives the halo a level to climb: on start it moves only if it has both a
            // parent and a grandparent.
            RectTransform* inner = UI::CreateStretched(glow->node(), "Inner");
            auto* halo = UI::CreateStretched(inner->node(), "Halo")
                             ->node()
                             .AddBehaviour<Image>("ring", Color{1, 1, 1, 0});
            halo->raycastTarget = false;
            // The halo skips its frames while it has no image, so without this link it would never
            // pulse.
            halo->node().AddBehaviour<CourseTileHalo>()->image = halo;
            view->glow = &glow->node();
            // The same pulse, in white, round a course that can be played next.
            RectTransform* next = UI::CreateRect(root, "Next", {0.5f, 0.5f}, {0, 4}, {124, 124});
            RectTransform* nextInner = UI::CreateStretched(next->node(), "Inner");
            auto* pulse = UI::CreateStretched(nextInner->node(), "Halo")
                              ->node()
                              .AddBehaviour<Image>("button_face", Color{1, 1, 1, 0});
            pulse->type = ImageType::Sliced;
            pulse->raycastTarget = false;
            pulse->node().AddBehaviour<CourseTileHalo>()->image = pulse;
            view->next = &next->node();

            RectTransform* locked = UI::CreateRect(root, "Locked", {0.5f, 0.5f}, {}, FACE);
            auto* back = locked->node().AddBehaviour<Image>("button_face", LOCK_BACK);
            back->type = ImageType::Sliced;
            back->raycastTarget = false;
            Mark(locked->node(), "Lock", "icon_lock", Color::Hex(0xFFFFFF, 0.85f), {}, 48);
            view->locked = &locked->node();

            ButtonStyle style;
            style.size = FACE;
            style.depthFactor = 2;
            view->button = CreatePressButton(root, "Button", {0.5f, 0.5f}, {}, style);
            // The number and marks hang from the button's top rect rather than from the root, so
            // they belong to the face and go with it.
            Node& face = view->button->topRect->node();
            view->idText = Text(face, "Number", {0, 6}, {FACE.x, 56}, 44);
            view->trackIcon = &Mark(face, "Boss", "missile_turret", Style::INK, {0, 4}, 64)->node();
            view->shine = &Mark(face, "Shine", "icon_star", Style::PAPER, {32, 28}, 34)->node();
            view->finalIcon =
                &Mark(face, "Final", "icon_star", Palette().puzzlePiece, {0, 10}, 60)->node();
            view->puzzleCountText = Text(face, "Count", {0, -24}, {FACE.x, 36}, 26);
            view->puzzleCountText->color = Style::PAPER;
            view->timeText = Text(face, "Time", {0, -30}, {FACE.x, 28}, 20);
            view->timeText->color = Style::INK_SOFT;
            view->medalMark =
                Mark(face, "Medal", "icon_star", MedalColor(Medal::GOLD), {-32, 28}, 30);
            // Built in gold but switched off; Setup picks the real colour and shows the mark only
            // when a medal is held.
            view->medalMark->node().SetActive(false);
        }};
}

bool CourseTileView::Shine(CourseProgressType progress, bool boss) {
    return progress == CourseProgressType::CLEARED && boss;
}

// Both locked states share a colour, but Setup shows the face only for LOCKED_VISIBLE; for LOCKED
// the lock takes its place.
Color CourseTileView::GetColor(CourseProgressType progress, bool boss) {
    const Colors& c = Palette();
    switch (progress) {
        case CourseProgressType::LOCKED:
        case CourseProgressType::LOCKED_VISIBLE:
            return boss ? c.lockedBossCourse : Color::Hex(0xFFFFFF);
        case CourseProgressType::UNLOCKED:
            return boss ? c.unlockedBossCourse : c.unlockedCourse;
        case CourseProgressType::CLEARED:
            return boss ? c.clearedBossCourse : c.clearedCourse;
    }
    return Color::Hex(0xFFFFFF);
}

std::string CourseTileView::PuzzleCountText(int beaten, int count) {
    const Color c = Palette().puzzlePiece;
    // Rounds and clamps to 0..255, so a channel prints as exactly two hex digits: 0.5 gives 127.5,
    // rounded to 128, printed as 80. Three channels and the terminator take 7 of the 8 bytes in
    // the buffer.
    auto channel = [](float v) {
        return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
    };
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02X%02X%02X", channel(c.r), channel(c.g), channel(c.b));
    return "<color=#" + std::string(hex) + ">" + std::to_string(beaten) +
           "<size=18><color=white>/" + std::to_string(count);
}

// Sets the total smaller than the beaten count and leaves the colour to the label.
std::string CourseTileView::PuzzleCountTextNoColor(int beaten, int count) {
    return std::to_string(beaten) + "<size=14>/" + std::to_string(count);
}

void CourseTileView::Setup(const CourseTile& tile, std::function<void(const std::string&)> onClick,
                           StateManager* state) {
    _x = tile.x;
    _y = tile.y;
    _id = tile.course ? tile.course->id : "";
    // A cell without a course never shows anything: it costs no layout either.
    node().SetActive(tile.course != nullptr);
    // Once this flag is set, courses off the initial path show their state too; before that they
    // stay blank. A null state counts as not revealed.
    const bool revealed = state && state->HasFlag(Save::REVEAL_CINEMATIC);
    // Hidden first, because the code below only ever turns it on.
    if (timeText) timeText->node().SetActive(false);
    if (tile.course && state && (tile.isInitialPath || revealed)) {
        const CourseProgressType progress = state->courseProgress.GetCourseProgress(_id);
        const bool boss = tile.course->isFight;
        // Face and lock exclude each other: LOCKED gives the lock, every other state gives the
        // face.
        button->node().SetActive(progress != CourseProgressType::LOCKED);
        locked->SetActive(progress == CourseProgressType::LOCKED);
        idText->text = boss ? "" : std::to_string(tile.courseNumber);
        // The final course is marked by its star, so it does not get the turret even when it is a
        // fight.
        trackIcon->SetActive(boss && !tile.isFinal);
        shine->SetActive(Shine(progress, boss));
        // An unlocked course gets one of two pulses: glow for a boss, next for the others.
        glow->SetActive(boss && progress == CourseProgressType::UNLOCKED);
        next->SetActive(!boss && progress == CourseProgressType::UNLOCKED);
        finalIcon->SetActive(tile.isFinal);
        button->SetColor(GetColor(progress, boss));
        const Courses* courses = Courses::courses;
        // Without a registered table the total is 0, which keeps the counter below hidden.
        const int bossCount = courses ? courses->BossCount() : 0;
        const int beaten = state->courseProgress.GetBossCountCleared();
        // The counter shows only while bosses remain: with 6 in all, 5 beaten shows it and 6 hides
        // it.
        const bool counter = tile.isFinal && boss && revealed && beaten < bossCount;
        puzzleCountText->node().SetActive(counter);
        if (counter) puzzleCountText->text = PuzzleCountTextNoColor(beaten, bossCount);
        const Medal medal = Medals::Get(_id);
        if (medalMark) {
            medalMark->node().SetActive(medal != Medal::NONE);
            medalMark->color = MedalColor(medal);
        }
        // A timed course keeps showing its best time left; others their medal's best time.
        std::optional<float> left =
            progress == CourseProgressType::CLEARED && !boss ? BestTimes::Get(_id) : std::nullopt;
        std::optional<double> best = medal != Medal::NONE ? Medals::BestTime(_id) : std::nullopt;
        // Tests whether a time is present, not whether it is above zero, so 0 seconds left is
        // still shown. The time left wins when both exist.
        if (timeText && (left || best)) {
            timeText->text = left ? BestTimes::Format(*left)
                                  : CourseEditor::FormatDurationLeft(static_cast<float>(*best));
            timeText->node().SetActive(true);
            if (!boss) idText->node().localPosition.y = 14;
        }
    } else {
        button->node().SetActive(false);
        locked->SetActive(false);
        glow->SetActive(false);
        next->SetActive(false);
    }
    // Drops the listener of an earlier Setup; otherwise one click would also report the previous
    // course.
    button->RemoveAllListener();
    // The listener captures its own copy, so it needs no pointer to this view and does not follow
    // later changes of _id.
    const std::string id = _id;
    button->onClick.Add([onClick = std::move(onClick), id] {
        if (onClick) onClick(id);
    });
}

// Reads the button's own active flag as Setup left it; the zero scale set by Hide does not affect
// it.
bool CourseTileView::FaceShown() const {
    return button && button->node().activeSelf();
}

// Shrinks the tile to nothing instead of deactivating it, so the switches made by Setup stay as
// they are until a reveal scales it up again.
void CourseTileView::Hide() {
    node().localScale = {0, 0, 0};
}

// Only sets the times; the scale first changes in the next OnFrame. A call during a reveal starts
// it over.
void CourseTileView::RevealAnimation() {
    _animating = true;
    _startRevealAt = GameClock::TimePrecise();
    _endRevealAt = _startRevealAt + REVEAL_DURATION;
}

void CourseTileView::OnFrame() {
    if (!_animating) return;
    const float t = static_cast<float>((GameClock::TimePrecise() - _startRevealAt) /
                                       (_endRevealAt - _startRevealAt));
    // Frames rarely land exactly on 1, so the end snaps to full size and zero rotation instead of
    // keeping the last frame's values.
    if (t > 1) {
        _animating = false;
        node().localScale = {1, 1, 1};
        node().localRotation = 0;
        return;
    }
    // Up to 1.2, then back to 1, turning once.
    const float s = t < 0.7f ? t / 0.7f * 1.2f : 1.2f + (t - 0.7f) * (-0.2f) / 0.3f;
    // For example, t = 0.35 gives 0.6, t = 0.7 the peak of 1.2, and t = 0.85 is back at 1.1.
    node().localScale = {s, s, s};
    // The turn ends at t = 0.8, before the scale settles: t = 0.4 is 180 degrees, and from 0.8 on
    // it holds 360.
    node().localRotation = std::clamp(t / 0.8f, 0.0f, 1.0f) * 360;
}

void CourseTileHalo::OnStart() {
    _startAt = GameClock::TimePrecise() + PULSE_PERIOD;
    if (Node* parent = node().parent(); parent && parent->parent())
        node().SetParent(parent->parent(), true);
    if (image) image->color = image->color.WithAlpha(0);
}

void CourseTileHalo::OnFrame() {
    const double now = GameClock::TimePrecise();
    if (now < _startAt || !image) return;
    // Seconds into the current period, divided by the pulse's length: 0.45 s gives 0.5, so the
    // halo is half faded at 1.5 times its size. From 0.9 s to 3 s the phase is above 1 and the
    // halo rests, transparent.
    const float phase =
        static_cast<float>(std::fmod(now - _startAt, static_cast<double>(PULSE_PERIOD))) /
        PULSE_DURATION;
    if (phase > 1) {
        image->color = Color{1, 1, 1, 0};
        return;
    }
    image->color = Color{1, 1, 1, 1 - phase};
    node().localScale = {1 + phase, 1 + phase, 1 + phase};
}

}  // namespace dg
