// The editor panel's layout, built in code. Interface units follow the UI
// root: at least 720 wide and 1280 tall. The bars hug the top and bottom
// edges through their anchors; the palette and its tools keep a phone's
// width and stay centred on wider screens.
#include "editor/course_editor_ui.h"
#include "editor/entity_option_row_view.h"
#include "editor/entity_option_view.h"
#include "platform/node.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/rate_button.h"
#include "presentation/report_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
// Equals the narrowest UI root, so a centred bar of this width reaches both edges of a phone and
// leaves side margins on anything wider.
constexpr float PANEL_WIDTH = 720;
constexpr Vec2 TOOL_SIZE{84, 80};
constexpr Vec2 TOP_TOOL{80, 72};  // the top bar slides out by 100 units
constexpr float TOOL_DEPTH = 2;   // press depth factor of the tools
// A row has to hold six of these: 6 x 110 plus five gaps of 6 is 690, inside the 712-wide card. A
// wider option needs a smaller gap or a wider card.
constexpr Vec2 OPTION_SIZE{110, 104};
constexpr float OPTION_DEPTH = 2;
constexpr Color GLASS = Color::Hex(0x1B2340, 0.7f);  // dark pills over the course
constexpr Color WHITE = Color::Hex(0xFFFFFF);
constexpr Color STOP = Color::Hex(0xE63946);
constexpr Color SUBMIT = Color::Hex(0x7ED957);

// Builds the square icon button used in the bars. Position counts from the anchor to the button's
// centre, and the icon stays 52 whatever the size. Callers later look up the child named "Icon"
// under topRect, so a tool needs an icon name.
PressButton* Tool(Node& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                  Vec2 position, Color color = WHITE, Vec2 size = TOOL_SIZE,
                  Color iconColor = Style::INK) {
    ButtonStyle style;
    style.size = size;
    style.icon = icon;
    style.iconSize = 52;
    style.iconColor = iconColor;
    style.color = color;
    style.depthFactor = TOOL_DEPTH;
    return CreatePressButton(parent, name, anchor, position, style);
}

// Adds a rounded shape that ignores touches, so a decorative pill does not swallow a tap meant for
// what lies under it. A caller that wants the touch turns raycastTarget back on, as the timer pill
// does.
RoundRectGraphic* Pill(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                       Color color, int radius) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    auto* shape = rt->node().AddBehaviour<RoundRectGraphic>();
    shape->radius = radius;
    shape->color = color;
    shape->raycastTarget = false;
    return shape;
}

// Places a label relative to its parent's centre. Wrapping and figure width are left to the
// caller, which sets them on the returned label.
Label* Text(Node& parent, const std::string& name, const std::string& text, Vec2 position,
            Vec2 size, float fontSize, bool bold, Color color,
            Alignment alignment = Alignment::MiddleCenter) {
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, 0.5f}, position, size);
    auto* label = rt->node().AddBehaviour<Label>(text, fontSize, bold);
    label->alignment = alignment;
    label->color = color;
    return label;
}

// Fits a sprite into a square box without distorting it. Touches pass through, so an icon laid on
// a button's face does not take the press from the button.
Image* Icon(Node& parent, const std::string& name, const std::string& sprite, Vec2 position,
            float size, Color color) {
    Image* image = UI::CreateImage(parent, name, sprite, color, position, {size, size});
    image->preserveAspect = true;
    image->raycastTarget = false;
    return image;
}

// A rect pinned to the bottom (y 0) or top (y 1) edge, spanning the width.
RectTransform* EdgeBar(Node& parent, const std::string& name, float edge, float height) {
    // The width of 0 is added to the span of the anchors set next, so the bar is exactly as wide
    // as its parent. With the pivot on the same edge, the height grows into the screen and
    // position 0 is flush with the edge.
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, edge}, {}, {0, height});
    rt->SetAnchors({0, edge}, {1, edge});
    rt->pivot = {0.5f, edge};
    return rt;
}

// A phone-wide rect centred on the bottom (0) or top (1) edge.
RectTransform* CentredBar(Node& parent, const std::string& name, float edge, Vec2 size) {
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, edge}, {}, size);
    // With the pivot on the anchored edge, position 0 is flush with the screen's edge and a
    // changed height grows inwards.
    rt->pivot = {0.5f, edge};
    return rt;
}

// One palette option: a swatch or an icon over the entry's name, and a chip
// for the count of a capped piece.
Template OptionTemplate() {
    return Template{
        "EntityOption", [](Node& root) {
            ButtonStyle style;
            style.size = OPTION_SIZE;
            style.depthFactor = OPTION_DEPTH;
            PressButton* button = CreatePressButton(root, "Button", {0.5f, 0.5f}, {}, style);
            // The button follows the root's size, so the size the row's grid gives the root
            // reaches the button too.
            button->node().GetBehaviour<RectTransform>()->Stretch();
            // The extra height is the button's press offset, scaled by the same depth factor as
            // its style. RowTemplate adds the same sum to its cells, and the two must change
            // together.
            root.AddBehaviour<RectTransform>()->sizeDelta = {
                OPTION_SIZE.x, OPTION_SIZE.y + PressButton::OFFSET * OPTION_DEPTH};
            root.AddBehaviour<EntityOption>();
            auto* view = root.AddBehaviour<EntityOptionView>();
            view->button = button;
            view->topImage = dynamic_cast<Image*>(button->topGraphic);
            Node& face = button->topRect->node();

            // The outer 52 square is the rim and the 36 square inside it the fill, which leaves 8
            // units of rim on each side. EntityOptionView::Setup gives the outer one the border
            // colour for a bordered ground, and otherwise the entry's own colour with the inner
            // square hidden.
            auto* rim = Pill(face, "Material", {0.5f, 0.5f}, {0, 18}, {52, 52}, WHITE, 14);
            view->materialGraphic = rim;
            view->materialBorderGraphic =
                Pill(rim->node(), "Border", {0.5f, 0.5f}, {}, {36, 36}, WHITE, 9);
            // Shares the swatch's place on the face. Setup shows the icon when the entry has one
            // and the swatch when it has none, so the two do not overlap.
            view->iconImage = Icon(face, "Icon", "", {0, 18}, 56, WHITE);
            // The size of 19 is only a start: EntityOptionView::FitName measures against this box
            // and shrinks or wraps the name to fit. A change to the box changes which names wrap.
            view->nameText = Text(face, "Name", "", {0, -29}, {108, 48}, 19, true, Style::INK);
            // Tighter lines help a two-line name stay within the box's height of 48.
            view->nameText->lineSpacing = 0.85f;

            // Hangs from the face's top right corner: 76 wide and centred 40 to the left, it ends
            // 2 units inside the right edge.
            auto* chip =
                Pill(face, "Cap", {1, 1}, {-40, -12}, {76, 22}, Color::Hex(0x2E3350, 0.85f), 11);
            view->capText = Text(chip->node(), "Count", "", {}, {76, 22}, 14, true, WHITE);
            view->capText->wrap = false;
            view->capText->tabularFigures = true;
            // Hidden until there is a count. SetCapText switches the label's direct parent on and
            // off, so the count must stay an immediate child of the chip.
            chip->node().SetActive(false);
        }};
}

// One palette row: a card holding six options side by side.
Template RowTemplate() {
    return Template{
        "EntityOptionRow", [](Node& root) {
            RectTransform* rt = root.AddBehaviour<RectTransform>();
            // Anchored and pivoted at the bottom centre, so the y of 6 below is the gap under the
            // card. This is the height the front row rests at.
            rt->anchorMin = rt->anchorMax = {0.5f, 0};
            rt->pivot = {0.5f, 0};
            rt->anchoredPosition = {0, 6};
            rt->sizeDelta = {PANEL_WIDTH - 8, 120};
            auto* card = root.AddBehaviour<Image>("panel_round", Color::Hex(0xEEF1F7));
            card->type = ImageType::Sliced;
            auto* grid = root.AddBehaviour<GridLayoutGroup>();
            grid->cellSize = {OPTION_SIZE.x, OPTION_SIZE.y + PressButton::OFFSET * OPTION_DEPTH};
            grid->spacing = {6, 0};
            grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
            // The column count comes from the same constant the UI class exposes, so the grid and
            // the code that deals options into rows agree on a row's length.
            grid->constraintCount = CourseEditorUI::ROW_LENGTH;
            grid->padding = {13, 13, 3, 0};
            auto* row = root.AddBehaviour<EntityOptionRowView>();
            row->rect = rt;
        }};
}

Template TutorialDotTemplate() {
    return Template{"TutorialNode", [](Node& root) {
                        root.AddBehaviour<RectTransform>()->sizeDelta = {18, 18};
                        auto* dot = root.AddBehaviour<RoundRectGraphic>();
                        // Half of the 18-unit side, which turns the rounded square into a circle.
                        dot->radius = 9;
                        dot->color = Style::INK_SOFT;
                        dot->raycastTarget = false;
                    }};
}

void BuildEditorBottom(CourseEditorUI& ui, Node& root) {
    ui.editorBottomRect =
        CentredBar(root, "EditorBottom", 0, {PANEL_WIDTH, CourseEditorUI::EDITOR_BOTTOM_HEIGHT});
    // The rect and the node are two handles on the same object: moving the one and hiding the
    // other both act on the whole editing panel.
    ui.editorGO = &ui.editorBottomRect->node();
    Node& bottom = *ui.editorGO;

    // The strip above the palette: tool modes, history, play.
    RectTransform* tools = UI::CreateRect(bottom, "Tools", {0.5f, 0}, {0, 182}, {PANEL_WIDTH, 96});
    Node& t = tools->node();
    // A stroke that slips between two tools must not paint the course under them.
    t.AddBehaviour<Image>("", Color{1, 1, 1, 0});
    // Tools stand 92 apart, which leaves 8 between their 84-wide faces. The step to undo is 102,
    // so a wider gap of 18 parts the modes from the history. The whole strip runs from -348 to
    // 348, with 12 free at each end.
    ui.inspectButton = Tool(t, "InspectButton", "tool_inspect", {0.5f, 0.5f}, {-306, 0});
    ui.eraseButton = Tool(t, "EraseButton", "tool_erase", {0.5f, 0.5f}, {-214, 0});
    ui.dragButton = Tool(t, "DragButton", "tool_drag", {0.5f, 0.5f}, {-122, 0});
    ui.undoButton = Tool(t, "UndoButton", "tool_undo", {0.5f, 0.5f}, {-20, 0});
    ui.redoButton = Tool(t, "RedoButton", "tool_redo", {0.5f, 0.5f}, {72, 0});
    ui.clearButton = Tool(t, "ClearButton", "tool_clear", {0.5f, 0.5f}, {164, 0});
    // Wider than the other tools: 126 around 285 covers 222 to 348, which leaves 16 after the
    // clear button's edge at 206.
    ui.playButton = Tool(t, "PlayButton", "tool_play", {0.5f, 0.5f}, {285, 0}, Style::ACCENT,
                         {126, TOOL_SIZE.y}, Style::INK);

    // The brush's settings, shown for the entries that use them.
    RectTransform* brush = UI::CreateRect(bottom, "Brush", {0.5f, 0}, {0, 284}, {PANEL_WIDTH, 96});
    // The strip is 96 tall around 284, so it covers 236 to 332 and clears the tool strip, which
    // ends at 230.
    Node& b = brush->node();
    ui.sizeButton = Tool(b, "SizeButton", "tool_size", {0.5f, 0.5f}, {-290, 0}, WHITE, {140, 80});
    Node& sizeFace = ui.sizeButton->topRect->node();
    // Tool centres its icon, so it is moved left to make room for the number. The 52-wide icon
    // then ends at -10 and the text box starts at -9.
    if (Node* icon = sizeFace.FindChild("Icon"))
        icon->GetBehaviour<RectTransform>()->anchoredPosition.x = -36;
    ui.sizeText = Text(sizeFace, "SizeText", "x3", {26, 0}, {70, 60}, 34, true, Style::INK);
    ui.sizeText->tabularFigures = true;
    ui.shapeButton = Tool(b, "ShapeButton", "tool_shape_square", {0.5f, 0.5f}, {-166, 0});
    // Kept so that the picture can change with the brush's shape. The lookup goes by the child's
    // name and its result is used unchecked, so this button must be built with an icon.
    ui.shapeImage = ui.shapeButton->topRect->node().FindChild("Icon")->GetBehaviour<Image>();
    ui.directionButton = Tool(b, "DirectionButton", "tool_direction", {0.5f, 0.5f}, {-74, 0});
    ui.directionImage =
        ui.directionButton->topRect->node().FindChild("Icon")->GetBehaviour<Image>();
    ui.replaceButton = Tool(b, "ReplaceButton", "tool_replace", {0.5f, 0.5f}, {18, 0});
}

void BuildDurationBar(CourseEditorUI& ui, Node& root) {
    // The height of 100 matches the distance the bar slides, so moving it out by that much clears
    // the screen.
    ui.timerTopRect = EdgeBar(root, "DurationBar", 1, 100);
    Node& bar = ui.timerTopRect->node();
    // Exit and submit hang from the bar's corners and follow the edges of a wide screen, while
    // fight, fit and the timer keep their distance from the centre. At the least width of 720,
    // exit ends at 94 and fight starts at 112.
    ui.exitButton = Tool(bar, "ExitButton", "tool_exit", {0, 1}, {54, -52}, WHITE, TOP_TOOL);
    ui.exitButton->clip = "back_button";
    ui.submitButton =
        Tool(bar, "SubmitButton", "tool_submit", {1, 1}, {-54, -52}, SUBMIT, TOP_TOOL);
    ui.fightButton =
        Tool(bar, "FightButton", "tool_fight", {0.5f, 1}, {-208, -52}, WHITE, TOP_TOOL);
    ui.fitButton = Tool(bar, "FitButton", "tool_fit", {0.5f, 1}, {208, -52}, WHITE, TOP_TOOL);

    RoundRectGraphic* pill = Pill(bar, "Timer", {0.5f, 1}, {0, -52}, {300, 76}, WHITE, 24);
    pill->raycastTarget = true;  // a tap on the time is no stroke on the course
    Node& p = pill->node();
    // The buttons sit 40 in from the pill's ends and are 60 wide, so each covers 10 to 70. The
    // time's box starts at 75, which keeps the digits off them.
    ui.timerMinusButton = Tool(p, "TimerMinusButton", "tool_timer_minus", {0, 0.5f}, {40, 0},
                               Color::Hex(0xEEF1F7), {60, 56});
    ui.timerPlusButton = Tool(p, "TimerPlusButton", "tool_timer_plus", {1, 0.5f}, {-40, 0},
                              Color::Hex(0xEEF1F7), {60, 56});
    ui.timerEditorText = Text(p, "Time", "00:45", {0, 0}, {150, 70}, 40, true, Style::INK);
    ui.timerEditorText->tabularFigures = true;
    ui.timerEditorText->wrap = false;
    // Takes the same place as the time text, so only one of the two should be visible. The time is
    // the one shown at first.
    ui.timerInfiniteGO = &Icon(p, "NoLimit", "tool_infinite", {}, 60, Style::INK)->node();
    ui.timerInfiniteGO->SetActive(false);
}

void BuildRunBars(CourseEditorUI& ui, Node& root) {
    // The run's parts get rects of their own, apart from the editing panel, so each can be moved
    // without the others.
    ui.playBottomRect = EdgeBar(root, "RunBottom", 0, 100);
    ui.playGO = &ui.playBottomRect->node();
    ui.stopButton =
        Tool(*ui.playGO, "StopButton", "tool_stop", {0, 0}, {66, 50}, STOP, {108, 80}, WHITE);

    ui.timerRect = CentredBar(root, "RunTimer", 1, {240, 100});
    RoundRectGraphic* timer =
        Pill(ui.timerRect->node(), "Pill", {0.5f, 1}, {0, -50}, {220, 76}, GLASS, 38);
    ui.timerText = Text(timer->node(), "Time", "", {}, {200, 70}, 46, true, WHITE);
    ui.timerText->tabularFigures = true;
    ui.timerText->wrap = false;

    ui.bossRect = CentredBar(root, "BossBar", 1, {200, 100});
    // Sets the boss pill right of the timer: it covers 144 to 328, the timer pill ends at 110, and
    // the half width of a phone is 360.
    ui.bossRect->anchoredPosition.x = 236;
    RoundRectGraphic* boss =
        Pill(ui.bossRect->node(), "Pill", {0.5f, 1}, {0, -50}, {184, 76}, Color::Hex(0xD64550), 38);
    Icon(boss->node(), "Icon", "tool_fight", {-54, 0}, 44, WHITE);
    ui.bossText = Text(boss->node(), "HP", "", {24, 0}, {110, 70}, 40, true, WHITE);
    ui.bossText->tabularFigures = true;
    ui.bossText->wrap = false;
    // The pill is switched off, not bossRect. Showing the boss's health means activating the
    // parent of bossText; activating bossRect changes nothing.
    boss->node().SetActive(false);

    // The height holds both pills: the lower one covers 10 to 90 and the steering hint 102 to 146.
    ui.tapToStartRect = CentredBar(root, "TapToPlay", 0, {460, 156});
    RoundRectGraphic* tap =
        Pill(ui.tapToStartRect->node(), "Pill", {0.5f, 0}, {0, 50}, {440, 80}, GLASS, 40);
    Icon(tap->node(), "Icon", "tool_play", {-160, 0}, 48, Style::ACCENT);
    ui.tapToPlayText =
        Text(tap->node(), "Text", "Tap to play", {30, 0}, {340, 70}, 42, true, WHITE);
    ui.tapToPlayText->wrap = false;
    // Above the pill: how to steer, in the words of the chosen controls.
    RoundRectGraphic* steer =
        Pill(ui.tapToStartRect->node(), "SteerHint", {0.5f, 0}, {0, 124}, {360, 44}, GLASS, 22);
    ui.steerHintText = Text(steer->node(), "Text", "", {}, {340, 40}, 28, true, WHITE);
    ui.steerHintText->wrap = false;
}

void BuildSummary(CourseEditorUI& ui, Node& root) {
    ui.summaryBottomRect = CentredBar(root, "SummaryBottom", 0, {PANEL_WIDTH, 500});
    Node& s = ui.summaryBottomRect->node();

    // No icon is set in the style, because this button carries two pictures of its own, added to
    // its face below.
    ButtonStyle secondary;
    secondary.size = {150, 120};
    secondary.color = WHITE;
    ui.summarySecondaryButton =
        CreatePressButton(s, "SummarySecondaryButton", {0.5f, 0}, {-270, 90}, secondary);
    Node& face = ui.summarySecondaryButton->topRect->node();
    // Replay and next lie on top of each other in the middle of the face. Replay starts visible
    // and next hidden; switch both together to change what the button offers.
    ui.summarySecondaryReplayImage = Icon(face, "Replay", "tool_replay", {}, 72, Style::INK);
    ui.summarySecondaryNextImage = Icon(face, "Next", "tool_next", {}, 72, Style::INK);
    ui.summarySecondaryNextImage->node().SetActive(false);
    // The button's left edge is -270 - 75 = -345, and adding half the hint's width of 260 gives
    // the centre that lines the two left edges up.
    RectTransform* hint =
        UI::CreateRect(s, "SummarySecondaryHint", {0.5f, 0}, {-345 + 130, 172}, {260, 32});
    // Above the button, from its left edge: on a narrow screen the button
    // sits at the edge, and a centred hint would run off it.
    ui.summarySecondaryHint = hint->node().AddBehaviour<Label>("", 24.0f, true);
    ui.summarySecondaryHint->alignment = Alignment::MiddleLeft;
    ui.summarySecondaryHint->color = WHITE;
    ui.summarySecondaryHint->wrap = false;

    ButtonStyle main;
    main.size = {470, 120};
    main.caption = "Continue";
    main.fontSize = 50;
    main.color = Style::ACCENT;
    ui.summaryMainButton = CreatePressButton(s, "SummaryMainButton", {0.5f, 0}, {83, 90}, main);
    // The label made from the caption is kept on its own, so the words can change without
    // rebuilding the button.
    ui.summaryMainButtonText = ui.summaryMainButton->text;
    // Starts hidden while the secondary button starts visible, so code that offers the main action
    // must activate this node.
    ui.summaryMainButton->node().SetActive(false);

    // Like and dislike are dark tiles whose icon lights up in the rating's
    // colour; report is a light tile that turns orange.
    RectTransform* rating = UI::CreateRect(s, "Rating", {0.5f, 0}, {0, 250}, {PANEL_WIDTH, 110});
    // One node holds all three ratings, so they can be shown or hidden together. It covers 195 to
    // 305, just above the hint, which ends at 188.
    ui.ratingSection = &rating->node();
    // Builds a tool and puts a RateButton on the same node, handing it the button and the icon it
    // recolours. The positive flag alone tells a like from a dislike.
    auto rate = [&](const std::string& name, const std::string& icon, float x, bool positive) {
        PressButton* button =
            Tool(*ui.ratingSection, name, icon, {0.5f, 0.5f}, {x, 0}, Style::INK, {110, 90}, WHITE);
        auto* rateButton = button->node().AddBehaviour<RateButton>();
        rateButton->button = button;
        rateButton->icon = button->topRect->node().FindChild("Icon")->GetBehaviour<Image>();
        rateButton->positive = positive;
        return rateButton;
    };
    ui.likeButton = rate("LikeButton", "icon_like", -130, true);
    ui.dislikeButton = rate("DislikeButton", "icon_dislike", 0, false);
    // Built like the rating tiles but driven by ReportButton, so it does not go through the helper
    // above.
    PressButton* report = Tool(*ui.ratingSection, "ReportButton", "icon_report", {0.5f, 0.5f},
                               {130, 0}, WHITE, {110, 90}, Color::Hex(0x000000));
    ui.reportButton = report->node().AddBehaviour<ReportButton>();
    ui.reportButton->button = report;
    ui.reportButton->icon = report->topRect->node().FindChild("Icon")->GetBehaviour<Image>();
}

void BuildMessage(CourseEditorUI& ui, Node& root) {
    // The card hangs below the duration bar, so a note shown while editing
    // leaves the timer and the exit and submit buttons free.
    ui.messageRect = CentredBar(root, "Message", 1, {640, CourseEditorUI::MESSAGE_TRAVEL});
    Image* card =
        UI::CreateImage(ui.messageRect->node(), "Card", "panel_round", WHITE, {0, 0}, {600, 164});
    card->type = ImageType::Sliced;
    card->raycastTarget = false;
    RectTransform* cardRect = card->node().GetBehaviour<RectTransform>();
    // CreateImage places the card about its parent's centre. Anchor and pivot move to the top so
    // that -104 is measured from the top edge to the card's own top, 4 units under the 100-high
    // duration bar.
    cardRect->SetAnchors({0.5f, 1}, {0.5f, 1});
    cardRect->pivot = {0.5f, 1};
    cardRect->anchoredPosition = {0, -104};
    ui.messageText = Text(card->node(), "Text", "", {0, 38}, {560, 70},
                          CourseEditorUI::MESSAGE_FONT_SIZE, true, Style::INK);
    ui.messageText->wrap = false;
    // Sits under the message line: the message box covers 3 to 73 above the card's centre and this
    // one -74 to 2. Wrapping is not switched off here, and the tighter spacing helps several lines
    // fit.
    ui.timerResultText =
        Text(card->node(), "TimerResult", "", {0, -36}, {560, 76}, 30, true, Style::INK_SOFT);
    ui.timerResultText->tabularFigures = true;
    ui.timerResultText->lineSpacing = 0.9f;
}

void BuildTutorial(CourseEditorUI& ui, Node& root) {
    Image* card = UI::CreateImage(root, "Tutorial", "panel_round", WHITE, {0, 40}, {600, 600});
    // Unlike the message card, this one does not give up its touches, so a tap on the card is not
    // passed on as a stroke on the course.
    card->type = ImageType::Sliced;
    ui.tutorialGO = &card->node();
    Node& c = *ui.tutorialGO;
    ui.tutorialImage = Icon(c, "Picture", "tool_inspect", {0, 150}, 200, Style::INK);
    ui.tutorialText = Text(c, "Text", "", {0, -20}, {520, 150}, 34, false, Style::INK);
    RectTransform* dots = UI::CreateRect(c, "Progress", {0.5f, 0.5f}, {0, -122}, {400, 24});
    // A single centred row keeps the dots in the middle whatever their number. Each takes 18 plus
    // a gap of 14, so twelve need 370 of the 400 units and a thirteenth would run over.
    auto* grid = dots->node().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {18, 18};
    grid->spacing = {14, 0};
    grid->constraint = GridLayoutGroup::Constraint::FixedRowCount;
    grid->constraintCount = 1;
    grid->childAlignment = Alignment::MiddleCenter;
    ui.tutorialNodeContainer = &dots->node();
    // Only the template is stored and the container starts empty. The dot's own size must match
    // the cell size above.
    ui.tutorialNodeTemplate = TutorialDotTemplate();

    ButtonStyle ok;
    ok.size = {300, 100};
    ok.caption = "Ok";
    ok.fontSize = 44;
    ok.color = Style::ACCENT;
    ui.tutorialButton = CreatePressButton(c, "TutorialButton", {0.5f, 0}, {0, 90}, ok);
}

}  // namespace

// The lambda runs for each instance: it adds the UI behaviour to the root, then each Build
// function hangs its nodes there and stores the pointers the behaviour works with. A widget left
// out here leaves its pointer unset.
Template CourseEditorUI::Template_() {
    return Template{"CourseEditorUI", [](Node& root) {
                        root.AddBehaviour<RectTransform>()->Stretch();
                        auto* ui = root.AddBehaviour<CourseEditorUI>();
                        // Rows and options are stored as templates rather than built, since their
                        // number depends on the palette's entries.
                        ui->toolbarTemplate = RowTemplate();
                        ui->optionTemplate = OptionTemplate();
                        // Drawn bottom first: the summary and message cover the
                        // bars, the tutorial covers everything.
                        BuildDurationBar(*ui, root);
                        BuildRunBars(*ui, root);
                        BuildEditorBottom(*ui, root);
                        BuildSummary(*ui, root);
                        BuildMessage(*ui, root);
                        BuildTutorial(*ui, root);
                    }};
}

}  // namespace dg
