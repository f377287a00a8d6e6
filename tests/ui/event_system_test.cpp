/*
 * Checks how pointer input becomes events on UI elements: hover, press, click and drag, and which
 * element a ray cast hits. The tests build boxes around the screen centre, attach small behaviours
 * that record what they receive, move a simulated mouse or finger, and compare the record.
 * Recorders write into one log per test, so the order of events across elements is checked as well
 * as their presence. Drag receivers count and sum instead, which keeps those checks independent of
 * the number of move steps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/canvas_group.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_raycast.h"
#include "ui_fixture.h"

namespace dg {
namespace {

// Writes down every event it gets.
class Recorder : public Behaviour,
                 public IPointerDown,
                 public IPointerUp,
                 public IPointerClick,
                 public IPointerEnter,
                 public IPointerExit {
  public:
    // The log is borrowed and must outlive each event the recorder can still receive.
    explicit Recorder(std::vector<std::string>* log) : _log(log) {}
    void OnPointerDown(PointerEvent&) override { Add("down"); }
    void OnPointerUp(PointerEvent&) override { Add("up"); }
    void OnPointerClick(PointerEvent&) override { Add("click"); }
    void OnPointerEnter(PointerEvent&) override { Add("enter"); }
    void OnPointerExit(PointerEvent&) override { Add("exit"); }

  protected:
    // An entry is the node's name and the event, such as "Button:down", so several recorders can
    // share a log.
    void Add(const std::string& what) { _log->push_back(node().name + ":" + what); }
    std::vector<std::string>* _log;
};

// A button that hands its drags on to its ancestors, as the game's buttons do.
class ForwardingButton : public Recorder, public IBeginDrag, public IDrag, public IEndDrag {
  public:
    using Recorder::Recorder;
    // Having drag handlers makes the button itself the drag's target; its ancestors hear of the
    // drag only because each handler passes it on.
    void OnBeginDrag(PointerEvent& e) override {
        Add("begin");
        ForwardBeginDrag(node(), e);
    }
    // Moves are forwarded but not logged, so the expected log does not depend on how many frames
    // the drag takes.
    void OnDrag(PointerEvent& e) override { ForwardDrag(node(), e); }
    void OnEndDrag(PointerEvent& e) override {
        Add("end");
        ForwardEndDrag(node(), e);
    }
};

class Dragged : public Behaviour, public IBeginDrag, public IDrag, public IEndDrag {
  public:
    void OnBeginDrag(PointerEvent&) override { ++begins; }
    // Sums the deltas, so moved is the distance covered while the drag was being delivered.
    void OnDrag(PointerEvent& e) override { moved += e.delta; }
    void OnEndDrag(PointerEvent&) override { ++ends; }
    int begins = 0, ends = 0;
    Vec2 moved;
};

class EventSystemTest : public testing::UIFixture {
  protected:
    std::vector<std::string> log;
    const Vec2 centre{540, 960};
};

TEST_F(EventSystemTest, PressAndReleaseInPlaceClicks) {
    Box(root(), "Button", {0, 0}, {200, 100})->node().AddBehaviour<Recorder>(&log);
    Press(centre);
    // The move is 5 units long, since 4 and 3 are the sides of a right triangle with hypotenuse 5.
    MoveTo(centre + Vec2{4, 3});  // under the drag threshold
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up",
                                             "Button:click"}));
}

TEST_F(EventSystemTest, SlidingOffBeforeReleaseDoesNotClick) {
    Box(root(), "Button", {0, 0}, {200, 100})->node().AddBehaviour<Recorder>(&log);
    Press(centre);
    // The button reaches 100 to each side of the centre, so 300 is well outside. The release still
    // goes to the pressed button, after its exit, but no click follows.
    MoveTo(centre + Vec2{300, 0});
    Release();
    EXPECT_EQ(
        log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:exit", "Button:up"}));
}

// A finger that lifts is no longer over anything, so an exit follows the click. With the mouse, in
// the in-place click above, the pointer stays and no exit comes.
TEST_F(EventSystemTest, ALiftedFingerLeavesTheElement) {
    Box(root(), "Button", {0, 0}, {200, 100})->node().AddBehaviour<Recorder>(&log);
    Input::TouchBegin(0, centre);
    // The touch needs a frame before it ends, so that down and up are handled separately.
    Frame();
    Input::TouchEnd(0);
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up",
                                             "Button:click", "Button:exit"}));
}

TEST_F(EventSystemTest, EventsGoToTheNearestHandlingAncestor) {
    Image* button = Box(root(), "Button", {0, 0}, {200, 100});
    button->node().AddBehaviour<Recorder>(&log);
    // The caption covers the button but handles nothing itself.
    Image* caption = Box(button->node(), "Caption", {0, 0}, {150, 60});
    Press(centre);
    Release();
    // The ray cast returns the caption, the topmost element, while the log names the button:
    // finding the hit and finding the handler are separate steps.
    EXPECT_EQ(UI::Raycast(centre), &caption->node());
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:up",
                                             "Button:click"}));
}

TEST_F(EventSystemTest, ADragPastTheThresholdStartsOnlyAfterIt) {
    auto* d = Box(root(), "Area", {0, 0}, {800, 800})->node().AddBehaviour<Dragged>();
    Press(centre);
    MoveTo(centre + Vec2{0, 6});
    EXPECT_EQ(d->begins, 0);
    MoveTo(centre + Vec2{0, 30});
    EXPECT_EQ(d->begins, 1);
    Release();
    EXPECT_EQ(d->ends, 1);
    // The first 6 units came before the drag began and are not delivered later: 30 - 6 = 24.
    EXPECT_EQ(d->moved, (Vec2{0, 24}));  // the moves from the drag's start on
}

// The row handles presses but no drags, so the drag goes to the list, its nearest ancestor that
// does.
TEST_F(EventSystemTest, AButtonWithoutDragHandlersLetsTheListScrollAndDoesNotClick) {
    Image* list = Box(root(), "List", {0, 0}, {800, 800});
    auto* d = list->node().AddBehaviour<Dragged>();
    Box(list->node(), "Row", {0, 0}, {700, 100})->node().AddBehaviour<Recorder>(&log);
    DragFrom(centre, centre + Vec2{0, 200});
    EXPECT_EQ(d->begins, 1);
    EXPECT_EQ(d->ends, 1);
    // The row is let go as the drag starts and is not clicked.
    EXPECT_EQ(log, (std::vector<std::string>{"Row:enter", "Row:down", "Row:up", "Row:exit"}));
}

TEST_F(EventSystemTest, AForwardingButtonPassesItsDragToTheListAbove) {
    Image* list = Box(root(), "List", {0, 0}, {800, 800});
    auto* d = list->node().AddBehaviour<Dragged>();
    Image* mid = Box(list->node(), "Row", {0, 0}, {700, 200});
    auto* outer = mid->node().AddBehaviour<Dragged>();
    Box(mid->node(), "Button", {0, 0}, {200, 100})->node().AddBehaviour<ForwardingButton>(&log);
    DragFrom(centre, centre + Vec2{0, 100});
    // Every dragging ancestor gets the forwarded drag.
    EXPECT_EQ(d->begins, 1);
    EXPECT_EQ(outer->begins, 1);
    // Both ancestors must see the same deltas. The exact sum is left open, as movement before the
    // drag's start does not count; more than 50 of the 100 units must arrive.
    EXPECT_EQ(d->moved.y, outer->moved.y);
    EXPECT_GT(d->moved.y, 50);
    EXPECT_EQ(d->ends, 1);
    // The button keeps its press to the end (its own drag handlers decide) and does not click.
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down", "Button:begin",
                                             "Button:exit", "Button:up", "Button:end"}));
}

// Back reaches 200 from the centre each way, Front covers x from 0 to 200, and Ghost covers x from
// -150 to -50. So (-199, 199) is just inside Back's corner, and (0, 300) is above everything.
TEST_F(EventSystemTest, RayCastsFindTheTopmostTargetOnly) {
    Box(root(), "Back", {0, 0}, {400, 400});
    Image* front = Box(root(), "Front", {100, 0}, {200, 200});
    Image* ghost = Box(root(), "Ghost", {-100, 0}, {100, 100});
    ghost->raycastTarget = false;
    struct Case {
        Vec2 point;
        const char* expect;  // nullptr: nothing
    } cases[] = {
        {centre + Vec2{100, 0}, "Front"},   {centre + Vec2{-100, 0}, "Back"},  // through the ghost
        {centre + Vec2{-199, 199}, "Back"}, {centre + Vec2{0, 300}, nullptr}, {{0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        Node* hit = UI::Raycast(c.point);
        if (!c.expect) {
            EXPECT_EQ(hit, nullptr) << c.point.x << "," << c.point.y;
            EXPECT_FALSE(UI::IsPointerOverUI(c.point));
        } else {
            ASSERT_NE(hit, nullptr) << c.expect;
            EXPECT_EQ(hit->name, c.expect);
            EXPECT_TRUE(UI::IsPointerOverUI(c.point));
        }
    }
    (void)front;
}

TEST_F(EventSystemTest, ClippedHiddenAndNonBlockingElementsAreNotHit) {
    Image* view = Box(root(), "View", {0, 0}, {200, 200});
    // With the view itself not a target, a hit at +90 can only come from Inside.
    view->raycastTarget = false;
    view->node().AddBehaviour<RectClip>();
    Box(view->node(), "Inside", {0, 150}, {100, 200});  // half of it sticks out above
    EXPECT_NE(UI::Raycast(centre + Vec2{0, 90}), nullptr);
    // This point lies within Inside but above the view's top edge at 100, so the clip removes it.
    EXPECT_EQ(UI::Raycast(centre + Vec2{0, 200}), nullptr);

    Image* faded = Box(root(), "Faded", {300, 0}, {100, 100});
    auto* group = faded->node().AddBehaviour<CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(UI::Raycast(centre + Vec2{300, 0}), nullptr);
    // Blocking is turned on again first, so that the next miss is due to the inactive node alone.
    group->blocksRaycasts = true;
    faded->node().SetActive(false);
    EXPECT_EQ(UI::Raycast(centre + Vec2{300, 0}), nullptr);
}

TEST_F(EventSystemTest, PointerOverUIFollowsTheFirstTouchOrTheMouse) {
    Box(root(), "Button", {0, 0}, {200, 200});
    Input::SetMousePosition({10, 10});
    EXPECT_FALSE(UI::IsPointerOverUI());
    // The finger's id is 3, yet IsTouchOverUI finds it at 0: it takes the position in the list of
    // touches, not the id. The touch also wins over the mouse, which is off the button at (10,
    // 10).
    Input::TouchBegin(3, centre);
    EXPECT_TRUE(UI::IsPointerOverUI());
    EXPECT_TRUE(UI::IsTouchOverUI(0));
    EXPECT_FALSE(UI::IsTouchOverUI(1));
    // Clears the touch, so that the mouse decides from here on.
    Input::Reset();
    Input::SetMousePresent(true);
    Input::SetMousePosition(centre);
    EXPECT_TRUE(UI::IsPointerOverUI());
    // The mouse was last placed on the button, but an absent mouse is over nothing.
    Input::SetMousePresent(false);
    EXPECT_FALSE(UI::IsPointerOverUI());
}

// Destroying the pressed node must drop it as press and hover target: the later move and release
// add no exit, up or click.
TEST_F(EventSystemTest, AnElementDestroyedWhilePressedIsForgotten) {
    Image* b = Box(root(), "Button", {0, 0}, {200, 100});
    b->node().AddBehaviour<Recorder>(&log);
    Press(centre);
    b->node().Destroy();
    // Runs a frame between the destruction and the next pointer input.
    Frame();
    MoveTo(centre + Vec2{0, 50});
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"Button:enter", "Button:down"}));
}

}  // namespace
}  // namespace dg
