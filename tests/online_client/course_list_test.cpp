/*
 * Drives the online and the personal course list against a test server, from paging and renaming
 * to deleting, reporting, share codes and being offline. A test usually seeds courses, opens a
 * screen, waits for its lock with Settle, acts through the same handlers the buttons use, and then
 * compares the rows with the requests the server logged. The request log grows through a test, so
 * checks inside loops count from a value taken beforehand. Screen size, server address and editor
 * hook are globals that some tests replace before opening a screen.
 */
#include <gtest/gtest.h>

#include <regex>

#include "course/share_code.h"
#include "online/course_play_screens.h"
#include "online/online_routes.h"
#include "online_client/list_fixture.h"
#include "platform/node.h"
#include "platform/screen.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vertical_layout_group.h"
#include "presentation/press_button.h"
#include "presentation/round_rect_graphic.h"
#include "shell/main_menu_screen.h"

namespace dg {
namespace {

using testing::ListFixture;
using testing::SeenRequest;

class CourseListTest : public ListFixture {
  protected:
    void AddCourses(int n, int owner) {
        for (int i = 0; i < n; ++i) server.AddCourse(owner, "Course " + std::to_string(i));
    }
    // The query must contain an offset: without a match the group is empty and stoi throws, which
    // fails the test instead of passing as page 0.
    static int OffsetOf(const SeenRequest& r) {
        std::smatch m;
        std::regex_search(r.query, m, std::regex("offset=(\\d+)"));
        return std::stoi(m[1]);
    }
};

// Pages start at 0, 15, 30, 45, 60 and 75. The sixth brings the list to 90 rows, and the last
// three scrolls add nothing although 30 of the 120 courses are still unseen.
TEST_F(CourseListTest, PagesFillTheListByFifteenUpToNinetyRows) {
    AddCourses(120, other);
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    // The first page loads without a scroll, so the list holds nine counts after eight scrolls.
    std::vector<int> counts{screen->ui()->CourseCount()};
    for (int i = 0; i < 8; ++i) {
        screen->HandleScrollToBottom();
        ASSERT_TRUE(Settle(screen->lock()));
        counts.push_back(screen->ui()->CourseCount());
    }
    EXPECT_EQ(counts, (std::vector<int>{15, 30, 45, 60, 75, 90, 90, 90, 90}));
    int maxOffset = 0;
    for (const SeenRequest& r : RequestsTo("/courses"))
        maxOffset = std::max(maxOffset, OffsetOf(r));
    EXPECT_EQ(maxOffset, 75);  // no page asked for past 80 rows
    // Reaching the cap is not the same as finding nothing: the empty note stays hidden while there
    // are rows.
    EXPECT_FALSE(screen->ui()->congratulationGO->activeSelf());
    EXPECT_EQ(panicCount, 0);
}

TEST_F(CourseListTest, AnEmptyFirstPageShowsTheEmptyNoteAndStops) {
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(screen->ui()->CourseCount(), 0);
    EXPECT_TRUE(screen->ui()->congratulationGO->activeSelf());
    EXPECT_TRUE(screen->noMoreCourses());
    // Taken after the first load has settled, so the comparison below catches only a request
    // caused by the scroll.
    int pages = static_cast<int>(RequestsTo("/courses").size());
    screen->HandleScrollToBottom();
    // A request sent by mistake needs time to reach the server's log; checking at once could miss
    // it.
    Wait(1);
    EXPECT_EQ(static_cast<int>(RequestsTo("/courses").size()), pages);
}

TEST_F(CourseListTest, TheNameButtonsSitBesideTheNameAndTheEmptyNoteHasItsOwnPill) {
    struct Size {
        int w, h;
    } sizes[] = {{720, 1280}, {1080, 1920}, {1280, 720}, {1920, 1080}};
    for (const Size& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        // The size has to be set before the screen opens, so that what is measured was opened at
        // that size.
        Screen::Set(size.w, size.h);
        auto* screen = Open<OnlineCourseListScreen>();
        ASSERT_TRUE(Settle(screen->lock()));
        CourseListUI& ui = *screen->ui();
        auto rectOf = [](const Node& n) { return n.GetBehaviour<RectTransform>()->screenRect(); };
        // Measured before editing starts; both buttons are held against this one rectangle, though
        // the confirm button belongs to the editing state.
        const Rect pill = rectOf(*ui.node().FindChild("UsernamePill"));
        ui.HandleEditUsernameClick();  // the field shows, with the tick beside it
        // The layout gets one frame to place the field and the tick before their rectangles are
        // read.
        Frame();
        for (const PressButton* button : {ui.editUsernameButton, ui.confirmUsernameButton}) {
            EXPECT_FALSE(rectOf(button->node()).Overlaps(pill));
            EXPECT_FALSE(rectOf(button->node()).Overlaps(rectOf(ui.usernameField->node())));
        }
        EXPECT_LE(rectOf(ui.editUsernameButton->node()).xMax(), static_cast<float>(size.w));
        // White on a passing white cloud would not read: the note brings its own ground.
        ASSERT_TRUE(ui.congratulationGO->activeSelf());
        auto* ground = ui.congratulationGO->GetBehaviour<RoundRectGraphic>();
        ASSERT_NE(ground, nullptr);
        EXPECT_GE(ground->color.a, 0.75f);
        const Label* note = ui.congratulationGO->GetBehaviourInChildren<Label>(true);
        ASSERT_NE(note, nullptr);
        // Only the centre of the text has to lie on the pill; text wider than its ground would
        // still pass.
        EXPECT_TRUE(rectOf(*ui.congratulationGO).Contains(rectOf(note->node()).center()));
    }
    // The size outlives the screen, so it is put back for the tests that follow.
    Screen::Set(1280, 720);
}

TEST_F(CourseListTest, UsernamesOfThreeToSixteenCharactersAreSent) {
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    CourseListUI* ui = screen->ui();
    struct Case {
        std::string name;
        bool sent;
    };
    // The lengths sit on both sides of each limit: 2 and 17 are refused, 3 and 16 are sent.
    const Case cases[] = {
        {"ab", false}, {std::string(17, 'q'), false}, {"abc", true}, {std::string(16, 'p'), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        size_t before = RequestsTo("/players/username").size();
        ui->HandleEditUsernameClick();
        ui->usernameField->SetText(c.name);
        ui->HandleConfirmUsernameClick();
        // A refused name may show no spinner at all, and then this wait ends at once. The short
        // pause after it gives a wrongly sent request time to be logged.
        ASSERT_TRUE(RunUntil([&] { return !ui->usernameSpinner->activeSelf(); }));
        Wait(0.1);
        EXPECT_EQ(RequestsTo("/players/username").size() - before, c.sent ? 1u : 0u);
        if (c.sent) {
            // An accepted name must have reached both sides, the server's record and the label on
            // the page.
            EXPECT_EQ(server.Username(me), c.name);
            EXPECT_EQ(ui->usernameText->text, c.name);
        } else {
            EXPECT_TRUE(ui->usernameField->node().activeSelf());  // left open
        }
    }
}

TEST_F(CourseListTest, DeleteAsksFirstAndRemovesTheRowOnlyAfterTheServerAnswered) {
    int keep = server.AddCourse(me, "Keep");
    int gone = server.AddCourse(me, "Gone");
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    // The course added last is listed first, which is why row 0 below is "Gone".
    ASSERT_EQ(Names(screen->ui()), (std::vector<std::string>{"Gone", "Keep"}));
    CourseRowView* row = screen->ui()->Rows()[0];
    // "No" leaves everything as it was.
    row->delegate()->HandleDeleteClick();
    ASSERT_NE(PopupUI::Top(), nullptr);
    // The left button is "No" and the right one "Yes".
    PopupUI::Top()->HandleLeftClick();
    Wait(0.6);
    // Declining must give the lock back, or the list would stay blocked for the second try.
    EXPECT_FALSE(screen->lock().locked);
    EXPECT_EQ(Names(screen->ui()).size(), 2u);
    EXPECT_TRUE(RequestsTo("/course/delete").empty());
    // "Yes" deletes it on the server, then the row shrinks away.
    row->delegate()->HandleDeleteClick();
    PopupUI::Top()->HandleRightClick();
    // The server's record is awaited first and the screen's lock second: the row may go only once
    // the deletion is confirmed.
    ASSERT_TRUE(RunUntil([&] { return server.CourseById(gone).deleted; }));
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(Names(screen->ui()), (std::vector<std::string>{"Keep"}));
    // Guards against deleting by the wrong id, which the row names alone would not show.
    EXPECT_FALSE(server.CourseById(keep).deleted);
}

TEST_F(CourseListTest, ReportTapsKeepOneSendInFlightAndEndOnTheLatestState) {
    int course = server.AddCourse(other, "Rude");
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    // The cast reaches the report state and the sending flag, which the test needs besides the
    // click handlers.
    auto* row = dynamic_cast<BaseCourseRowViewDelegate*>(screen->ui()->Rows().at(0)->delegate());
    struct Case {
        int taps;
        size_t sends;
    };
    // Taps in one frame: the first state is sent; one more send follows
    // only when the later taps left a different state than the one in flight.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 1}, {4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.taps);
        size_t before = RequestsTo("/courses/run").size();
        // The row keeps its state from case to case, so the start is read anew. An odd number of
        // taps flips it, an even number brings it back.
        bool start = row->summary.run.report;
        // No frame runs between the taps. Three taps from false send true and end on true, so
        // nothing more is due; two taps send true but end on false, so a second send must correct
        // it.
        for (int i = 0; i < c.taps; ++i) row->HandleReportClick();
        ASSERT_TRUE(RunUntil([&] { return !row->reportSending(); }));
        EXPECT_EQ(RequestsTo("/courses/run").size() - before, c.sends);
        bool expected = c.taps % 2 ? !start : start;
        EXPECT_EQ(row->summary.run.report, expected);
        // The row and the server have to agree, since a lost last send would leave only the row
        // right.
        EXPECT_EQ(server.RunOf(course, me).report, expected);
    }
}

TEST_F(CourseListTest, SwitchingTheQueryDuringALoadShowsOnlyTheNewQuery) {
    server.AddCourse(other, "Shared");
    // Atomic because the server's thread reads it in the handler while the test's thread clears
    // it.
    std::atomic<bool> holdNewest{true};
    server.intercept = [&](const httplib::Request& req, httplib::Response&) {
        // A slow first answer: it arrives after the player switched queries.
        while (holdNewest && req.path == "/courses" && req.get_param_value("query") == "Newest")
            std::this_thread::yield();
        // Returning false leaves the request to the server's normal answer; the handler only
        // delays it.
        return false;
    };
    // A failed check below must not leave the server's thread held, or
    // stopping the server would wait for it for ever.
    struct Release {
        std::atomic<bool>& hold;
        ~Release() { hold = false; }
    } release{holdNewest};
    Screens::TransitionTo<OnlineCourseListScreen>();
    // The list asks for its page before its transition has ended: wait for both.
    ASSERT_TRUE(RunUntil(
        [&] { return RequestsTo("/courses").size() == 1 && Screen<OnlineCourseListScreen>(); }));
    auto* screen = Screen<OnlineCourseListScreen>();
    ASSERT_TRUE(screen);
    // The switch has to come before the release below, otherwise the first answer could arrive
    // while its query is still the current one.
    screen->ui()->HandleDropdownOptionClick("Popular");
    holdNewest = false;
    // Waiting for the second request first makes sure that Settle waits for the new query's load
    // and not for the end of the old one.
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/courses").size() == 2; }));
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(screen->option(), "Popular");
    // Only one course exists, so a count of 2 would mean that the late answer had added its row as
    // well.
    EXPECT_EQ(screen->ui()->CourseCount(), 1);
    EXPECT_NE(RequestsTo("/courses").back().query.find("query=Popular"), std::string::npos);
}

TEST_F(CourseListTest, NoServerIsAnOfflineStateWithARetry) {
    server.AddCourse(other, "Later");
    ServerInfo::info->baseUrl = "http://127.0.0.1:9/";  // nobody listens there
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_TRUE(screen->offline());
    EXPECT_TRUE(screen->ui()->offlineGO->activeSelf());
    EXPECT_FALSE(screen->ui()->courseListSpinner->activeSelf());
    // The username is loaded apart from the list and has its own spinner, so the settled list lock
    // says nothing about it.
    ASSERT_TRUE(RunUntil([&] { return !screen->ui()->usernameSpinner->activeSelf(); }));
    EXPECT_EQ(screen->ui()->usernameText->text, "Offline");
    // Minutes later still no panic: offline is the page's state.
    Wait(150);
    EXPECT_EQ(panicCount, 0);
    // The server is back: retry fills the list.
    ServerInfo::info->baseUrl = server.url();
    screen->HandleRetryClick();
    ASSERT_TRUE(RunUntil([&] { return screen->ui()->CourseCount() == 1; }));
    EXPECT_FALSE(screen->ui()->offlineGO->activeSelf());
    // Retry has to renew the username too, not only the rows; otherwise it would go on reading
    // "Offline".
    ASSERT_TRUE(RunUntil([&] { return screen->ui()->usernameText->text == "Me"; }));
}

TEST_F(CourseListTest, ThePersonalListChecksTheCourseLimitOnCreate) {
    // Fifteen own courses already reach the limit, so the next create must be turned down.
    AddCourses(15, me);
    int opened = 0;
    // The hook only counts, so the test sees whether an editor was asked for without opening one.
    OnlineRoutes::openEditor = [&](std::any) { ++opened; };
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(screen->ui()->CourseCount(), 15);
    screen->HandleCreateClick();
    ASSERT_NE(PopupUI::Top(), nullptr);
    EXPECT_EQ(PopupUI::Top()->titleText->text, "Course Limit");
    EXPECT_EQ(opened, 0);
    EXPECT_FALSE(screen->lock().locked);
    // The hook holds a reference to the local counter and must not outlive it.
    OnlineRoutes::openEditor = nullptr;
}

TEST_F(CourseListTest, OfflineACourseCanStillBeMade) {
    ServerInfo::info->baseUrl = "http://127.0.0.1:9/";
    int opened = 0;
    OnlineRoutes::openEditor = [&](std::any) { ++opened; };
    auto* screen = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_TRUE(screen->ui()->offlineGO->activeSelf());
    EXPECT_TRUE(screen->ui()->createGO->activeSelf());
    // With no server to ask, the create click goes straight to the editor and raises no panic.
    screen->HandleCreateClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(panicCount, 0);
}

TEST_F(CourseListTest, ThePersonalListHasNoDropdownAndTheOnlineOneNoCreate) {
    auto* personal = Open<PersonalCourseListScreen>();
    ASSERT_TRUE(Settle(personal->lock()));
    EXPECT_FALSE(personal->ui()->optionContainer->activeSelf());
    EXPECT_TRUE(personal->ui()->createGO->activeSelf());
    // Copied out now, because the personal screen may be gone once the online one has opened.
    float personalTop = personal->ui()->courseGroup->padding.top;
    EXPECT_EQ(personal->ui()->titleText->text, "Collection");
    auto* online = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(online->lock()));
    EXPECT_TRUE(online->ui()->optionContainer->activeSelf());
    EXPECT_FALSE(online->ui()->createGO->activeSelf());
    // The online list starts 80 lower than the personal one, which shows no dropdown above its
    // rows.
    EXPECT_EQ(online->ui()->courseGroup->padding.top - personalTop, 80);
    EXPECT_EQ(online->ui()->titleText->text, "Online");
}

TEST_F(CourseListTest, AShareCodeTypedOnTheOnlinePagePlaysItsCourse) {
    // The course needs data that decodes, as the play screen at the end really loads it.
    int id = server.AddCourse(other, "Shared",
                              ServerCourseModel::SaveToString(CourseModel::CreateEmpty()));
    auto* screen = Open<OnlineCourseListScreen>();
    ASSERT_TRUE(Settle(screen->lock()));
    EXPECT_EQ(screen->ui()->Rows().at(0)->codeText->text, ShareCode::Encode(id));
    // A mistyped code is cleared and opens nothing.
    std::string wrong = ShareCode::Encode(id);
    // Swaps the last character for one that surely differs: '0' becomes '1', anything else becomes
    // '0'. The result is one character away from a valid code.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    screen->ui()->codeField->SetText(wrong);
    screen->ui()->HandleCodeClick();
    EXPECT_EQ(screen->ui()->codeField->text(), "");
    EXPECT_FALSE(screen->lock().locked);
    screen->ui()->codeField->SetText(ShareCode::Encode(id));
    screen->ui()->HandleCodeClick();
    // The screen can exist while its transition still runs, so both conditions are needed.
    ASSERT_TRUE(
        RunUntil([&] { return Screen<OnlineCoursePlayScreen>() && !ScreenManager::locked; }));
    EXPECT_EQ(Screen<OnlineCoursePlayScreen>()->courseId(), id);
}

TEST(ClearRate, RoundedClampedAndBelowOnePercentShownAsSuch) {
    struct Case {
        double ratio;
        const char* text;
    };
    // Exactly 0 shows 0%, but 0.003 is above zero and below one percent, so it gets its own text.
    // 0.996 is 99.6 percent and rounds to 100, while 1.7 and -0.2 are clamped to the ends.
    const Case cases[] = {{0, "0% clear rate"},       {0.003, "< 1% clear rate"},
                          {0.996, "100% clear rate"}, {0.5, "50% clear rate"},
                          {1.7, "100% clear rate"},   {-0.2, "0% clear rate"}};
    for (const Case& c : cases) EXPECT_EQ(CourseRowView::ClearRateText(c.ratio), c.text) << c.ratio;
}

}  // namespace
}  // namespace dg
