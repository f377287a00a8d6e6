/*
 * Drives the course editor through its button handlers, simulated keys and mouse strokes, then
 * checks what ends up on the course's layers, in the labels and in the brush preview. Tests open a
 * course, choose an entry, size or mode, and where they paint let the editor settle before the
 * first press. Counts shown in the palette, caps that refuse placement, the pointer snapping of
 * Shift and circle keys, and the time limit's steps are checked through the same editor object.
 * Parameterised suites hold the cases that differ only in numbers. The last tests cover interplay:
 * panel, start arrow, replace and fight modes, the run, and the camera's bounds.
 */
#include <cmath>

#include "course/course_layer.h"
#include "course/course_rail_layer.h"
#include "course/position_control.h"
#include "editor/entity_option_view.h"
#include "editor_fixture.h"
#include "platform/physics/collider.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "presentation/press_button.h"

namespace dg::testing {
namespace {

// Shared base of the fixtures here that need an editor. Selection goes through the same handler as
// a palette click, and the preview is read back from the editor's own brush grid, so a test can
// compare what is promised with what is placed.
class PlacementTest : public EditorFixture {
  protected:
    void Select(int id) { editor->HandleSelectOption(id); }
    // The cells the preview marks, as their bounding box and count.
    struct Box {
        // The limits start inverted so that the first marked cell replaces them all. With nothing
        // marked, width is -1 - 99 + 1 = -99, which no expected footprint equals. Marked cells
        // must have indices of at most 99, or the minimum would be wrong.
        int x0 = 99, y0 = 99, x1 = -1, y1 = -1, count = 0;
        int width() const { return x1 - x0 + 1; }
        int height() const { return y1 - y0 + 1; }
    };
    // Scans the whole grid and takes only cells holding BRUSH_ID. The count is kept beside the box
    // because a box alone can't tell a full square from a circle.
    Box Preview() const {
        Box b;
        const Grid& g = editor->brushShape();
        for (int i = 0; i < g.Width(); ++i)
            for (int j = 0; j < g.Height(); ++j)
                if (g(i, j) == CourseEditor::BRUSH_ID) {
                    b.x0 = std::min(b.x0, i);
                    b.y0 = std::min(b.y0, j);
                    b.x1 = std::max(b.x1, i);
                    b.y1 = std::max(b.y1, j);
                    ++b.count;
                }
        return b;
    }
};

// --- The id and footprint a stroke places ---

struct Placed {
    const char* name;
    // The entry selected in the palette, which is the id at direction 0 for kinds that have
    // directions.
    int entry;
    int clicks;  // presses of the direction button
    // Expected results after the clicks. The direction may differ from the number of clicks, since
    // it wraps.
    int direction, id, width, height;
};

// The parameter comes in through WithParamInterface because the fixture already brings the
// googletest base class; TestWithParam would add a second one.
class PlacedIdTest : public PlacementTest, public ::testing::WithParamInterface<Placed> {};

TEST_P(PlacedIdTest, DirectionButtonPicksTheEntryAndThePreviewItsFootprint) {
    const Placed& c = GetParam();
    Open(EmptyCourse());
    Select(c.entry);
    for (int i = 0; i < c.clicks; ++i) editor->HandleDirectionClick();
    EXPECT_EQ(editor->direction(), c.direction) << c.name;
    EXPECT_EQ(editor->PlacedId(), c.id) << c.name;
    Box b = Preview();
    EXPECT_EQ(b.width(), c.width) << c.name;
    EXPECT_EQ(b.height(), c.height) << c.name;
    // Box and count together prove a filled rectangle: a hole would leave the box as it is but
    // lower the count.
    EXPECT_EQ(b.count, c.width * c.height) << c.name;
    // Centred on the pointer's cell as the layer centres the object.
    EXPECT_EQ(b.x0, CourseEditor::BRUSH_CENTER - c.width / 2) << c.name;

    // The stroke places that entry with that footprint.
    Settle();
    Tap(40, 200);
    // Looked up at the tapped cell, so the object must cover the pointer and not merely lie near
    // it.
    const MultiTile* t = section().aboveLayer().MultiTileAt(40, 200);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->entityId, c.id) << c.name;
    EXPECT_EQ(t->width, c.width) << c.name;
    EXPECT_EQ(t->height, c.height) << c.name;
}

// For kinds with directions the id is the entry plus the direction: one-way 55 + 3 = 58, thwomp 98
// + 6 = 104. The mine shows the other case: its direction still counts to 3 while the id stays 97.
INSTANTIATE_TEST_SUITE_P(
    Entries, PlacedIdTest,
    ::testing::Values(Placed{"bullet up", Entities::BULLET_TURRET, 0, 0, 63, 2, 2},
                      Placed{"bullet diagonal", Entities::BULLET_TURRET, 1, 1, 64, 2, 2},
                      Placed{"oneway up", Entities::ONEWAY, 0, 0, 55, 8, 2},
                      Placed{"oneway left", Entities::ONEWAY, 2, 2, 57, 2, 8},
                      Placed{"oneway diagonal", Entities::ONEWAY, 3, 3, 58, 6, 6},
                      Placed{"oneway right", Entities::ONEWAY, 6, 6, 61, 2, 8},
                      Placed{"thwomp 6", Entities::THWOMP, 6, 6, 104, 3, 3},
                      // The thwomps have no entry for direction 7: 105 is a power-up.
                      Placed{"thwomp 7 wraps to 0", Entities::THWOMP, 7, 0, 98, 3, 3},
                      Placed{"directed thwomp diagonal", Entities::DIRECTION_THWOMP, 5, 5, 133, 4,
                             4},
                      Placed{"mine has no direction", Entities::MINE, 3, 3, 97, 2, 2}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in a parameter name, so "bullet
        // up" becomes "bullet_up". Names must stay distinct after this replacement.
        std::string n = info.param.name;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// The direction outlives a change of entry, so a 7 reached on the turret is still set when the
// thwomp is chosen. Adding it blindly would give 98 + 7 = 105, another kind of object; the id
// falls back to the plain thwomp instead.
TEST_F(PlacementTest, AThwompSelectedWithAStaleDirectionSevenPlacesAThwomp) {
    Open(EmptyCourse());
    Select(Entities::BULLET_TURRET);
    for (int i = 0; i < 7; ++i) editor->HandleDirectionClick();
    ASSERT_EQ(editor->direction(), 7);
    Select(Entities::THWOMP);
    EXPECT_EQ(editor->PlacedId(), Entities::THWOMP);
    // Thwomps have directions 0 to 6, so the step after 6 is 0.
    EXPECT_EQ(CourseEditor::NextDirection(Entities::THWOMP, 6), 0);
}

// A size of n marks n cells on either side of the centre, so the side is 2n + 1: size 6 gives 13,
// and size 0 a single cell.
TEST_F(PlacementTest, SizeAndShapeMarkTheBrush) {
    Open(EmptyCourse());
    for (int i = 0; i < 3; ++i) editor->HandleSizeClick();  // 3 -> 6
    ASSERT_EQ(editor->size(), 6);
    EXPECT_EQ(editor->ui()->sizeText->text, "x13");
    EXPECT_EQ(Preview().count, 13 * 13);
    editor->HandleShapeClick();
    int within = 0;
    // The circle takes cells whose distance from the centre is at most size + 0.5. At size 6 the
    // cell (6, 2) is in, at 6.32, and (6, 3) is out, at 6.71.
    for (int i = -6; i <= 6; ++i)
        for (int j = -6; j <= 6; ++j) within += std::sqrt(i * i + j * j) <= 6.5;
    EXPECT_EQ(Preview().count, within);
    // Six is the largest size; one more click wraps round to 0.
    editor->HandleSizeClick();
    EXPECT_EQ(editor->size(), 0);
    EXPECT_EQ(editor->ui()->sizeText->text, "x1");
}

// --- Caps ---

class CapTest : public PlacementTest {
  protected:
    // `count` objects of the ids in turn, 3 cells apart, on the above layer.
    static void Scatter(CourseModel& m, int count, std::vector<int> ids, int row0) {
        // Fills rows of 14, with columns 5 apart and rows 6 apart: object 13 lands at x = 69,
        // object 14 back at x = 4 one row higher. The ids go straight into the model, so no cap
        // applies while filling. `ids` must not be empty, as its size is the divisor.
        for (int i = 0; i < count; ++i) {
            int x = 4 + (i % 14) * 5, y = row0 + (i / 14) * 6;
            (*m.aboveLayer->ids)(x, y) = ids[i % ids.size()];
        }
    }
    // Asks the editor's own cap check, while CapShown reads the palette's label; tests use both so
    // that rule and display can't drift apart.
    bool CanPlace(int id) { return editor->CheckIfCanPlaceMore(Entities::entities->Get(id)); }
    std::string CapShown(int optionId) { return editor->ui()->option(optionId)->capText->text; }
};

// The cap is on the kind, not on one id. The 50 objects are spread over four directions, so none
// of these ids reaches 50 alone and only their sum does.
TEST_F(CapTest, FiftyBulletTurretsOfAnyDirectionRefuseTheNextInEveryDirection) {
    CourseModel m = EmptyCourse();
    Scatter(m, 50, {63, 64, 66, 70}, 150);
    Open(m);
    for (int d = 0; d < 8; ++d) EXPECT_FALSE(CanPlace(Entities::BULLET_TURRET + d)) << d;
    EXPECT_TRUE(CanPlace(Entities::MISSILE_TURRET));
    EXPECT_EQ(CapShown(Entities::BULLET_TURRET), "50 / 50");
    EXPECT_EQ(CapShown(Entities::MISSILE_TURRET), "0 / 50");

    // Painting one more shows the popup once and places nothing.
    Settle();
    Select(Entities::BULLET_TURRET);
    Press(40, 250);
    // The drag moves the refused stroke over further cells, so a popup raised for each attempt
    // would show up as more than one.
    DragTo(45, 250);
    Release();
    Frames(2);
    EXPECT_EQ(section().aboveLayer().MultiTileAt(40, 250), nullptr);
    EXPECT_EQ(Popups(), 1u);
}

// The power-up's id comes right after the last thwomp's. Counting eight entries instead of seven
// would include these 60 objects and put the thwomps over their cap of 50.
TEST_F(CapTest, ThwompsCountOnlyTheirOwnSevenEntries) {
    CourseModel m = EmptyCourse();
    Scatter(m, 60, {Entities::INVULNERABILITY_POWER_UP}, 150);  // id 98 + 7
    Open(m);
    EXPECT_TRUE(CanPlace(Entities::THWOMP));
    EXPECT_EQ(CapShown(Entities::THWOMP), "0 / 50");
    EXPECT_EQ(CapShown(Entities::INVULNERABILITY_POWER_UP), "60 / 80");

    CourseModel full = EmptyCourse();
    // Fifty objects over seven ids: 98 occurs eight times and the others seven times each, so the
    // cap is reached only if all seven are summed.
    Scatter(full, 50, {98, 99, 100, 101, 102, 103, 104}, 150);
    editor->Dispose();
    Open(full);
    EXPECT_FALSE(CanPlace(Entities::THWOMP));
    EXPECT_EQ(CapShown(Entities::THWOMP), "50 / 50");
}

TEST_F(CapTest, EightClampsOfAnyKindRefuseANinth) {
    CourseModel m = EmptyCourse();
    // Cycles through the three clamp kinds, giving three, three and two of them. This relies on
    // their ids being consecutive.
    for (int i = 0; i < 8; ++i) (*m.railClamp)(10 + i * 3, 200) = Entities::RAIL_CLAMP + i % 3;
    Open(m);
    for (int id : {Entities::RAIL_CLAMP, Entities::RAIL_CLAMP_LEFT, Entities::RAIL_CLAMP_RIGHT}) {
        EXPECT_FALSE(CanPlace(id)) << id;
        EXPECT_EQ(CapShown(id), "8 / 8") << id;
    }
    // Rail segments are not counted with the clamps, so a full set of clamps leaves them
    // placeable.
    EXPECT_TRUE(CanPlace(Entities::RAIL_SEGMENT));
}

TEST_F(CapTest, TheShownCountFollowsPlacementAndErasing) {
    Open(EmptyCourse());
    Settle();
    Select(Entities::MINE);
    Tap(40, 200);
    Tap(50, 200);
    EXPECT_EQ(CapShown(Entities::MINE), "2 / 80");
    // The eraser has the opening size of 3 and reaches columns 37 to 43, so the mine at 50 is left
    // and the count drops by exactly one.
    editor->HandleEraseClick();
    Tap(40, 200);
    EXPECT_EQ(CapShown(Entities::MINE), "1 / 80");
}

// --- Stroke helpers ---

struct ShiftCase {
    // Pointer offset from the anchor, in cells.
    int dx, dy;
    int wantX, wantY;  // relative to the anchor
};

class ShiftTest : public PlacementTest, public ::testing::WithParamInterface<ShiftCase> {};

// ShiftInput rewrites the cell it is given. The first call with Shift held only records the
// anchor; later calls move the cell onto a line through it, or back to the anchor when close.
TEST_P(ShiftTest, SnapsToTheAnchorOrTheNearestLine) {
    Open(EmptyCourse());
    const ShiftCase& c = GetParam();
    Input::SetKey(Key::LeftShift, true);
    int x = 40, y = 100;
    editor->ShiftInput(x, y);  // the anchor
    x = 40 + c.dx;
    y = 100 + c.dy;
    editor->ShiftInput(x, y);
    EXPECT_EQ(x - 40, c.wantX) << c.dx << "," << c.dy;
    EXPECT_EQ(y - 100, c.wantY) << c.dx << "," << c.dy;
    // Releasing Shift lets the pointer go again.
    Input::SetKey(Key::LeftShift, false);
    // The same raw offset as before, now expected to pass through: for (3, 2) x must be 43 and no
    // longer the anchor's 40.
    x = 40 + c.dx;
    y = 100 + c.dy;
    editor->ShiftInput(x, y);
    EXPECT_EQ(x, 40 + c.dx);
}

// The 5 in the first case is 3 + 2, the sum of both offsets. Further out the cell snaps to a
// horizontal, vertical or diagonal line: (7, 1) loses its 1, and (6, -5) becomes (5, -5).
INSTANTIATE_TEST_SUITE_P(Cases, ShiftTest,
                         ::testing::Values(ShiftCase{3, 2, 0, 0},  // 5 < 6: the anchor
                                           ShiftCase{-2, -3, 0, 0}, ShiftCase{7, 1, 7, 0},
                                           ShiftCase{1, 7, 0, 7}, ShiftCase{5, 5, 5, 5},
                                           ShiftCase{-5, 5, -5, 5}, ShiftCase{6, -5, 5, -5},
                                           ShiftCase{0, -9, 0, -9}));

TEST_F(PlacementTest, CircleKeysDrawOnACircleFromItsLowestPoint) {
    Open(EmptyCourse());
    Input::SetKey(Key::A, true);
    int x = 40, y = 100;
    // The first call with the key held fixes the circle: the current cell becomes its lowest
    // point, so the centre lies one radius above, at 100 + 8.
    editor->CircleInput(x, y);
    EXPECT_EQ(editor->circleRadius(), 8);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 100);  // the lowest point of the circle around (40, 108)
    x = 70;
    y = 108;  // straight right of the centre
    // Only the pointer's direction from the centre counts, not its distance: 30 cells to the right
    // still gives 40 + 8.
    editor->CircleInput(x, y);
    EXPECT_EQ(x, 48);
    EXPECT_EQ(y, 108);
    x = 30;
    y = 98;  // down left: the cell is truncated toward the centre
    editor->CircleInput(x, y);
    // The angle is -135 degrees and 8 times its cosine is about -5.66. The cast drops the
    // fraction, giving (35, 103); rounding down would give (34, 102).
    double a = std::atan2(98 - 108, 30 - 40);
    EXPECT_EQ(x, 40 + static_cast<int>(std::cos(a) * 8));
    EXPECT_EQ(y, 108 + static_cast<int>(std::sin(a) * 8));

    // Z instead: a circle of 10 from the current cell.
    Input::SetKey(Key::A, false);
    Input::SetKey(Key::Z, true);
    x = 48;
    y = 108;
    // The new key starts a new circle here, with its centre at (48, 118), so the pointer at (60,
    // 118) below lands on 48 + 10.
    editor->CircleInput(x, y);
    EXPECT_EQ(editor->circleRadius(), 10);
    EXPECT_EQ(x, 48);
    EXPECT_EQ(y, 108);
    x = 60;
    y = 118;
    editor->CircleInput(x, y);
    EXPECT_EQ(x, 58);
    EXPECT_EQ(y, 118);

    // Two keys together re-centre every frame: the stroke follows the pointer.
    Input::SetKey(Key::A, true);
    for (int i = 0; i < 3; ++i) {
        x = 20 + i;
        y = 50;
        editor->CircleInput(x, y);
        EXPECT_EQ(x, 20 + i);
        EXPECT_EQ(y, 50);
    }
    Input::SetKey(Key::A, false);
    Input::SetKey(Key::Z, false);
    x = 5;
    y = 6;
    // With no circle key held the radius returns to 0 and the cell is left alone.
    editor->CircleInput(x, y);
    EXPECT_EQ(editor->circleRadius(), 0);
    EXPECT_EQ(x, 5);
}

// --- The timer ---

TEST_F(PlacementTest, TheLimitStepsByOneUpToFifteenThenByFive) {
    CourseModel m = EmptyCourse();
    m.duration = 5;
    Open(m);
    std::vector<int> up{5};
    while (editor->duration() < 120) {
        editor->HandleTimerPlusClick();
        up.push_back(editor->duration());
        // Ends the loop if a press stops changing the limit. The full climb has 11 + 21 = 32
        // entries, so the bound of 40 leaves room.
        ASSERT_LT(up.size(), 40u);
    }
    std::vector<int> want;
    for (int d = 5; d <= 15; ++d) want.push_back(d);
    for (int d = 20; d <= 120; d += 5) want.push_back(d);
    EXPECT_EQ(up, want);
    // At 120 the infinity sign takes the place of the digits, and the plus button goes away.
    EXPECT_TRUE(editor->ui()->timerInfiniteGO->activeSelf());
    EXPECT_FALSE(editor->ui()->timerEditorText->node().activeSelf());
    EXPECT_FALSE(editor->ui()->timerPlusButton->node().activeSelf());
    // The handler is called directly although its button is hidden, to show that the range is kept
    // by the handler itself.
    editor->HandleTimerPlusClick();
    EXPECT_EQ(editor->duration(), 120);

    std::vector<int> down{120};
    while (editor->duration() > 5) {
        editor->HandleTimerMinusClick();
        down.push_back(editor->duration());
        ASSERT_LT(down.size(), 40u);
    }
    // Stepping down visits the same values in reverse: by five from 120 to 15, then by one to 5.
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(down, want);
    EXPECT_EQ(editor->ui()->timerEditorText->text, "00:05");
    EXPECT_FALSE(editor->ui()->timerMinusButton->node().activeSelf());
    editor->HandleTimerMinusClick();
    EXPECT_EQ(editor->duration(), 5);
}

// `afterPlus` is the limit after one press of plus, `afterMinus` after two further presses of
// minus.
struct StoredLimit {
    int stored, shown;
    int afterPlus, afterMinus;
};

class StoredLimitTest : public PlacementTest, public ::testing::WithParamInterface<StoredLimit> {};

// A stored limit is the file's, as it stands; a press of a timer button
// lands in the buttons' own range.
TEST_P(StoredLimitTest, StoredLimitsAreKeptAndTheButtonsBringThemIntoRange) {
    const StoredLimit& c = GetParam();
    CourseModel m = EmptyCourse();
    m.duration = c.stored;
    Open(m);
    EXPECT_EQ(editor->duration(), c.shown);
    // The exported course must carry the stored value too, so merely opening and saving doesn't
    // change a limit outside the buttons' range.
    EXPECT_EQ(editor->CopyCourse().duration, c.shown);
    editor->HandleTimerPlusClick();
    EXPECT_EQ(editor->duration(), c.afterPlus);
    editor->HandleTimerMinusClick();
    editor->HandleTimerMinusClick();
    EXPECT_EQ(editor->duration(), c.afterMinus);
}

// A stored 200 drops to 120 on plus, then goes 115, 110. Both 0 and -7 rise to 5 and stay there,
// and 45 goes 50, 45, 40.
INSTANTIATE_TEST_SUITE_P(Limits, StoredLimitTest,
                         ::testing::Values(StoredLimit{200, 200, 120, 110}, StoredLimit{0, 0, 5, 5},
                                           StoredLimit{-7, -7, 5, 5}, StoredLimit{45, 45, 50, 40}));

struct Duration {
    float seconds;
    const char* text;
};

// Needs no editor, since the formatter is called on the class alone.
class FormatTest : public ::testing::TestWithParam<Duration> {};

TEST_P(FormatTest, Formats) {
    EXPECT_EQ(CourseEditor::FormatDurationLeft(GetParam().seconds), GetParam().text)
        << GetParam().seconds;
}

// Above ten seconds the text is minutes and seconds, from exactly ten down it is seconds with one
// decimal: 10.01 gives "00:10" but 10 gives "10.0". Fractions are cut, not rounded, so 9.87 gives
// "9.8". Negative values and NaN show as "0.0".
INSTANTIATE_TEST_SUITE_P(Durations, FormatTest,
                         ::testing::Values(Duration{65.7f, "01:05"}, Duration{12.34f, "00:12"},
                                           Duration{10.01f, "00:10"}, Duration{600, "10:00"},
                                           Duration{10, "10.0"}, Duration{9.57f, "9.5"},
                                           Duration{9.87f, "9.8"}, Duration{0.3f, "0.3"},
                                           Duration{0, "0.0"}, Duration{-0.04f, "0.0"},
                                           Duration{-3, "0.0"}, Duration{std::nanf(""), "0.0"}));

// --- Strokes on the course ---

TEST_F(PlacementTest, AFastDragPaintsEveryCellBetweenTwoSamples) {
    Open(EmptyCourse());
    Settle();
    Select(Entities::ICE_GROUND);
    while (editor->size() != 0) editor->HandleSizeClick();
    Press(20, 200);
    DragTo(50, 210);
    Release();
    CourseLayer& g = section().groundLayer();
    int painted = 0;
    for (int x = 20; x <= 50; ++x)
        for (int y = 200; y <= 210; ++y) painted += g.Get(x, y) == Entities::ICE_GROUND;
    EXPECT_EQ(painted, 31);  // one cell per column of the line, no gap
    // The midpoint of the line: 15 columns along at a slope of 10 / 30 is 5 rows up.
    EXPECT_EQ(g.Get(35, 205), Entities::ICE_GROUND);
}

TEST_F(PlacementTest, AStrokeThatRunsOntoThePanelPaintsNothingUnderIt) {
    Open(EmptyCourse());
    Settle();
    Select(Entities::ICE_GROUND);
    while (editor->size() != 0) editor->HandleSizeClick();
    canvas->UpdateLayout();
    const Vec2 onPanel =
        editor->ui()->timerEditorText->node().GetBehaviour<RectTransform>()->screenRect().center();
    // Turns the label's centre on screen into the course cell hidden behind it, the cell the
    // stroke would hit if the panel didn't block it.
    const Point under = section().WorldToCourse(camera->ScreenToWorld(onPanel).xy());
    // The cell must be on the course, otherwise finding it empty at the end would prove nothing.
    ASSERT_TRUE(section().IsInBound(under.x, under.y));
    Press(under.x, under.y - 30);
    Input::SetMousePosition(onPanel);
    Frame();
    Frame();
    Release();
    EXPECT_EQ(section().groundLayer().Get(under.x, under.y - 30), Entities::ICE_GROUND);
    EXPECT_EQ(section().groundLayer().Get(under.x, under.y), 0);
}

TEST_F(PlacementTest, ATapOnTheSameCellPaintsAgainAfterRelease) {
    Open(EmptyCourse());
    Settle();
    Select(Entities::ICE_GROUND);
    while (editor->size() != 0) editor->HandleSizeClick();
    Tap(40, 200);
    ASSERT_EQ(section().groundLayer().Get(40, 200), Entities::ICE_GROUND);
    // Empties the cell without a stroke, so the editor gets no new cell in between. If the release
    // didn't end the old stroke, the second tap would count as the same cell and paint nothing.
    section().Clear(40, 200, 0, Shape::SQUARE);
    Tap(40, 200);
    EXPECT_EQ(section().groundLayer().Get(40, 200), Entities::ICE_GROUND);
}

TEST_F(PlacementTest, APressOnTheStartArrowMovesTheStartAndPaintsNothing) {
    Open(EmptyCourse());
    Settle();
    Select(Entities::ICE_GROUND);
    const Point start = section().groundLayer().startAnchor();
    Positionable* p = section().groundLayer().startPositionable.get();
    ASSERT_TRUE(p && p->control && p->control->rightButton);
    Node& arrow = p->control->rightButton->buttonNode();
    ASSERT_TRUE(arrow.activeInHierarchy());
    Vec2 at = arrow.WorldPosition().xy();
    // Input is in screen coordinates, so the arrow's world position has to go through the camera
    // first.
    Input::SetMousePosition(camera->WorldToScreen({at.x, at.y, 0}));
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    EXPECT_NE(section().groundLayer().startAnchor(), start);
    // The button is still held from the press on the arrow. A stroke that began there must not
    // turn into painting when the pointer leaves it.
    DragTo(60, 100);
    DragTo(62, 102);
    EXPECT_EQ(section().groundLayer().Get(60, 100), 0);
    EXPECT_EQ(section().groundLayer().Get(62, 102), 0);
    Release();
    // After the release the same cell does take paint, which shows that the earlier zero came from
    // the held arrow and not from the cell.
    Tap(60, 100);
    EXPECT_EQ(section().groundLayer().Get(60, 100), Entities::ICE_GROUND);
}

TEST_F(PlacementTest, ARoundEraserKeepsTheRailsInTheSquaresCorners) {
    CourseModel m = EmptyCourse();
    for (int x = 30; x <= 50; ++x)
        for (int y = 190; y <= 210; ++y) (*m.railLayer)(x, y) = Entities::RAIL_SEGMENT;
    Open(m);
    editor->HandleEraseClick();
    editor->HandleShapeClick();  // circle, size 3
    Settle();
    Tap(40, 200);
    const Grid& rails = section().railLayer().ids();
    EXPECT_EQ(rails(40, 200), 0);
    // Three cells straight out is within the circle's limit of 3.5, so this rail goes, while the
    // corners of the 7 by 7 square stay.
    EXPECT_EQ(rails(43, 200), 0);
    EXPECT_EQ(rails(43, 203), Entities::RAIL_SEGMENT);  // 4.2 from the centre
    EXPECT_EQ(rails(37, 197), Entities::RAIL_SEGMENT);
}

TEST_F(PlacementTest, EphemeralTilesFillOnlyTheShapeAndSkipCellsThatTakeNone) {
    Open(EmptyCourse());
    Select(Entities::EPHEMERAL);
    editor->HandleShapeClick();  // circle of size 3
    Settle();
    // Over the start's top edge: the start's cells take no tile.
    const Point start = section().groundLayer().startAnchor();
    const int cx = start.x + 4, cy = start.y + 8;
    Tap(cx, cy);
    CourseLayer& g = section().groundLayer();
    int tiles = 0, outside = 0;
    for (int i = cx - 3; i <= cx + 3; ++i)
        for (int j = cy - 3; j <= cy + 3; ++j) {
            // The same circle rule as the brush: size 3 plus a half. It covers 37 cells, part of
            // which fall on the start and stay without a tile.
            bool in = std::sqrt((i - cx) * (i - cx) + (j - cy) * (j - cy)) <= 3.5;
            bool tile = g.Get(i, j) == Entities::EPHEMERAL;
            tiles += tile;
            outside += tile && !in;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(tiles, 15);  // the cells above the start all got one
    EXPECT_EQ(g.Get(cx, cy + 3), Entities::EPHEMERAL);
    EXPECT_EQ(g.startAnchor(), start);
}

TEST_F(PlacementTest, ReplaceStaysOnTheGroundLayer) {
    Open(EmptyCourse());
    editor->HandleReplaceClick();
    ASSERT_TRUE(editor->replace());
    Select(Entities::WALL);  // an above-layer kind: the switch does not apply
    while (editor->size() != 0) editor->HandleSizeClick();
    Settle();
    Tap(40, 200);
    EXPECT_EQ(section().aboveLayer().Get(40, 200), Entities::WALL);
    // On the ground it replaces only what is there.
    Select(Entities::ICE_GROUND);
    // This cell has no ground, so with replace on there is nothing to swap and it stays empty.
    Tap(41, 200);
    EXPECT_EQ(section().groundLayer().Get(41, 200), 0);
}

TEST_F(PlacementTest, ClearingAFightCourseLeavesNoFinish) {
    Open(EmptyCourse());
    editor->HandleFightClick();
    // Clearing puts a start back but, while fight mode is on, no finish. The second click on the
    // fight button leaves the mode and brings the finish back.
    editor->ClearCourse();
    EXPECT_EQ(section().CountEntity(Entities::FINISH, Entities::FINISH), 0);
    EXPECT_EQ(section().CountEntity(Entities::START, Entities::START), 1);
    editor->HandleFightClick();
    EXPECT_EQ(section().CountEntity(Entities::FINISH, Entities::FINISH), 1);
}

TEST_F(PlacementTest, TheBrushPreviewIsInactiveForTheWholeRun) {
    Open(EmptyCourse());
    Node* brush = editor->brushNode();
    ASSERT_NE(brush, nullptr);
    EXPECT_TRUE(brush->activeInHierarchy());
    editor->ToPrePlay();
    EXPECT_FALSE(brush->activeInHierarchy());
    editor->HandleSelectOption(Entities::ICE_GROUND);  // a stray click on the hidden palette
    editor->HandleEraseClick();
    EXPECT_FALSE(brush->activeInHierarchy());
    // A press during pre-play starts the run, so the brush is checked on both sides of that change
    // of state.
    Input::SetMouseButton(kMouseLeft, true);
    Frame();
    ASSERT_EQ(editor->state(), CourseEditor::PLAY_MODE);
    Input::SetMouseButton(kMouseLeft, false);
    Frames(10);
    EXPECT_FALSE(brush->activeInHierarchy());
    std::vector<Collider*> colliders;
    brush->GetBehavioursInChildren<Collider>(colliders, true);
    // Being hidden is not enough: the brush's colliders must also stay out of the physics, or the
    // car could hit the preview.
    for (Collider* c : colliders) EXPECT_FALSE(c->participates());
    editor->ToEditMode();
    EXPECT_TRUE(brush->activeInHierarchy());
}

TEST_F(PlacementTest, TheEditCameraKeepsToTheCoursesOwnSize) {
    // Built by hand at 80 by 200, so the bounds must come from this course's size; the start has
    // to be put in as well.
    CourseModel m(80, 200);
    (*m.groundLayer->ids)(36, 5) = Entities::START;
    Open(m);
    EXPECT_EQ(controller->boundMaxX(), 80);
    // Below the course, room for the toolbar's band under the start pad
    // (centre row 9, a margin of 6) at the opening zoom (75): 9 - 6 - 0.6 * 75.
    EXPECT_FLOAT_EQ(controller->boundMinY(), -42);
    EXPECT_EQ(controller->boundMaxY(), 240);
}

}  // namespace
}  // namespace dg::testing
