/*
 * Builds the story map's interface and moves its scrolling content, while the screen that owns it
 * decides what taps and keys mean. Template_() lays out the scroll area, header and course card
 * and stores pointers to the parts that are filled in later. SetGridSize() has to come before
 * TilePosition(), which centres the tiles on that size. OnFrame() refits the content, advances a
 * running MoveTo() and then passes keys on through the callbacks. Scroll changes also shift the
 * main camera, and they count as drags unless an animated move has just begun.
 */
#include "story/course_select_ui.h"

#include <algorithm>

#include "editor/camera_controller.h"
#include "platform/game_clock.h"
#include "platform/input.h"
#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"
#include "story/course_tile_view.h"

namespace dg {

namespace {
constexpr Color PILL = Color::Hex(0x1B2340, 0.55f);
constexpr Color WHITE = Color::Hex(0xFFFFFF);
// The back button and the counter, with the button's depth below them.
constexpr float HEADER_HEIGHT = 172;

RectTransform* Pill(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                    Color color, int radius) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    auto* shape = rt->node().AddBehaviour<RoundRectGraphic>();
    shape->radius = radius;
    shape->color = color;
    return rt;
}
}  // namespace

Template CourseSelectUI::Template_() {
    return Template{
        "CourseSelectUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            auto* ui = root.AddBehaviour<CourseSelectUI>();

            UI::ScrollView view = UI::CreateScrollView(root, "Scroll", true);
            // The map scrolls below the header, so that the back button and
            // the counter never cover a tile.
            if (auto* area = view.scroll->node().GetBehaviour<RectTransform>()) {
                // Takes 172 off the height and shifts the centre down by 86, so the top edge drops
                // by the header's 172 while the bottom edge stays put.
                area->sizeDelta.y = -HEADER_HEIGHT;
                area->anchoredPosition.y = -HEADER_HEIGHT / 2;
            }
            view.content->anchoredPosition = {0, HEADER_HEIGHT / 2};  // the map's middle mid-screen
            view.scroll->horizontal = true;
            view.scroll->vertical = true;
            ui->scrollRect = view.scroll;
            // Centred content: its anchored position is where the map's middle
            // sits from the view's middle.
            ui->scrollContent = view.content;
            // Anchors and pivot both sit at the centre, which MoveTo() relies on: negating a
            // tile's position is then enough to centre it.
            view.content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
            view.content->pivot = {0.5f, 0.5f};
            ui->tileContainer = &UI::CreateStretched(view.content->node(), "Tiles")->node();
            ui->tileTemplate = CourseTileView::Template_();

            // Header: back on the left, the story's boss counter on the right.
            ButtonStyle back;
            back.size = {104, 96};
            back.icon = "icon_back";
            back.iconSize = 60;
            back.color = Style::PAPER;
            back.clip = "back_button";
            ui->backButton = CreatePressButton(root, "BackButton", {0, 1}, {84, -86}, back);
            // The radius of 38 is half the height of 76, which makes both ends full half circles.
            RectTransform* counter =
                Pill(root, "PuzzleCount", {1, 1}, {-120, -84}, {176, 76}, PILL, 38);
            ui->puzzleCountGroup = &counter->node();
            Image* star = UI::CreateImage(counter->node(), "Star", "icon_star", Style::ACCENT,
                                          {-52, 0}, {46, 46});
            star->preserveAspect = true;
            star->raycastTarget = false;
            RectTransform* countRect =
                UI::CreateRect(counter->node(), "Text", {0.5f, 0.5f}, {22, 0}, {104, 60});
            ui->puzzleCountText = countRect->node().AddBehaviour<Label>("", 36, true);
            ui->puzzleCountText->alignment = Alignment::MiddleCenter;
            // Digits of equal width keep the count from shifting sideways as its numbers change.
            ui->puzzleCountText->tabularFigures = true;
            ui->puzzleCountText->color = WHITE;

            // The selected course: its name and the start button.
            RectTransform* panel =
                Pill(root, "Description", {0.5f, 0}, {0, 150}, {640, 216}, Style::PAPER, 32);
            ui->descriptionGO = &panel->node();
            RectTransform* nameRect =
                UI::CreateRect(panel->node(), "Name", {0.5f, 0.5f}, {-110, 50}, {380, 60});
            ui->courseNameText = nameRect->node().AddBehaviour<Label>("", 40, true);
            ui->courseNameText->alignment = Alignment::MiddleLeft;
            ui->courseNameText->wrap = false;
            ui->courseNameText->color = Style::INK;
            RectTransform* infoRect =
                UI::CreateRect(panel->node(), "Info", {0.5f, 0.5f}, {-110, 0}, {380, 44});
            ui->courseInfoText = infoRect->node().AddBehaviour<Label>("", 28);
            ui->courseInfoText->alignment = Alignment::MiddleLeft;
            ui->courseInfoText->wrap = false;
            ui->courseInfoText->color = Style::INK_SOFT;
            RectTransform* ruleRect =
                UI::CreateRect(panel->node(), "MedalRule", {0.5f, 0.5f}, {0, -66}, {590, 40});
            ui->medalRuleText = ruleRect->node().AddBehaviour<Label>("", 20);
            ui->medalRuleText->alignment = Alignment::MiddleLeft;
            ui->medalRuleText->wrap = false;
            ui->medalRuleText->tabularFigures = true;
            ui->medalRuleText->color = Style::INK_SOFT;
            ButtonStyle ghosts;
            ghosts.size = {200, 60};
            // A starting caption; the map screen overwrites it with the stored setting when it
            // opens.
            ghosts.caption = "Ghosts on";
            ghosts.fontSize = 26;
            ghosts.color = Style::PAPER;
            ui->ghostButton =
                CreatePressButton(panel->node(), "GhostButton", {1, 1}, {-124, 44}, ghosts);
            ButtonStyle start;
            start.size = {200, 112};
            start.caption = "Play";
            start.fontSize = 44;
            // The colour for a course that can be run; it is set again for each selected course.
            start.color = ui->enableRunColor;
            ui->startButton =
                CreatePressButton(panel->node(), "StartButton", {1, 0.5f}, {-124, 12}, start);
        }};
}

void CourseSelectUI::SetGridSize(int width, int height) {
    _width = width;
    _height = height;
    FitContent();
}

// Centres the grid on the container's origin. With 5 columns, x = 0 lies at -2 steps and x = 2 at
// 0; with 4 columns, x = 0 lies at -1.5 steps.
Vec2 CourseSelectUI::TilePosition(int x, int y) const {
    // The definition's first line at the top: y grows upward on screen too.
    return {(static_cast<float>(x) - static_cast<float>(_width - 1) / 2) * TILE_STEP,
            (static_cast<float>(y) - static_cast<float>(_height - 1) / 2) * TILE_STEP};
}

void CourseSelectUI::FitContent() {
    if (!scrollContent || !scrollRect) return;
    // Room for half a view round the map, so that any tile can be brought
    // to the middle and the edges never spring back over it.
    const Vec2 view = scrollRect->viewBounds().size();
    const Vec2 map{static_cast<float>(_width) * TILE_STEP, static_cast<float>(_height) * TILE_STEP};
    const Vec2 size{map.x + view.x, map.y + view.y};
    // This runs every frame to follow changes of the view's size, so the size is written only when
    // it differs.
    if (scrollContent->sizeDelta.x != size.x || scrollContent->sizeDelta.y != size.y)
        scrollContent->sizeDelta = size;
}

void CourseSelectUI::OnStart() {
    if (scrollRect)
        _scrollToken = scrollRect->onValueChanged.Connect([this](Vec2 p) { HandleMovement(p); });
    if (Camera* camera = Camera::main()) {
        // Limits this wide leave the camera free to take the positions that ResetPosition() gives
        // it.
        if (auto* controller = camera->node().GetBehaviour<CameraController>())
            controller->SetBounds(-1000000, 1000000, -1000000, 10000000);
    }
    // Puts the camera at the middle position before any scroll event has arrived.
    ResetPosition({0.5f, 0.5f});
}

// Moves the content the opposite way to the tile's offset. A tile at (300, -200) gives (-300,
// 200), and half the header makes that (-300, 286). A target without a RectTransform counts as the
// map's middle.
void CourseSelectUI::MoveTo(const Node& target, bool animate) {
    if (!scrollContent) return;
    auto* rt = target.GetBehaviour<RectTransform>();
    // The tiles sit in a container that fills the content, centred on it.
    // A chosen tile comes to the screen's middle, which lies above the
    // view's by half the header.
    const Vec2 end = (rt ? rt->anchoredPosition * -1.0f : Vec2{}) + Vec2{0, HEADER_HEIGHT / 2};
    // Ends any leftover scrolling motion, which would otherwise pull against the new position.
    if (scrollRect) scrollRect->StopMovement();
    if (!animate) {
        // A jump also cancels a running animation, or the next frame would carry the content back
        // onto the old path.
        _animating = false;
        scrollContent->anchoredPosition = end;
        return;
    }
    const double now = GameClock::TimePrecise();
    _animating = true;
    _startTime = now;
    _endTime = now + MOVE_DURATION;
    // The animation itself changes the scroll position. Until this time those changes are not
    // reported as drags, which would clear the selection that asked for the move.
    _noDragUntil = now + NO_DRAG_WINDOW;
    // Starting from the current position lets a new move take over from an unfinished one without
    // a jump.
    _startPosition = scrollContent->anchoredPosition;
    _endPosition = end;
}

// The camera follows every scroll change, but `onDrag` waits until the window set by MoveTo() has
// passed.
void CourseSelectUI::HandleMovement(Vec2 position) {
    ResetPosition(position);
    if (GameClock::TimePrecise() > _noDragUntil) onDrag.Emit();
}

// Maps a scroll position onto a small camera shift, with 0.5 as the middle: (1, 0.5) puts the
// camera at (5, 100, -10), and (0, 0.5) at (-5, 100, -10).
void CourseSelectUI::ResetPosition(Vec2 position) {
    Camera* camera = Camera::main();
    if (!camera) return;
    camera->node().localPosition =
        Vec3{0, 100, -10} + Vec3{(position.x - 0.5f) * 10, (position.y - 0.5f) * 10, 0};
}

void CourseSelectUI::OnFrame() {
    // Comes before the animation step, so that the content has its current size when it is moved.
    FitContent();
    if (_animating && scrollContent) {
        const float t =
            static_cast<float>((GameClock::TimePrecise() - _startTime) / (_endTime - _startTime));
        // Linear in time: halfway through, the content is halfway there. From 1 on the exact end
        // is set, so a late frame cannot overshoot.
        if (t < 1) {
            scrollContent->anchoredPosition = _startPosition + (_endPosition - _startPosition) * t;
        } else {
            scrollContent->anchoredPosition = _endPosition;
            _animating = false;
        }
    }
    // Up is +1 because the map's y grows upward on screen. The keys come after the animation step,
    // so a move they start takes its first step on the next frame.
    if (onArrow) {
        if (Input::GetKeyDown(Key::Left)) onArrow(-1, 0);
        if (Input::GetKeyDown(Key::Right)) onArrow(1, 0);
        if (Input::GetKeyDown(Key::Up)) onArrow(0, 1);
        if (Input::GetKeyDown(Key::Down)) onArrow(0, -1);
    }
    if (onEnter && (Input::GetKeyDown(Key::Return) || Input::GetPadButtonDown(PadButton::A)))
        onEnter();
}

}  // namespace dg
