/*
 * Checks the editor panel's row stacking, sliding bars, colours, texts and pointer handling, and
 * then the list of entities offered for placing. The panel tests share one pattern: build a
 * palette of a chosen size, call a switch method, let time pass with Run, and read positions or
 * colours back. Rows and bars glide, so a position is final only once enough time has run, and
 * screen rectangles are read after the canvas has been laid out. The last test builds no panel and
 * works on the standalone game content instead.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "course/entities.h"
#include "driving/standalone_content.h"
#include "editor/camera_controller.h"
#include "editor/editor_panel_fixture.h"
#include "editor/entity_option_row_view.h"
#include "editor/entity_option_view.h"
#include "editor/panel_colors.h"
#include "editor/placeable_entities.h"
#include "platform/screen.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "presentation/press_button.h"
#include "presentation/value_animator.h"

namespace dg {
namespace {

using testing::EditorPanelFixture;

class EditorPanelTest : public EditorPanelFixture {};

// Twenty entries fill three rows of six and leave two for the fourth, whose unused slots hold id
// 0.
TEST_F(EditorPanelTest, TwentyEntriesMakeFourRowsWithFourEmptySlotsInTheLast) {
    Build(20);
    ASSERT_EQ(ui->rows().size(), 4u);
    ASSERT_EQ(ui->rowIds().size(), 4u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 6; ++c) EXPECT_EQ(ui->rowIds()[r][c], IdAt(r, c));
    const std::array<int, 6> last{IdAt(3, 0), IdAt(3, 1), 0, 0, 0, 0};
    EXPECT_EQ(ui->rowIds()[3], last);
    // The size counts only the rows behind the front one, at 125 each: 3 * 125 = 375.
    EXPECT_FLOAT_EQ(ui->optionsSize(), 375);
    EXPECT_EQ(ui->mainRow(), 0);
    // Every entry has its option, under its own row.
    for (int k = 0; k < 20; ++k) {
        EntityOptionView* view = ui->option(k + 3);
        ASSERT_NE(view, nullptr) << k;
        EXPECT_EQ(view->info, _palette[k]);
        EXPECT_EQ(view->node().parent(), &ui->rows()[k / 6]->node());
        EXPECT_EQ(view->nameText->text, "entry " + std::to_string(k));
    }
    // Id 0 marks an empty slot and must not resolve to an option. Ids run from 3 to 22 here, so 23
    // is the first one past the end.
    EXPECT_EQ(ui->option(0), nullptr);
    EXPECT_EQ(ui->option(23), nullptr);
}

// Eight entries need two rows. The second call must leave both the row list and the children of
// the bottom bar as the first call made them.
TEST_F(EditorPanelTest, InitializeRunsOnce) {
    Build(8);
    ui->Initialize(_palette);
    EXPECT_EQ(ui->rows().size(), 2u);
    EXPECT_EQ(ui->editorBottomRect->node().childCount(), 2 + 2);  // two strips and two rows
}

TEST_F(EditorPanelTest, PickingAnEntryOfRowTwoBringsItToTheFrontAndStacksTheOthersBehind) {
    Build(20);
    ui->SwitchToEntity(IdAt(2, 3));
    EXPECT_EQ(ui->mainRow(), 2);
    // The first move after construction places the rows at once.
    EXPECT_FLOAT_EQ(RowY(2), BaseY(2));
    // The rows behind keep their index order, and the one at rank r sits 5 + 125 * r below its
    // base: 130, 255 and 380 for rows 0, 1 and 3.
    EXPECT_FLOAT_EQ(RowY(0), BaseY(0) - 130);
    EXPECT_FLOAT_EQ(RowY(1), BaseY(1) - 255);
    EXPECT_FLOAT_EQ(RowY(3), BaseY(3) - 380);
    // A further frame must not start a glide from some older position.
    Frame();
    EXPECT_FLOAT_EQ(RowY(0), BaseY(0) - 130);
    // Drawn on top of the rows behind it.
    Node& bottom = ui->editorBottomRect->node();
    EXPECT_EQ(bottom.child(bottom.childCount() - 1), &ui->rows()[2]->node());

    const Colors& colors = PanelColors();
    // IdAt(2, 3) is 18, so only entry 15 may carry the selected colour. Checking all twenty also
    // catches an option that wrongly stays lit.
    for (int k = 0; k < 20; ++k) {
        const Color expected = k + 3 == IdAt(2, 3) ? colors.selected : colors.deselected;
        EXPECT_EQ(ui->option(k + 3)->button->topGraphic->color, expected) << k;
    }
}

TEST_F(EditorPanelTest, LaterPicksGlideTheRowsOverFourTenthsOfASecond) {
    Build(20);
    // This first pick places the rows without a glide and puts row 0 at 130 below its base, which
    // is where the glide under test starts.
    ui->SwitchToEntity(IdAt(2, 0));
    Frame();
    ui->SwitchToEntity(IdAt(0, 0));  // row 0 to the front, row 2 to rank 1
    Frame();
    EXPECT_LT(RowY(0), BaseY(0) - 100);  // still near where it was
    // Halfway through the glide the row must be strictly between its two ends, which rules out
    // both a jump and a stalled move.
    Run(0.2);
    EXPECT_GT(RowY(0), BaseY(0) - 130);
    EXPECT_LT(RowY(0), BaseY(0));
    // About 0.45 seconds have now passed, more than the glide takes. Row 1 comes to rest ahead of
    // row 2 because the rows behind are ordered by index and not by how recently they were picked.
    Run(0.25);
    EXPECT_FLOAT_EQ(RowY(0), BaseY(0));
    EXPECT_FLOAT_EQ(RowY(1), BaseY(1) - 130);
    EXPECT_FLOAT_EQ(RowY(2), BaseY(2) - 255);
    EXPECT_FLOAT_EQ(RowY(3), BaseY(3) - 380);
}

// The unused slots of row 3 hold 0, so a plain search of the row ids for 0 would find that row and
// bring it forward. Row 1 is put in front first so that such a change would show.
TEST_F(EditorPanelTest, NoEntryMatchesTheEmptySlotsOfTheLastRow) {
    Build(20);
    ui->SwitchToEntity(IdAt(1, 0));
    for (int id : {0, -4}) {
        ui->SwitchToEntity(id);
        EXPECT_EQ(ui->mainRow(), 1) << id;
    }
    // An id without an option still clears the earlier selection, here IdAt(1, 0), even though its
    // row stays in front.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(ui->option(k + 3)->button->topGraphic->color, PanelColors().deselected);
    ui->SwitchToEntity(999);  // not offered: the front row stays
    EXPECT_EQ(ui->mainRow(), 1);
}

TEST_F(EditorPanelTest, InspectRaisesThePaletteByTheRowsBehindAndAPickLowersIt) {
    Build(20);
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(IdAt(0, 0));
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 0);
    EXPECT_FLOAT_EQ(Y(ui->timerTopRect), 0);

    // Inspecting lifts the palette by optionsSize, 375 for three rows behind, and moves the
    // duration bar up out of the way.
    ui->SwitchToEntities(IdAt(0, 0));
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 375);
    EXPECT_FLOAT_EQ(Y(ui->timerTopRect), 100);
    // Every row is in view: the lowest one starts at the screen's bottom edge or above.
    canvas->UpdateLayout();
    // The last row hangs 380 below its base while the palette rises by only 375. That leaves it 5
    // short, which the margin of 6 allows for.
    for (EntityOptionRowView* row : ui->rows())
        EXPECT_GE(row->rect->screenRect().y, -6) << row->node().siblingIndex();

    // The pick both lowers the palette and changes the front row, so the two movements must work
    // together.
    ui->SwitchToEntity(IdAt(3, 1));
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 0);
    EXPECT_FLOAT_EQ(Y(ui->timerTopRect), 0);
    EXPECT_EQ(ui->mainRow(), 3);
}

TEST_F(EditorPanelTest, EraseAndDragColourTheirToolAndDeselectTheOptions) {
    Build(8);
    const Colors& colors = PanelColors();
    struct Case {
        std::function<void()> apply;
        Color erase, drag;
    };
    const Case cases[] = {
        {[&] { ui->SwitchToErase(); }, colors.selected, colors.deselected},
        {[&] { ui->SwitchToDrag(); }, colors.deselected, colors.selected},
        {[&] { ui->SwitchToEntity(IdAt(0, 2)); }, colors.deselected, colors.deselected},
    };
    // Each case starts from a selected option, so its deselected colour afterwards is the work of
    // the call under test. The third case picks another entry and shows that this clears both
    // tools as well.
    for (const Case& c : cases) {
        ui->SwitchToEntity(IdAt(0, 1));
        c.apply();
        EXPECT_EQ(ui->eraseButton->topGraphic->color, c.erase);
        EXPECT_EQ(ui->dragButton->topGraphic->color, c.drag);
        EXPECT_EQ(ui->option(IdAt(0, 1))->button->topGraphic->color, colors.deselected);
    }
    ui->SwitchToEntity(IdAt(0, 1));
    // Clearing the highlight needs no other entry or tool to take its place.
    ui->ShowAllAsDeselected();
    EXPECT_EQ(ui->option(IdAt(0, 1))->button->topGraphic->color, colors.deselected);
}

// Play mode appears twice, since the fight variant differs by also bringing in the boss bar. The
// main summary button is active in the summary layout alone.
TEST_F(EditorPanelTest, TheFiveLayoutsMoveEveryBarToItsTarget) {
    Build(20);
    // Anchored y of each bar when fully in (1) or out (0), -2 for the bottom
    // editor pushed below its own height.
    struct Case {
        const char* name;
        std::function<void()> apply;
        float bottomEditor, runBottom, summaryBottom, durationBar, runTimer, bossBar, tapToPlay;
        bool mainButton;
    };
    // Twice the optionsSize of a four-row palette, so the bar rests at -750.
    const float out = -2 * 375;
    const Case cases[] = {
        {"editor", [&] { ui->SwitchToEditorMode(); }, 0, -100, -500, 0, 100, 100, -100, false},
        {"pre-play", [&] { ui->SwitchToPrePlay(); }, out, -100, -500, 100, 100, 100, 0, false},
        {"play", [&] { ui->SwitchToPlayMode(false); }, out, 0, -500, 100, 0, 100, -100, false},
        {"fight", [&] { ui->SwitchToPlayMode(true); }, out, 0, -500, 100, 0, 0, -100, false},
        {"nothing", [&] { ui->SwitchToNothing(); }, out, -100, -500, 100, 100, 100, -100, false},
        {"summary", [&] { ui->SwitchToSummaryMode(false); }, out, -100, 0, 100, 100, 100, -100,
         true},
    };
    // Each layout from every other one, so no target is met by chance.
    for (const Case& from : cases)
        for (const Case& c : cases) {
            from.apply();
            // One second outlasts both the slide and the half-second wait of the summary bar, so
            // each comparison sees resting positions.
            Run(1);
            c.apply();
            Run(1);
            // Names the pair of layouts in a failure, since the same checks run for every
            // combination.
            SCOPED_TRACE(std::string(from.name) + " then " + c.name);
            EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), c.bottomEditor);
            EXPECT_FLOAT_EQ(Y(ui->playBottomRect), c.runBottom);
            EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), c.summaryBottom);
            EXPECT_FLOAT_EQ(Y(ui->timerTopRect), c.durationBar);
            EXPECT_FLOAT_EQ(Y(ui->timerRect), c.runTimer);
            EXPECT_FLOAT_EQ(Y(ui->bossRect), c.bossBar);
            EXPECT_FLOAT_EQ(Y(ui->tapToStartRect), c.tapToPlay);
            EXPECT_EQ(ui->summaryMainButton->node().activeSelf(), c.mainButton);
        }
}

// The positions are read with no switch made yet, so they are what the panel takes up by itself
// after Build.
TEST_F(EditorPanelTest, TheBarsStartOutOfViewAndTheSummaryWaitsHalfASecond) {
    Build(20);
    EXPECT_FLOAT_EQ(Y(ui->playBottomRect), -100);
    EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), -500);
    EXPECT_FLOAT_EQ(Y(ui->messageRect), 280);
    EXPECT_FLOAT_EQ(Y(ui->timerTopRect), 100);
    EXPECT_FLOAT_EQ(Y(ui->timerRect), 100);
    EXPECT_FLOAT_EQ(Y(ui->bossRect), 100);
    EXPECT_FLOAT_EQ(Y(ui->tapToStartRect), -100);

    ui->SwitchToSummaryMode(true);
    // Just short of the half-second wait the summary has not moved, while the editor bar is
    // already most of the way to -750.
    Run(0.45);
    EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), -500);
    EXPECT_LT(Y(ui->editorBottomRect), -600);  // the editor left at once
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), 0);
    // Leaving the summary is delayed in the same way: the bar holds at 0 for the first 0.45
    // seconds and is gone by 0.95.
    ui->SwitchToNothing();
    Run(0.45);
    EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), 0);
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->summaryBottomRect), -500);
}

TEST_F(EditorPanelTest, TheSummaryNamesItsMainActionAndPicturesTheOther) {
    Build(6);
    // Going back to retry at the end proves that the texts and pictures are set on each switch and
    // not only the first time.
    for (bool retry : {true, false, true}) {
        ui->SwitchToSummaryMode(retry);
        EXPECT_EQ(ui->summaryMainButtonText->text, retry ? "Tap to retry" : "Continue");
        // The secondary button offers whatever the main one does not: the next picture when the
        // main action is retry, the replay picture when it is continue.
        EXPECT_EQ(ui->summarySecondaryNextImage->node().activeSelf(), retry);
        EXPECT_EQ(ui->summarySecondaryReplayImage->node().activeSelf(), !retry);
    }
}

// With no rows behind the front one optionsSize is 0, so a drop worked out from it alone would
// leave the palette on screen. The bar's own height has to count too.
TEST_F(EditorPanelTest, ASingleRowPaletteStillLeavesTheView) {
    Build(4);
    ASSERT_EQ(ui->rows().size(), 1u);
    EXPECT_FLOAT_EQ(ui->optionsSize(), 0);
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(IdAt(0, 0));
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 0);
    const std::function<void()> layouts[] = {[&] { ui->SwitchToPrePlay(); },
                                             [&] { ui->SwitchToNothing(); }};
    for (const auto& layout : layouts) {
        layout();
        Run(1);
        canvas->UpdateLayout();
        // Its top edge, tools included, lies below the screen.
        EXPECT_LE(ui->editorBottomRect->screenRect().yMax(), 0);
        // Returning to the editor between layouts makes each one start from a visible palette.
        ui->SwitchToEditorMode();
        Run(1);
        EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 0);
    }
    // Raising a single row has nothing to show: it stays where it is.
    ui->SwitchToEntities(IdAt(0, 0));
    Run(0.5);
    EXPECT_FLOAT_EQ(Y(ui->editorBottomRect), 0);
}

// Twice the optionsSize would be only 250 here, so this checks by the screen rectangle, not by a
// fixed target, that the whole bar is out of sight.
TEST_F(EditorPanelTest, TwoRowsAlsoSinkByTheBarsHeight) {
    Build(12);
    EXPECT_FLOAT_EQ(ui->optionsSize(), 125);
    ui->SwitchToPrePlay();
    Run(1);
    canvas->UpdateLayout();
    EXPECT_LE(ui->editorBottomRect->screenRect().yMax(), 0);
}

TEST_F(EditorPanelTest, TheBossBarShowsNothingUntilTheFirstHit) {
    Build(6);
    ui->SwitchToPlayMode(true);
    // A course of no cells, for the pill to read.
    auto* course = scene->CreateNode("Course")->AddBehaviour<Course>();
    // The boss text is read from the current course, so the course has to be made current before
    // the next frame.
    course->MakeCurrent();
    Frame();
    EXPECT_EQ(ui->bossText->text, "");
    EXPECT_FALSE(ui->bossText->node().activeInHierarchy());
    // Zero is still shown as a number; only full health leaves the text empty.
    for (int hp : {5, 4, 1, 0}) {
        course->bossHP = hp;
        Frame();
        EXPECT_EQ(ui->bossText->text, std::to_string(hp) + " HP");
        EXPECT_TRUE(ui->bossText->node().activeInHierarchy());
    }
    // Setting full health again must hide the text even though hits were shown before.
    course->bossHP = Course::MAX_BOSS_HP;  // a new fight
    Frame();
    EXPECT_EQ(ui->bossText->text, "");
}

TEST_F(EditorPanelTest, MessagesSlideInAfterTheirDelayAndOut) {
    Build(6);
    ui->ShowMessage("Fail", "Out of time\n3 HP left", 0.5f);
    // The texts change at once; only the slide waits for the delay.
    EXPECT_EQ(ui->messageText->text, "Fail");
    EXPECT_EQ(ui->timerResultText->text, "Out of time\n3 HP left");
    // At 0.45 seconds the half-second delay still holds the card at 280, and by 0.9 it has
    // arrived.
    Run(0.45);
    EXPECT_FLOAT_EQ(Y(ui->messageRect), 280);
    Run(0.45);
    EXPECT_FLOAT_EQ(Y(ui->messageRect), 0);
    ui->HideMessage();
    // The way out has no delay: after 0.15 seconds the card is already between its two ends.
    Run(0.15);
    EXPECT_GT(Y(ui->messageRect), 0);
    EXPECT_LT(Y(ui->messageRect), 280);
    Run(0.3);
    EXPECT_FLOAT_EQ(Y(ui->messageRect), 280);
}

TEST_F(EditorPanelTest, AMessageTitleKeepsClearOfItsCardsEdges) {
    Build(6);
    const Rect card = ui->messageText->node().parent()->GetBehaviour<RectTransform>()->rect();
    struct Case {
        const char* title;
        bool shrinks;
    } cases[] = {
        {"Fail", false}, {"Success", false}, {"Complete to submit", true}, {"Fail", false}};
    // The short title comes back after the long one to check that the font returns to full size
    // and does not stay shrunk.
    for (const Case& c : cases) {
        ui->ShowMessage(c.title, "", 0);
        const float width = ui->messageText->preferredWidth();
        // The limit applies to the text's width at its final font size, with half a unit allowed
        // for rounding.
        EXPECT_LE(width, CourseEditorUI::MESSAGE_ROOM + 0.5f) << c.title;
        EXPECT_LT(width, card.width - 60) << c.title;
        EXPECT_EQ(ui->messageText->fontSize < CourseEditorUI::MESSAGE_FONT_SIZE, c.shrinks)
            << c.title;
    }
}

TEST_F(EditorPanelTest, ClickingAnOptionReportsItsId) {
    Build(20);
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(IdAt(1, 0));
    // The options are clicked at their screen positions, so the palette has to be at rest first.
    Run(0.5);
    std::vector<int> picked;
    auto token = ui->onSelectEntity.Connect([&](int id) { picked.push_back(id); });
    Click(CenterOf(ui->option(IdAt(1, 4))->node()));
    Click(CenterOf(ui->eraseButton->node()));  // a tool is no entry
    // Comparing the whole list proves both that the option reported once and that the tool
    // reported nothing.
    EXPECT_EQ(picked, std::vector<int>{IdAt(1, 4)});
    // The rows behind the front one wait under the screen's bottom edge.
    canvas->UpdateLayout();
    EXPECT_LE(ui->rows()[0]->rect->screenRect().yMax(), 0);
}

// What the placement input asks before it paints: the panel takes the
// pointer over its bars, tools and the gaps between tools, never over the course.
TEST_F(EditorPanelTest, ThePanelHoldsThePointerOnlyOverItsBars) {
    Build(20);
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(3);
    // The points below are taken from the widgets' current centres, so they are only right once
    // the bars have stopped moving.
    Run(0.5);
    const Vec2 erase = CenterOf(ui->eraseButton->node());
    const Vec2 drag = CenterOf(ui->dragButton->node());
    struct Case {
        const char* where;
        Vec2 point;
        bool over;
    };
    const Case cases[] = {
        {"a palette option", CenterOf(ui->option(5)->node()), true},
        {"a tool", erase, true},
        {"between two tools", (erase + drag) * 0.5f, true},
        {"the duration bar's timer", CenterOf(ui->timerEditorText->node()), true},
        {"the middle of the course", {360, 640}, false},
        {"beside the brush tools", {600, CenterOf(ui->sizeButton->node()).y}, false},
    };
    for (const Case& c : cases) {
        MoveTo(c.point);
        EXPECT_EQ(CameraController::IsPointerOverUIObject(), c.over) << c.where;
    }
}

TEST_F(EditorPanelTest, OptionsShowASwatchOrAnIcon) {
    // Ids 3, 4 and 5 are ground and 6, 7 and 8 objects. Only id 3 has a rim, because the fixture
    // gives one to every third entry, starting with entry 0.
    Build(6);  // three ground kinds (the first with a rim), three objects
    struct Case {
        int id;
        bool material, border, icon;
        Color materialColor;
    };
    const Color fill = Color::Hex(0x7ED957), rim = Color::Hex(0x2FB344);
    const Case cases[] = {
        {3, true, true, false, rim},
        {4, true, false, false, fill},
        {6, false, false, true, fill},
    };
    for (const Case& c : cases) {
        EntityOptionView* view = ui->option(c.id);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(view->materialGraphic->node().activeInHierarchy(), c.material);
        EXPECT_EQ(view->materialBorderGraphic->node().activeInHierarchy(), c.border);
        EXPECT_EQ(view->iconImage->node().activeInHierarchy(), c.icon);
        if (c.material) {
            EXPECT_EQ(view->materialGraphic->color, c.materialColor);
        }
        if (c.border) {
            EXPECT_EQ(view->materialBorderGraphic->color, fill);
        }
        if (c.icon) {
            EXPECT_EQ(view->iconImage->sprite, "key");
            EXPECT_EQ(view->iconImage->color, Color::Hex(0x3A86FF));
        }
    }
}

// The names mix short ones, a single long word that cannot be broken at a space, and phrases that
// need a second line.
TEST_F(EditorPanelTest, LongNamesTakeTwoLinesWithoutCuttingAWord) {
    const std::vector<std::string> names = {"ice",
                                            "electricity",
                                            "left turning clamp",
                                            "right turning clamp",
                                            "stasis power up",
                                            "seeking bullet"};
    Build(6, names);
    for (int k = 0; k < 6; ++k) {
        Label* name = ui->option(k + 3)->nameText;
        SCOPED_TRACE(names[k]);
        const Rect box = NodeRect(name->node());
        EXPECT_EQ(name->text, names[k]);
        EXPECT_GE(name->fontSize, 12);
        // The first limit keeps the text inside its box. The second allows two lines but not
        // three, whatever font size was chosen.
        EXPECT_LE(name->PreferredHeightForWidth(box.width), box.height);
        EXPECT_LE(name->PreferredHeightForWidth(box.width), 2.5f * name->fontSize);
        // A label that does not wrap has one line, so its width has to fit as well.
        if (!name->wrap) {
            EXPECT_LE(name->preferredWidth(), box.width);
        }
    }
    EXPECT_FLOAT_EQ(ui->option(3)->nameText->fontSize, 19);  // short names keep the full size
    EXPECT_FALSE(ui->option(3)->nameText->wrap);
}

TEST_F(EditorPanelTest, CappedPiecesShowTheirCount) {
    Build(6);
    // Id 7 is entry 4, one of the objects. Its cap text stays hidden until it has something to
    // show, and an empty string hides it again.
    EntityOptionView* view = ui->option(7);
    EXPECT_FALSE(view->capText->node().activeInHierarchy());
    ui->SetCapText(7, "12 / 50");
    EXPECT_EQ(view->capText->text, "12 / 50");
    EXPECT_TRUE(view->capText->node().activeInHierarchy());
    ui->SetCapText(7, "");
    EXPECT_FALSE(view->capText->node().activeInHierarchy());
    ui->SetCapText(0, "3 / 8");    // no option: nothing happens
    ui->SetCapText(500, "3 / 8");  // outside the catalog
}

TEST_F(EditorPanelTest, UndoAndRedoOnlyClickWhileEnabled) {
    Build(6);
    ui->SwitchToEditorMode();
    ui->SwitchToEntity(3);
    Run(0.5);
    int undone = 0, redone = 0;
    // The counters tell a click that reached its listener from one that a disabled button
    // swallowed.
    ui->undoButton->onClick.Add([&] { ++undone; });
    ui->redoButton->onClick.Add([&] { ++redone; });
    ui->SetUndoEnabled(true);
    ui->SetRedoEnabled(false);
    Click(CenterOf(ui->undoButton->node()));
    Click(CenterOf(ui->redoButton->node()));
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(redone, 0);
    // The enabled undo button serves as the reference: redo must look different while disabled and
    // the same once enabled.
    EXPECT_NE(ui->redoButton->topGraphic->color, ui->undoButton->topGraphic->color);
    ui->SetRedoEnabled(true);
    Click(CenterOf(ui->redoButton->node()));
    EXPECT_EQ(redone, 1);
    EXPECT_EQ(ui->redoButton->topGraphic->color, ui->undoButton->topGraphic->color);
}

// This panel is added as a bare behaviour instead of from the template, so it builds no rows.
// Every call below has to cope with the absent widgets.
TEST_F(EditorPanelTest, APanelWithoutItsLayoutStillSwitches) {
    Build(6);
    auto* bare = scene->CreateNode("Bare")->AddBehaviour<CourseEditorUI>();
    bare->Initialize(_palette);
    EXPECT_TRUE(bare->isInitialized());
    EXPECT_TRUE(bare->rows().empty());
    bare->SwitchToEditorMode();
    bare->SwitchToEntity(3);
    bare->SwitchToSummaryMode(true);
    bare->ShowMessage("Fail", "", 0);
    bare->SetCapText(3, "1 / 8");
    bare->SetUndoEnabled(false);
    Run(1);
    // The animators run even with no bar to move, so the summary reaches its end value once the
    // delay and the slide are over.
    EXPECT_FLOAT_EQ(bare->bottomSummaryAnimator()->value, 1);
}

TEST_F(EditorPanelTest, TheTemplateFillsEveryField) {
    Build(6);
    // Pointers of different types are gathered as plain addresses so that one loop can check them
    // all. The index printed on failure is the field's place in this list.
    const void* fields[] = {ui->editorBottomRect,
                            ui->editorGO,
                            ui->playButton,
                            ui->inspectButton,
                            ui->eraseButton,
                            ui->dragButton,
                            ui->sizeButton,
                            ui->directionButton,
                            ui->clearButton,
                            ui->shapeButton,
                            ui->replaceButton,
                            ui->submitButton,
                            ui->exitButton,
                            ui->undoButton,
                            ui->redoButton,
                            ui->sizeText,
                            ui->directionImage,
                            ui->shapeImage,
                            ui->playBottomRect,
                            ui->playGO,
                            ui->stopButton,
                            ui->summaryBottomRect,
                            ui->summarySecondaryButton,
                            ui->summaryMainButton,
                            ui->summarySecondaryReplayImage,
                            ui->summarySecondaryNextImage,
                            ui->summaryMainButtonText,
                            ui->messageRect,
                            ui->messageText,
                            ui->timerResultText,
                            ui->timerTopRect,
                            ui->timerMinusButton,
                            ui->timerPlusButton,
                            ui->timerEditorText,
                            ui->timerInfiniteGO,
                            ui->fightButton,
                            ui->timerRect,
                            ui->timerText,
                            ui->bossRect,
                            ui->bossText,
                            ui->tapToStartRect,
                            ui->ratingSection,
                            ui->likeButton,
                            ui->dislikeButton,
                            ui->reportButton,
                            ui->tutorialGO,
                            ui->tutorialButton,
                            ui->tutorialText,
                            ui->tutorialImage,
                            ui->tutorialNodeContainer};
    for (size_t i = 0; i < std::size(fields); ++i) EXPECT_NE(fields[i], nullptr) << i;
    EXPECT_TRUE(ui->toolbarTemplate);
    EXPECT_TRUE(ui->optionTemplate);
    EXPECT_TRUE(ui->tutorialNodeTemplate);
    // The picture on the shape button starts out as the square.
    EXPECT_EQ(ui->shapeImage->sprite, ui->squareSprite);
}

// The bars hug the screen's edges in both orientations, and the palette keeps
// a phone's width in the middle of a wide screen.
TEST_F(EditorPanelTest, FitsAnUprightPhoneAndALandscapeWindow) {
    for (Vec2 screen : {Vec2{720, 1280}, Vec2{1280, 720}}) {
        SCOPED_TRACE(screen.x);
        Screen::Set(static_cast<int>(screen.x), static_cast<int>(screen.y));
        // The panel is built once, on the upright screen, and kept for the landscape pass. The
        // second round therefore tests how an existing panel adapts to a new screen size.
        if (!ui) Build(20);
        ui->SwitchToEditorMode();
        ui->SwitchToEntity(3);
        Run(0.5);
        canvas->UpdateLayout();
        const Rect palette = ui->editorBottomRect->screenRect();
        EXPECT_NEAR(palette.center().x, screen.x / 2, 1);
        EXPECT_NEAR(palette.y, 0, 1);
        EXPECT_LE(palette.width, screen.x + 1);
        const Rect exit = ui->exitButton->node().GetBehaviour<RectTransform>()->screenRect();
        const Rect submit = ui->submitButton->node().GetBehaviour<RectTransform>()->screenRect();
        EXPECT_GE(exit.x, 0);
        // The exit button must start within the leftmost twentieth of the screen, and the submit
        // button must end within the rightmost one.
        EXPECT_LT(exit.x, screen.x * 0.05f);
        EXPECT_LE(submit.xMax(), screen.x);
        EXPECT_GT(submit.xMax(), screen.x * 0.95f);
        EXPECT_LE(exit.yMax(), screen.y);
        EXPECT_GT(exit.yMax(), screen.y * 0.95f);
        // Nothing of the top bar meets the palette's tools.
        const Rect brush = ui->sizeButton->node().GetBehaviour<RectTransform>()->screenRect();
        EXPECT_LT(brush.yMax(), exit.y);
    }
}

// Offered entities are sorted by order, with ties broken by id, and each one faces direction 0.
TEST(PlaceableEntitiesTest, OneEntryPerFamilyInPaletteOrder) {
    // The catalog has to be filled before it is read through Entities::entities.
    driving::EnsureStandaloneContent();
    const auto entries = PlaceableEntities(*Entities::entities);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front()->id, Entities::NORMAL_GROUND);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_TRUE(entries[i]->editable);
        EXPECT_EQ(entries[i]->direction, 0) << entries[i]->name;
        if (i > 0) {
            EXPECT_LE(entries[i - 1]->order, entries[i]->order);
            if (entries[i - 1]->order == entries[i]->order) {
                // The strict comparison also rules out the same id appearing twice at one order.
                EXPECT_LT(entries[i - 1]->id, entries[i]->id);
            }
        }
        EXPECT_NE(entries[i]->id, Entities::BRUSH);
        EXPECT_NE(entries[i]->id, Entities::START);
    }
    auto offered = [&](int id) {
        return std::any_of(entries.begin(), entries.end(),
                           [id](const EntityInfo* e) { return e->id == id; });
    };
    EXPECT_TRUE(offered(Entities::BULLET_TURRET));
    // The id right after the turret's is left out although the turret itself is offered.
    EXPECT_FALSE(offered(Entities::BULLET_TURRET + 1));
    EXPECT_TRUE(offered(Entities::RAIL_CLAMP_LEFT));
    EXPECT_TRUE(offered(Entities::THWOMP));
    EXPECT_TRUE(offered(Entities::INVULNERABILITY_POWER_UP));
}

}  // namespace
}  // namespace dg
