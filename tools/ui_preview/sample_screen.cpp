/*
 * Builds a fixed demonstration screen as a tree of nodes under one canvas, with hard-coded
 * positions, colours and texts. Panel and Button are the shared building blocks; the rest is made
 * directly through the UI helpers and by adding behaviours to nodes. The list rows and the grid
 * tiles hang under nodes that carry a layout group, while other elements are given an anchor and
 * an offset. Nothing here runs a frame or draws: the caller does that with the scene afterwards.
 */
#include "sample_screen.h"

#include <string>

#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/vertical_layout_group.h"

namespace dg::preview {

namespace {
// Returns the image rather than the rectangle; callers reach the new node through it to hang
// children or behaviours on.
Image* Panel(Node& parent, const std::string& name, const std::string& sprite, Color c, Vec2 anchor,
             Vec2 pos, Vec2 size) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, pos, size);
    Image* img = rt->node().AddBehaviour<Image>(sprite, c);
    img->type = ImageType::Sliced;
    return img;
}

// Only a face and a caption, with no click action attached. The caption also serves as the node's
// name.
void Button(Node& parent, const std::string& caption, Vec2 pos, Color c) {
    Image* face = Panel(parent, caption, "button_face", c, {0.5f, 0.5f}, pos, {300, 110});
    Label* l = UI::CreateLabel(face->node(), "Text", caption, 44);
    l->bold = true;
    l->alignment = Alignment::MiddleCenter;
    l->color = Color::Hex(0x333344);
}
}  // namespace

Canvas* BuildSampleScreen(Scene& scene) {
    Canvas* canvas = UI::CreateCanvas(scene);
    scene.CreateNode("EventSystem")->AddBehaviour<EventSystem>();
    Node& root = canvas->node();
    RectTransform* bg = UI::CreateStretched(root, "Background");
    bg->node().AddBehaviour<Image>("", Color::Hex(0x3FA7D6));

    // The anchor is the top centre of the root and y runs upwards, so the negative offset moves
    // the header down into the screen. The timer and the counter do the same from the top right
    // and top left corners.
    RectTransform* header = UI::CreateRect(root, "Header", {0.5f, 1}, {0, -130}, {1000, 200});
    Label* title = header->node().AddBehaviour<Label>(
        "<size=170%>Well done</size>\nChallenges <color=#FFC93C>await!</color>", 56, true);
    title->alignment = Alignment::MiddleCenter;

    RectTransform* timerRect = UI::CreateRect(root, "Timer", {1, 1}, {-150, -290}, {260, 70});
    Label* timer = timerRect->node().AddBehaviour<Label>("01:23.45", 48);
    // Digits of equal width keep a running time from shifting sideways as its figures change.
    timer->tabularFigures = true;
    timer->alignment = Alignment::MiddleRight;

    RectTransform* counter = UI::CreateRect(root, "Counter", {0, 1}, {160, -290}, {260, 70});
    counter->node().AddBehaviour<Label>("<color=#FFB703>2<size=28><color=white>/5", 56, true);

    // A list of rows that scrolls.
    Image* listPanel = Panel(root, "ListPanel", "panel_round", Color::Hex(0xE9E4D8), {0.5f, 0.5f},
                             {0, 230}, {960, 760});
    RectTransform* listArea = UI::CreateStretched(listPanel->node(), "ListArea", 24);
    UI::ScrollView view = UI::CreateScrollView(listArea->node(), "List");
    auto* vl = view.content->node().AddBehaviour<VerticalLayoutGroup>();
    vl->spacing = 16;
    vl->padding = {8, 8, 8, 8};
    // The content has to be as tall as its rows for the list to scroll: 10 rows of 130, 9 gaps of
    // 16 and 8 of padding at each end make 1460, against a panel of 760.
    vl->fitHeight = true;
    for (int i = 0; i < 10; ++i) {
        // No position and no width are given, as the parent carries the vertical layout group; the
        // height of 130 is the row's own.
        Image* row = Panel(view.content->node(), "Row" + std::to_string(i), "round_rect_small",
                           Color::Hex(i % 2 ? 0xFFFFFF : 0xF4E3B2), {0.5f, 0.5f}, {}, {0, 130});
        RectTransform* nameRect =
            UI::CreateRect(row->node(), "Name", {0, 0.5f}, {260, 18}, {460, 60});
        nameRect->node()
            .AddBehaviour<Label>("Course number " + std::to_string(i + 1), 40, true)
            ->color = Color::Hex(0x333344);
        RectTransform* stat =
            UI::CreateRect(row->node(), "Stats", {0, 0.5f}, {260, -34}, {460, 44});
        // Runs from 7% in the first row to 34% in the last, so both one-digit and two-digit
        // figures appear.
        stat->node().AddBehaviour<Label>(std::to_string(3 * i + 7) + "% clear rate", 30)->color =
            Color::Hex(0x666677);
        Image* like = UI::CreateImage(row->node(), "Like", "icon_like", Color::Hex(0x2FB344),
                                      {380, 0}, {80, 80});
        like->preserveAspect = true;
    }

    // A grid of tiles.
    RectTransform* gridRect = UI::CreateRect(root, "Grid", {0.5f, 0.5f}, {0, -360}, {960, 330});
    auto* grid = gridRect->node().AddBehaviour<GridLayoutGroup>();
    grid->cellSize = {88, 88};
    grid->spacing = {8, 8};
    grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    // 30 tiles in 10 columns make 3 rows. Across, 10 * 88 + 9 * 8 = 952 fits the 960 of the
    // rectangle; down, 3 * 88 + 2 * 8 = 280 fits its 330.
    grid->constraintCount = 10;
    grid->childAlignment = Alignment::MiddleCenter;
    for (int i = 0; i < 30; ++i) {
        // The red test comes first, so indices 3 and 10 are red although they are below 12; 17 and
        // 24 are the other two. The tile's label shows the index plus one.
        Color c = Color::Hex(i % 7 == 3 ? 0xFF6B6B : (i < 12 ? 0x7ED957 : 0x8BD3FF));
        Image* tile = Panel(gridRect->node(), "Tile" + std::to_string(i), "round_rect_small", c,
                            {0.5f, 0.5f}, {}, {88, 88});
        Label* id = UI::CreateLabel(tile->node(), "Id", std::to_string(i + 1), 34);
        id->alignment = Alignment::MiddleCenter;
        id->bold = true;
    }
    Image* fill =
        UI::CreateImage(root, "Spinner", "ring", Color::Hex(0xFFC93C), {420, -120}, {90, 90});
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Radial360;
    // 70% of the full turn, an arc of 252 degrees.
    fill->fillAmount = 0.7f;

    // An input field.
    Image* fieldFace = Panel(root, "NameField", "panel_round", Color::Hex(0xFFFFFF), {0.5f, 0},
                             {0, 420}, {700, 110});
    // The one input field on this screen; ui_preview looks up the first InputField in the scene to
    // type into.
    auto* field = fieldFace->node().AddBehaviour<InputField>();
    RectTransform* textArea = UI::CreateStretched(fieldFace->node(), "TextArea", 24);
    Label* text = UI::CreateLabel(textArea->node(), "Text", "", 44);
    text->alignment = Alignment::MiddleLeft;
    text->color = Color::Hex(0x333344);
    Label* hint = UI::CreateLabel(textArea->node(), "Placeholder", "Your name", 44);
    hint->alignment = Alignment::MiddleLeft;
    hint->color = Color::Hex(0x9A8C98);
    // The field sits on the face while its two labels are separate nodes further down, so it has
    // to be told which one shows the typed text and which the hint.
    field->textLabel = Ref<Label>(text);
    field->placeholder = Ref<Label>(hint);

    // Centres 340 apart with faces 300 wide leave gaps of 40 between the buttons.
    Button(root, "Play", {-340, -780}, Color::Hex(0xFFFFFF));
    Button(root, "Create", {0, -780}, Color::Hex(0xFFC93C));
    Button(root, "Back", {340, -780}, Color::Hex(0xFFFFFF));
    return canvas;
}

}  // namespace dg::preview
