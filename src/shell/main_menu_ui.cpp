/*
 * Builds the main menu's node tree and slides its two pages. The template creates the nodes,
 * stores pointers to them in MainMenuUI and calls Initialize last. ToMain and ToOnline give the
 * pages opposite targets, where 1 means in place and 0 means one page width aside; the main page
 * leaves to the left, the online page to the right. OnFrame turns the animators' values into
 * positions during a slide and refits the look when the window changes between phone and wide
 * shape.
 */
#include "shell/main_menu_ui.h"

#include "platform/node.h"
#include "platform/screen.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/button_builder.h"
#include "presentation/menu_background.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/ui_cloud.h"
#include "presentation/value_animator.h"
#include "presentation/widget_style.h"

namespace dg {

namespace {
constexpr Color WHITE = Color::Hex(0xFFFFFF);
constexpr Color TITLE_SHADOW = Color::Hex(0x1B2340, 0.28f);
// Ink pills behind the small white texts: light enough on a phone, where
// they sit over sea; on a wide window clouds pass behind them too.
constexpr Color PILL = Color::Hex(0x1B2340, 0.3f);
// Gold, silver, bronze.
constexpr Color MEDAL_COLORS[3] = {Color::Hex(0xFFD166), Color::Hex(0xD9E2EC),
                                   Color::Hex(0xE0892B)};
// The same ink as PILL with more cover, 0.78 against 0.3. FitToScreen swaps the two.
constexpr Color WIDE_PILL = Color::Hex(0x1B2340, 0.78f);
// On a wide window the headings get an ink rim, so that white on a white
// cloud still reads.
constexpr Color TITLE_RIM = Color::Hex(0x1B2340);
// The 128 title gets a rim of 7.68, and the 104 online title one of 6.24.
constexpr float TITLE_RIM_WIDTH = 0.06f;  // of the font size

// A bold white heading with a soft ink shadow under it.
Label* Heading(Node& parent, const std::string& name, const std::string& text, Vec2 position,
               float size) {
    // The same text in the same size of box, 7 units lower. The box is 1.4 times the font size
    // high, so 179.2 for the 128 title.
    RectTransform* shadow = UI::CreateRect(parent, name + "Shadow", {0.5f, 1},
                                           position + Vec2{0, -7}, {700, size * 1.4f});
    Label* s = shadow->node().AddBehaviour<Label>(text, size, true);
    s->alignment = Alignment::MiddleCenter;
    s->color = TITLE_SHADOW;
    RectTransform* rt = UI::CreateRect(parent, name, {0.5f, 1}, position, {700, size * 1.4f});
    Label* l = rt->node().AddBehaviour<Label>(text, size, true);
    l->alignment = Alignment::MiddleCenter;
    l->color = WHITE;
    // Only the color is set here. FitToScreen decides the width, which is 0 on a phone.
    l->outlineColor = TITLE_RIM;
    // Only the front label is returned, so the rim goes on the heading and not on its shadow.
    return l;
}

void Cloud(Node& parent, const std::string& name, Vec2 position, Vec2 size, bool left,
           float delay) {
    // The node name picks the sprite: exactly "CloudLeft" gets cloud_1 and any other name gets
    // cloud_2, so renaming a cloud can change its picture.
    Image* image = UI::CreateImage(parent, name, name == "CloudLeft" ? "cloud_1" : "cloud_2", WHITE,
                                   position, size);
    // A cloud drifting over a button must not catch the press meant for it.
    image->raycastTarget = false;
    auto* cloud = image->node().AddBehaviour<UICloud>();
    cloud->left = left;
    cloud->delay = delay;
}

// `y` counts from the middle of the page, upwards. Both pages set their two buttons 180 apart,
// which leaves 48 between buttons 132 high.
PressButton* BigButton(Node& parent, const std::string& name, const std::string& caption,
                       const std::string& icon, Color color, float y) {
    ButtonStyle style;
    style.size = {440, 132};
    style.caption = caption;
    style.fontSize = 52;
    style.icon = icon;
    style.iconSize = 68;
    style.color = color;
    return CreatePressButton(parent, name, {0.5f, 0.5f}, {0, y}, style);
}

// The caller picks the anchor. Audio and settings stand at 75 to either side of the bottom centre,
// leaving 34 between buttons 116 wide; the back button hangs from the top left corner.
PressButton* SmallButton(Node& parent, const std::string& name, const std::string& icon,
                         Vec2 anchor, Vec2 position) {
    ButtonStyle style;
    style.size = {116, 108};
    style.icon = icon;
    style.iconSize = 64;
    style.color = Style::PAPER;
    return CreatePressButton(parent, name, anchor, position, style);
}
}  // namespace

// The order inside matters: the pages, headings and pills must be in place before the closing
// Initialize. A new heading or pill gets the wide look only if it is added to `_headings` or
// `_pills`.
Template MainMenuUI::Template_() {
    return Template{
        "MainMenuUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            auto* ui = root.AddBehaviour<MainMenuUI>();

            // Main page.
            ui->mainRect = UI::CreateStretched(root, "Main");
            Node& main = ui->mainRect->node();
            ui->_headings.push_back(Heading(main, "Title", "Driftgrid", {0, -250}, 128));

            RectTransform* pill = UI::CreateRect(main, "Progress", {0.5f, 1}, {0, -400}, {400, 72});
            auto* pillShape = pill->node().AddBehaviour<RoundRectGraphic>();
            // Half the height of 72, which makes the ends full half circles. The medals pill does
            // the same with 32 of 64.
            pillShape->radius = 36;
            pillShape->color = PILL;
            ui->_pills.push_back(pillShape);
            ui->progressGroup = &pill->node();
            Image* star = UI::CreateImage(pill->node(), "Star", "icon_star", Style::ACCENT,
                                          {-150, 0}, {48, 48});
            star->preserveAspect = true;
            // The boss box spans -120 to -20 and the box of the cleared text -20 to 200, so the
            // two meet without overlapping inside the 400 wide pill.
            RectTransform* bossRect =
                UI::CreateRect(pill->node(), "Boss", {0.5f, 0.5f}, {-70, 0}, {100, 60});
            ui->bossText = bossRect->node().AddBehaviour<Label>("", 38, true);
            ui->bossText->alignment = Alignment::MiddleLeft;
            // Digits of equal width keep the text from shifting when the numbers change.
            ui->bossText->tabularFigures = true;
            ui->bossText->color = WHITE;
            RectTransform* progressRect =
                UI::CreateRect(pill->node(), "Cleared", {0.5f, 0.5f}, {90, 0}, {220, 60});
            ui->progressText = progressRect->node().AddBehaviour<Label>("", 34, true);
            ui->progressText->alignment = Alignment::MiddleRight;
            ui->progressText->wrap = false;  // "100% cleared" stays on one line
            ui->progressText->tabularFigures = true;
            ui->progressText->color = WHITE;

            RectTransform* medals = UI::CreateRect(main, "Medals", {0.5f, 1}, {0, -484}, {400, 64});
            auto* medalsShape = medals->node().AddBehaviour<RoundRectGraphic>();
            medalsShape->radius = 32;
            medalsShape->color = PILL;
            ui->_pills.push_back(medalsShape);
            ui->medalsGroup = &medals->node();
            for (size_t i = 0; i < ui->medalTexts.size(); ++i) {
                // The columns stand at -130, 0 and 130, with the star 34 to the left and the count
                // 30 to the right. The last count box thus spans 125 to 195, just inside the
                // pill's edge at 200.
                const float x = -130.0f + 130.0f * static_cast<float>(i);
                Image* medal = UI::CreateImage(medals->node(), "Medal", "icon_star",
                                               MEDAL_COLORS[i], {x - 34, 0}, {40, 40});
                medal->preserveAspect = true;
                RectTransform* count =
                    UI::CreateRect(medals->node(), "Count", {0.5f, 0.5f}, {x + 30, 0}, {70, 56});
                // "0" is a placeholder that the screen replaces with the real count.
                Label* text = count->node().AddBehaviour<Label>("0", 32, true);
                text->alignment = Alignment::MiddleLeft;
                text->tabularFigures = true;
                text->wrap = false;
                text->color = WHITE;
                ui->medalTexts[i] = text;
            }

            ui->storyButton =
                BigButton(main, "StoryButton", "Story", "icon_story", Style::ACCENT, -20);
            ui->onlineButton =
                BigButton(main, "OnlineButton", "Online", "icon_online", Style::ONLINE, -200);
            ui->audioButton =
                SmallButton(main, "AudioButton", "icon_audio_on", {0.5f, 0}, {-75, 150});
            ui->settingsButton =
                SmallButton(main, "SettingsButton", "icon_settings", {0.5f, 0}, {75, 150});
            // While audio is off, the muted speaker covers the playing one.
            Node& face = ui->audioButton->topRect->node();
            // Hangs on the button's topRect and not on the button node, so it stays with that part
            // if it moves. The backing is 80 wide and hides the 64 icon beneath it.
            RectTransform* bar = UI::CreateRect(face, "AudioBar", {0.5f, 0.5f}, {}, {80, 80});
            auto* backing = bar->node().AddBehaviour<RoundRectGraphic>();
            backing->radius = 16;
            backing->color = Style::PAPER;
            // Neither the backing nor the muted icon takes presses, so the audio button under them
            // still works while audio is off.
            backing->raycastTarget = false;
            Image* muted =
                UI::CreateImage(bar->node(), "Muted", "icon_audio_off", Style::INK, {}, {64, 64});
            muted->preserveAspect = true;
            muted->raycastTarget = false;
            // The screen shows or hides this node as the audio flag changes.
            ui->audioBar = &bar->node();

            // Online page.
            ui->onlineRect = UI::CreateStretched(root, "Online");
            Node& online = ui->onlineRect->node();
            ui->_headings.push_back(Heading(online, "OnlineTitle", "Online", {0, -250}, 104));
            RectTransform* note = UI::CreateRect(online, "Note", {0.5f, 1}, {0, -390}, {600, 72});
            auto* notePill = note->node().AddBehaviour<RoundRectGraphic>();
            notePill->radius = 36;
            notePill->color = PILL;
            ui->_pills.push_back(notePill);
            Label* noteText =
                UI::CreateLabel(note->node(), "Text", "Courses by players everywhere", 30);
            noteText->wrap = false;
            noteText->alignment = Alignment::MiddleCenter;
            noteText->color = WHITE;
            // Raised from the middle to leave the bottom to the daily course.
            ui->playButton =
                BigButton(online, "PlayButton", "Play", "icon_play", Style::ACCENT, 110);
            ui->createButton =
                BigButton(online, "CreateButton", "Create", "icon_edit", Style::CREATE, -70);
            // An empty node as large as the page. The screen creates the card in it and chooses
            // the place, so the template needs to know nothing about the card.
            ui->dailySlot = &UI::CreateStretched(online, "Daily")->node();
            ui->backButton = SmallButton(online, "BackButton", "icon_back", {0, 1}, {100, -100});
            ui->backButton->clip = "back_button";
            // Clouds over the title part as the menu opens; they belong to
            // no page, so a page slide never brings them back.
            Cloud(root, "CloudLeft", {-170, 330}, {420, 262}, true, 0.35f);
            Cloud(root, "CloudRight", {190, 390}, {460, 204}, false, 0.45f);
            // Must stay last. FitToScreen remembers the look it applied and returns early
            // afterwards, so a heading or pill added later would miss it until the window changes
            // shape.
            ui->Initialize();
        }};
}

// May run many times: the template calls it once and Show calls it each time. The animators are
// created on the first call only.
void MainMenuUI::Initialize() {
    FitToScreen();
    if (_mainAnimator) return;
    _mainAnimator = ValueAnimator::Create(node());
    _onlineAnimator = ValueAnimator::Create(node());
}

bool MainMenuUI::IsWide() {
    // With a height of 0 the comparison would hold for any width, so a window without a size would
    // count as wide. Multiplying instead of dividing also avoids a division by zero.
    return Screen::height() > 0 &&
           static_cast<float>(Screen::width()) >=
               MenuBackground::WIDE_ASPECT * static_cast<float>(Screen::height());
}

void MainMenuUI::FitToScreen() {
    const bool wide = IsWide();
    // `_wide` starts at -1, which equals neither 0 nor 1, so the first call always applies a look.
    // After that the call costs little enough to run on every frame.
    if (_wide == static_cast<int>(wide)) return;
    _wide = wide;
    // The phone look stays as it always was; wider windows get the rims and
    // the darker pills that keep the texts readable over their clouds.
    for (Label* heading : _headings)
        heading->outlineWidth = wide ? TITLE_RIM_WIDTH * heading->fontSize : 0;
    // The color is replaced as a whole, so a pill in this list cannot keep a color of its own.
    for (Graphic* pill : _pills) pill->color = wide ? WIDE_PILL : PILL;
}

void MainMenuUI::ToMain(bool animated) {
    Show(1, 0, animated);
}

void MainMenuUI::ToOnline(bool animated) {
    Show(0, 1, animated);
}

void MainMenuUI::Show(float main, float online, bool animated) {
    // Makes sure the animators exist before they are used below.
    Initialize();
    if (animated) {
        // Only the targets are set here; OnFrame moves the pages while the animators run.
        _mainAnimator->To(main, SLIDE_DURATION, true);
        _onlineAnimator->To(online, SLIDE_DURATION, true);
        return;
    }
    // OnFrame skips an animator at rest, so a jump has to place both pages itself.
    _mainAnimator->Set(main);
    _onlineAnimator->Set(online);
    ResetMainPosition(main);
    ResetOnlinePosition(online);
}

void MainMenuUI::ResetMainPosition(float t) {
    if (!mainRect) return;
    // On a page 720 wide, t = 1 gives 0, t = 0.25 gives -540 and t = 0 gives -720, just off the
    // left side.
    mainRect->anchoredPosition.x = (t - 1) * mainRect->rect().width;
}

void MainMenuUI::ResetOnlinePosition(float t) {
    if (!onlineRect || !mainRect) return;
    // Uses the main page's width, so that the pages stay edge to edge while their two values add
    // up to 1: with 0.25 and 0.75 on 720, main stands at -540 and online at 180, exactly one width
    // apart.
    onlineRect->anchoredPosition = {(1 - t) * mainRect->rect().width, mainRect->anchoredPosition.y};
}

void MainMenuUI::OnFrame() {
    FitToScreen();
    // Pages at rest are left where the last slide or jump put them.
    if (_mainAnimator && _mainAnimator->isAnimating) ResetMainPosition(_mainAnimator->value);
    if (_onlineAnimator && _onlineAnimator->isAnimating)
        ResetOnlinePosition(_onlineAnimator->value);
}

}  // namespace dg
