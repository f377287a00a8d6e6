/*
 * Builds the course list interface in code and runs it between the player and a delegate. A
 * template creates the nodes and stores pointers to them; Setup must follow, as it connects the
 * clicks and starts fetching the player's name. The owner then fills the list row by row, while
 * share codes, dropdown choices and reaching the bottom go back to the delegate. The user name is
 * handled here: its label, field and spinner take turns on one spot, switched around the server
 * calls.
 */
#include "online/course_list_ui.h"

#include "online/course_row_view.h"
#include "online/player_store.h"
#include "online/server_calls.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_builder.h"
#include "platform/ui/vertical_layout_group.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "presentation/rotating_arrow.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/widget_style.h"
#include "services/android_back_mapper.h"

namespace dg {

namespace {

constexpr Color WHITE = Color::Hex(0xFFFFFF);
constexpr Color PILL = Color::Hex(0x1B2340, 0.45f);
constexpr float LIST_TOP = 250;    // below the title and the user name
constexpr float ROW_PADDING = 90;  // room for the dropdown above the rows
constexpr float LIST_WIDTH = 680;  // one phone-wide column
constexpr float EDIT_X = 280;      // the user name's pencil, right of its pill
// White text keeps 4.5:1 on it even over a white cloud.
constexpr Color EMPTY_PILL = Color::Hex(0x1B2340, 0.8f);

Label* Caption(Node& parent, const std::string& name, const std::string& text, Vec2 anchor,
               Vec2 position, Vec2 size, float fontSize, bool bold = true, Color color = WHITE) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    Label* label = rt->node().AddBehaviour<Label>(text, fontSize, bold);
    label->alignment = Alignment::MiddleCenter;
    label->color = color;
    return label;
}

RoundRectGraphic* Pill(Node& parent, const std::string& name, Vec2 anchor, Vec2 position, Vec2 size,
                       Color color) {
    RectTransform* rt = UI::CreateRect(parent, name, anchor, position, size);
    auto* shape = rt->node().AddBehaviour<RoundRectGraphic>();
    shape->radius = 28;
    shape->color = color;
    shape->raycastTarget = false;
    return shape;
}

PressButton* IconButton(Node& parent, const std::string& name, const std::string& icon, Vec2 anchor,
                        Vec2 position, Vec2 size = {100, 92}, Color color = Style::PAPER) {
    ButtonStyle style;
    style.size = size;
    style.icon = icon;
    style.iconSize = 56;
    style.color = color;
    return CreatePressButton(parent, name, anchor, position, style);
}

PressButton* CaptionButton(Node& parent, const std::string& name, const std::string& caption,
                           Vec2 anchor, Vec2 position, Vec2 size, Color color) {
    ButtonStyle style;
    style.size = size;
    style.caption = caption;
    style.fontSize = 36;
    style.color = color;
    return CreatePressButton(parent, name, anchor, position, style);
}

// The button is a child of the option's root, so code that holds the button reaches the whole
// option through its parent. The caption is a filler that SetupDropdown replaces.
Template OptionTemplate() {
    return Template{
        "Option", [](Node& root) {
            auto* rect = root.AddBehaviour<RectTransform>();
            rect->sizeDelta = {420, 84};
            CaptionButton(root, "Button", "Query", {0.5f, 0.5f}, {}, {420, 76}, Style::PAPER);
        }};
}

void BuildUsername(CourseListUI& ui, Node& root) {
    // The pencil and the tick sit beside the pill, never over its field.
    Pill(root, "UsernamePill", {0.5f, 1}, {-40, -170}, {480, 80}, PILL);
    ui.usernameText = Caption(root, "Username", "", {0.5f, 1}, {-40, -170}, {440, 70}, 36);
    ui.usernameSpinner =
        &Caption(root, "UsernameSpinner", "...", {0.5f, 1}, {-40, -170}, {440, 70}, 36)->node();
    RectTransform* fieldRect =
        UI::CreateRect(root, "UsernameField", {0.5f, 1}, {-40, -170}, {440, 68});
    fieldRect->node().AddBehaviour<Image>("", Style::PAPER);
    ui.usernameField = fieldRect->node().AddBehaviour<InputField>();
    Label* fieldText = UI::CreateLabel(fieldRect->node(), "Text", "", 34);
    fieldText->color = Style::INK;
    fieldText->alignment = Alignment::MiddleCenter;
    ui.usernameField->textLabel = fieldText;
    Label* placeholder = UI::CreateLabel(fieldRect->node(), "Placeholder", "3 to 16 letters", 30);
    placeholder->color = Style::INK_SOFT;
    placeholder->alignment = Alignment::MiddleCenter;
    ui.usernameField->placeholder = placeholder;
    // The pill ends at x 200 and an 84-wide button centred on 280 starts at 238, clear of it. The
    // pencil and the tick sit on the same spot and replace each other.
    ui.editUsernameButton =
        IconButton(root, "EditUsername", "icon_edit", {0.5f, 1}, {EDIT_X, -170}, {84, 76});
    ui.confirmUsernameButton = IconButton(root, "ConfirmUsername", "icon_check", {0.5f, 1},
                                          {EDIT_X, -170}, {84, 76}, Style::CREATE);
    ui.usernameError = Caption(root, "UsernameError", "", {0.5f, 1}, {0, -228}, {560, 36}, 26,
                               false, Style::INK_SOFT);
}

void BuildList(CourseListUI& ui, Node& root) {
    // One phone-wide column, also on a wide window, so rows keep their look.
    RectTransform* area = UI::CreateRect(root, "List", {0.5f, 0.5f}, {}, {0, 0});
    area->SetAnchors({0.5f, 0}, {0.5f, 1});
    // The anchors stretch the area with the screen, so this height is what gets taken off: 250 +
    // 20 = 270. The centre then moves down by 125 - 10 = 115, which leaves 250 free above and 20
    // below. A root 1280 high gives an area 1010 high, from 20 to 1030.
    area->sizeDelta = {LIST_WIDTH, -LIST_TOP - 20};
    area->anchoredPosition = {0, -LIST_TOP / 2 + 10};
    UI::ScrollView view = UI::CreateScrollView(area->node(), "Scroll");
    ui.courseScroll = view.scroll;
    ui.courseContainer = &view.content->node();
    ui.courseGroup = view.content->node().AddBehaviour<VerticalLayoutGroup>();
    ui.courseGroup->spacing = 16;
    ui.courseGroup->padding = {10, 10, ROW_PADDING, 40};
    ui.courseGroup->fitHeight = true;

    // The create button sits in the list, above the rows.
    RectTransform* create =
        UI::CreateRect(*ui.courseContainer, "Create", {0.5f, 1}, {}, {660, 130});
    // The wrapper, not the button, is the list's child: Setup switches it on or off, and
    // ClearCourses compares children with it.
    ui.createGO = &create->node();
    ui.createButton = CaptionButton(create->node(), "CreateButton", "Create a course", {0.5f, 0.5f},
                                    {0, 0}, {600, 110}, Style::CREATE);
    ui.courseTemplate = CourseRowView::Template_();

    // On a pill of its own: white text over a passing cloud would not read.
    RoundRectGraphic* empty = Pill(root, "Empty", {0.5f, 0.5f}, {0, -60}, {640, 180}, EMPTY_PILL);
    Caption(empty->node(), "Text", "No course here yet.\nBe the first to make one!", {0.5f, 0.5f},
            {}, {600, 160}, 40);
    ui.congratulationGO = &empty->node();
    ui.courseListSpinner =
        &Caption(root, "Spinner", "Loading...", {0.5f, 0.5f}, {0, -60}, {600, 100}, 44)->node();

    RectTransform* offline = UI::CreateRect(root, "Offline", {0.5f, 0.5f}, {0, -40}, {620, 420});
    ui.offlineGO = &offline->node();
    Pill(offline->node(), "Card", {0.5f, 0.5f}, {}, {620, 420}, Style::PAPER);
    ui.offlineTitle = Caption(offline->node(), "Title", CourseListUI::OFFLINE_TITLE, {0.5f, 1},
                              {0, -70}, {560, 70}, 48, true, Style::INK);
    ui.offlineText = Caption(offline->node(), "Text", CourseListUI::OFFLINE_TEXT, {0.5f, 0.5f},
                             {0, 10}, {540, 110}, 32, false, Style::INK_SOFT);
    ui.retryButton = CaptionButton(offline->node(), "RetryButton", "Retry", {0.5f, 0}, {0, 90},
                                   {300, 100}, Style::ACCENT);
}

void BuildDropdown(CourseListUI& ui, Node& root) {
    // Centred 300 below the top, the 80-high button covers 260 to 340, and the list's content
    // starts at 250 + 90 = 340. Setup hides this box as a whole, share code field included.
    RectTransform* box =
        UI::CreateRect(root, "Dropdown", {0.5f, 1}, {0, -LIST_TOP - 50}, {660, 84});
    ui.optionContainer = &box->node();
    ui.optionButton = CaptionButton(box->node(), "OptionButton", "Query", {0.5f, 0.5f}, {-160, 0},
                                    {340, 80}, Style::ACCENT);
    ui.optionText = ui.optionButton->text;
    RectTransform* arrow =
        UI::CreateRect(ui.optionButton->topRect->node(), "Arrow", {1, 0.5f}, {-40, 0}, {40, 40});
    arrow->node().AddBehaviour<Image>("icon_arrow_down", Style::INK);
    ui.optionArrow = arrow->node().AddBehaviour<RotatingArrow>();
    // The options hang below the button.
    RectTransform* list = UI::CreateRect(box->node(), "Options", {0.5f, 0}, {-160, -10}, {340, 0});
    // With the pivot on the top edge, the list grows downwards when options become active, and its
    // top stays 10 below the box.
    list->pivot = {0.5f, 1};
    auto* layout = list->node().AddBehaviour<VerticalLayoutGroup>();
    layout->fitHeight = true;
    layout->controlChildWidth = false;
    ui.optionTemplate = OptionTemplate();

    // A share code, typed, then played.
    RectTransform* fieldRect =
        UI::CreateRect(box->node(), "CodeField", {0.5f, 0.5f}, {125, 0}, {190, 72});
    fieldRect->node().AddBehaviour<Image>("", Style::PAPER);
    ui.codeField = fieldRect->node().AddBehaviour<InputField>();
    ui.codeField->characterLimit = 10;
    Label* text = UI::CreateLabel(fieldRect->node(), "Text", "", 32);
    text->color = Style::INK;
    text->alignment = Alignment::MiddleCenter;
    ui.codeField->textLabel = text;
    Label* hint = UI::CreateLabel(fieldRect->node(), "Placeholder", "Code", 30);
    hint->color = Style::INK_SOFT;
    hint->alignment = Alignment::MiddleCenter;
    ui.codeField->placeholder = hint;
    ui.codeButton = IconButton(box->node(), "CodeButton", "icon_play", {0.5f, 0.5f}, {280, 0},
                               {84, 76}, Style::ACCENT);
}

}  // namespace

Template CourseListUI::Template_() {
    return Template{
        "CourseListUI", [](Node& root) {
            root.AddBehaviour<RectTransform>()->Stretch();
            auto* ui = root.AddBehaviour<CourseListUI>();
            ui->backButton = IconButton(root, "BackButton", "icon_back", {0, 1}, {80, -80});
            ui->backButton->clip = "back_button";
            ui->titleText = Caption(root, "Title", "", {0.5f, 1}, {0, -80}, {440, 90}, 64);
            BuildUsername(*ui, root);
            BuildList(*ui, root);
            BuildDropdown(*ui, root);
        }};
}

// Call once per instance, with a delegate that is not null and outlives this interface: the
// handlers use the raw pointer. A second call would add the handlers again, so that one click acts
// twice.
void CourseListUI::Setup(ICourseListUIDelegate* delegate) {
    _delegate = delegate;
    backButton->onClick.Add([this] { _delegate->HandleBackClick(); });
    createButton->onClick.Add([this] { _delegate->HandleCreateClick(); });
    editUsernameButton->onClick.Add([this] { HandleEditUsernameClick(); });
    confirmUsernameButton->onClick.Add([this] { HandleConfirmUsernameClick(); });
    optionButton->onClick.Add([this] { HandleOptionClick(); });
    retryButton->onClick.Add([this] { _delegate->HandleRetryClick(); });
    codeButton->onClick.Add([this] { HandleCodeClick(); });
    _subscriptions.push_back(
        codeField->onSubmit.Connect([this](const std::string&) { HandleCodeClick(); }));
    // A token kept by the field lives as long as this interface.
    _subscriptions.push_back(usernameField->onSubmit.Connect(
        [this](const std::string&) { HandleConfirmUsernameClick(); }));
    titleText->text = delegate->GetTitleText();
    createGO->SetActive(delegate->EnableCreateButton());
    congratulationGO->SetActive(false);
    offlineGO->SetActive(false);
    if (delegate->Dropdown()) {
        optionContainer->SetActive(true);
    } else {
        optionContainer->SetActive(false);
        // Without the dropdown its strip above the rows is not needed. This takes a share off the
        // padding set by BuildList rather than setting a new value.
        courseGroup->padding.top -= DROPDOWN_PADDING;
    }
    StartRoutine(RefreshUsername());
    AndroidBackMapper::Map(this, [this] { _delegate->HandleBackClick(); });
}

// The row is set up and shown before its delegate receives it. The node tree owns the row, so the
// returned pointer must not be used after ClearCourses.
CourseRowView* CourseListUI::AddCourse(std::shared_ptr<ICourseRowViewDelegate> rowDelegate) {
    Node* node = scene().Instantiate(courseTemplate, courseContainer);
    CourseRowView* row = node->GetBehaviour<CourseRowView>();
    row->Setup(rowDelegate);
    row->Show(true);
    rowDelegate->Setup(row);
    ++_count;
    return row;
}

// Destroyed children stay in the container for a while, which is why the index can keep counting
// up here and why Rows has to skip them. The create button lives in the same container and must
// survive.
void CourseListUI::ClearCourses() {
    for (int i = 0; i < courseContainer->childCount(); ++i) {
        Node* child = courseContainer->child(i);
        if (child != createGO) child->Destroy();
    }
    _count = 0;
}

// Returns the rows in container order. The create button's node has no CourseRowView, so the null
// test leaves it out.
std::vector<CourseRowView*> CourseListUI::Rows() const {
    std::vector<CourseRowView*> rows;
    for (int i = 0; i < courseContainer->childCount(); ++i) {
        Node* child = courseContainer->child(i);
        if (child->destroyRequested()) continue;
        if (auto* row = child->GetBehaviour<CourseRowView>(); row && !row->dead())
            rows.push_back(row);
    }
    return rows;
}

// Replaces the options; the current name is only displayed and the delegate is not told of it.
// Names must be distinct, as the map holds one button per name.
void CourseListUI::SetupDropdown(const std::string& current,
                                 const std::vector<std::string>& names) {
    Node* list = optionContainer->FindChild("Options");
    for (auto& [name, button] : _dropdownOptions) button->node().parent()->Destroy();
    _dropdownOptions.clear();
    optionText->text = current;
    for (const std::string& name : names) {
        Node* option = scene().Instantiate(optionTemplate, list);
        option->SetActive(false);
        auto* button = option->GetBehaviourInChildren<PressButton>(true);
        button->text->text = name;
        // The name is captured by copy: the caller's list may be gone by the time of the click.
        button->onClick.Add([this, name] { HandleDropdownOptionClick(name); });
        _dropdownOptions[name] = button;
    }
}

void CourseListUI::HandleOptionClick() {
    _showingOptions = !_showingOptions;
    for (auto& [name, button] : _dropdownOptions)
        button->node().parent()->SetActive(_showingOptions);
    if (_showingOptions)
        optionArrow->ShowUp();
    else
        optionArrow->ShowDown();
}

// The menu is closed and the caption changed before the delegate is called, so it finds the
// interface in its final state. Choosing the current option again is reported too.
void CourseListUI::HandleDropdownOptionClick(const std::string& name) {
    for (auto& [n, button] : _dropdownOptions) button->node().parent()->SetActive(false);
    optionText->text = name;
    optionArrow->ShowDown();
    _showingOptions = false;
    _delegate->HandleSelectOption(name);
}

// Shared by the play button and the field's submit. An empty code is ignored; other text goes to
// the delegate as typed.
void CourseListUI::HandleCodeClick() {
    if (!codeField->text().empty()) _delegate->HandleShareCode(codeField->text());
}

// Passing false hides the card whatever ShowProblem last wrote on it, and brings back neither the
// spinner nor the empty list message.
void CourseListUI::ShowOffline(bool offline) {
    if (offline)
        ShowProblem(OFFLINE_TITLE, OFFLINE_TEXT);
    else
        offlineGO->SetActive(false);
}

// The card, the spinner and the empty list message share the middle of the screen, so showing the
// card hides the other two.
void CourseListUI::ShowProblem(const std::string& title, const std::string& text) {
    offlineTitle->text = title;
    offlineText->text = text;
    offlineGO->SetActive(true);
    courseListSpinner->SetActive(false);
    congratulationGO->SetActive(false);
}

// Blanks the name line, fetches the player, then shows the outcome. Both buttons are hidden during
// the wait, so no click can start an edit before the answer is in.
Routine CourseListUI::RefreshUsername() {
    usernameText->node().SetActive(false);
    usernameField->node().SetActive(false);
    usernameSpinner->SetActive(true);
    editUsernameButton->node().SetActive(false);
    confirmUsernameButton->node().SetActive(false);
    auto player = PlayerStore::Get();
    // Without a server the list says so; the name waits for a retry.
    player->offlineAware = true;
    co_await player->Execute();
    player->offlineAware = false;
    std::string name = player->Result() ? player->Result()->username : "";
    // Being offline wins even over a known name. Otherwise a missing player and an empty name both
    // read "No name yet".
    usernameText->text = player->offline() ? "Offline" : name.empty() ? "No name yet" : name;
    // The field gets the bare name, not the label's text: a player without one starts from an
    // empty field instead of editing "No name yet".
    usernameField->SetTextWithoutNotify(name);
    usernameText->node().SetActive(true);
    usernameField->node().SetActive(false);
    usernameSpinner->SetActive(false);
    // The pencil needs a player record, not a name, so a player without a name can still set a
    // first one.
    editUsernameButton->node().SetActive(player->Result().has_value());
}

// Also called by _SendUsername to reopen the field after a refusal. Focus is requested last, once
// the field's node is active.
void CourseListUI::HandleEditUsernameClick() {
    usernameText->node().SetActive(false);
    usernameField->node().SetActive(true);
    usernameSpinner->SetActive(false);
    editUsernameButton->node().SetActive(false);
    confirmUsernameButton->node().SetActive(true);
    usernameField->ActivateInputField();
}

void CourseListUI::HandleConfirmUsernameClick() {
    const std::string name = usernameField->text();
    // The tick and the field's submit both lead here. An accepted call hides the field, so a
    // second one stops at this test and the name is sent once. A name of the wrong length leaves
    // the field open for correction.
    if (!usernameField->node().activeSelf() || !ServerCalls::IsUsernameLengthValid(name)) return;
    usernameText->node().SetActive(false);
    usernameField->node().SetActive(false);
    confirmUsernameButton->node().SetActive(false);
    usernameSpinner->SetActive(true);
    StartRoutine(_SendUsername(name));
}

// The name is taken by value: the routine runs on after the caller's local string is gone.
Routine CourseListUI::_SendUsername(std::string name) {
    bool ok = false;
    std::string refusal;
    co_await ServerCalls::SetUsername(name, &ok, &refusal);
    // Must finish before the field is reopened below, since it hides the field and puts the stored
    // name in it.
    co_await RefreshUsername();
    // A refused name changes nothing: the field opens again with the reason.
    usernameError->text = ok ? "" : refusal;
    if (!ok) {
        // Puts back what the player typed, because the refresh has just overwritten it.
        usernameField->SetTextWithoutNotify(name);
        HandleEditUsernameClick();
        co_return;
    }
    _delegate->HandleUsernameChange();
}

// The delegate hears this on every frame spent at the bottom, not once per arrival, so it has to
// tolerate repeats. The null test covers frames before Setup.
void CourseListUI::OnFrame() {
    if (_delegate && courseScroll && courseScroll->verticalNormalizedPosition() <= 0)
        _delegate->HandleScrollToBottom();
}

}  // namespace dg
