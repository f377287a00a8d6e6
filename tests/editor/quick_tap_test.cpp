// Every kind of control answers every kind of tap: a press held for a few
// frames, a quick click whose press and release reach the game in one frame,
// a finger held down, and a quick touch that begins and ends in one frame,
// on a desktop where a mouse is present too.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "course/course_layer.h"
#include "editor_fixture.h"
#include "online/course_row_view.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/vertical_layout_group.h"
#include "presentation/press_button.h"
#include "presentation/report_button.h"

namespace dg::testing {
namespace {

using State = CourseEditor::State;

enum class Gesture { HeldClick, QuickClick, HeldTouch, QuickTouch };

const char* Name(Gesture g) {
    switch (g) {
        case Gesture::HeldClick:
            return "HeldClick";
        case Gesture::QuickClick:
            return "QuickClick";
        case Gesture::HeldTouch:
            return "HeldTouch";
        case Gesture::QuickTouch:
            return "QuickTouch";
    }
    return "";
}

// A road up the middle, so that a run lasts, with a wall across it so that
// it also ends.
CourseModel WalledRoad() {
    CourseModel m = CourseModel::CreateEmpty();
    for (int x = 30; x <= 49; ++x)
        for (int y = 0; y <= 80; ++y)
            if ((*m.groundLayer->ids)(x, y) == 0)
                (*m.groundLayer->ids)(x, y) = Entities::NORMAL_GROUND;
    for (int x = 30; x <= 49; ++x) (*m.aboveLayer->ids)(x, 20) = Entities::WALL;
    return m;
}

// A course list's row whose buttons count their clicks: an online row
// (report, leaderboard) or one of the player's own (edit, delete).
class CountingRow : public BaseCourseRowViewDelegate {
  public:
    explicit CountingRow(bool online)
        : BaseCourseRowViewDelegate(CourseSummaryModel{}, std::make_shared<Lock>(), {}),
          _online(online) {}
    std::map<std::string, int> clicks;

    void HandlePlayClick() override { ++clicks["play"]; }
    void HandleReportClick() override { ++clicks["report"]; }
    void HandleBoardClick() override { ++clicks["board"]; }
    void HandleEditClick() override { ++clicks["edit"]; }
    void HandleDeleteClick() override { ++clicks["delete"]; }
    bool EnableReport() override { return _online; }
    bool EnableBoard() override { return _online; }
    bool EnableEdit() override { return !_online; }
    bool EnableDelete() override { return !_online; }

  private:
    bool _online;
};

class QuickTapTest : public EditorFixture, public ::testing::WithParamInterface<Gesture> {
  protected:
    void SetUp() override {
        host.onRetry = [this] { editor->ToPrePlay(); };
        Open(WalledRoad());
        Settle();
    }

    // Feeds the gesture at `at` before the next frame, then lets two frames
    // pass. A held gesture lasts three frames.
    void Tap(Gesture g, Vec2 at) {
        Begin(g, at);
        if (g == Gesture::HeldClick || g == Gesture::HeldTouch) Frames(3);
        End(g);
        Frames(2);
    }
    void Begin(Gesture g, Vec2 at) {
        Input::SetMousePosition(at);
        if (g == Gesture::HeldClick || g == Gesture::QuickClick)
            Input::SetMouseButton(kMouseLeft, true);
        else
            Input::TouchBegin(0, at);
    }
    void End(Gesture g) {
        if (g == Gesture::HeldClick || g == Gesture::QuickClick)
            Input::SetMouseButton(kMouseLeft, false);
        else
            Input::TouchEnd(0);
    }
    Vec2 At(PressButton* b) {
        canvas->UpdateLayout();
        return b->node().GetBehaviour<RectTransform>()->screenRect().center();
    }
    void ToFailure() {
        editor->ToPrePlay();
        Frame();
        editor->ToPlayMode();
        for (int i = 0; i < 60 * 10 && editor->state() == State::PLAY_MODE; ++i) Frame();
        ASSERT_EQ(editor->state(), State::FAILURE);
        Run(1.5);  // the summary slides in
    }
    // A row in a scrolling list over the editor, as the course lists show it.
    CourseRowView* ShowRow(bool online) {
        rowDelegate = std::make_shared<CountingRow>(online);
        RectTransform* area = UI::CreateStretched(canvas->node(), "List");
        list = Ref<Node>(&area->node());
        UI::ScrollView view = UI::CreateScrollView(area->node(), "Scroll");
        view.content->node().AddBehaviour<VerticalLayoutGroup>()->fitHeight = true;
        CourseRowView* r =
            scene->Instantiate(rowTemplate, &view.content->node())->GetBehaviour<CourseRowView>();
        r->Setup(rowDelegate);
        r->Show(true);
        rowDelegate->Setup(r);
        Run(0.5);  // grown to its height
        row = r;
        return r;
    }
    int RowClicks(const std::string& button) {
        return rowDelegate ? rowDelegate->clicks[button] : 0;
    }

    // A fresh editor for the next control, with nothing held.
    void Reopen() {
        if (Node* n = list.get()) n->Destroy();
        list = {};
        row = nullptr;
        rowDelegate.reset();
        editor->Dispose();
        editor.reset();
        host = FakeHost{};
        Input::Reset();
        Input::SetMousePresent(true);
        SetUp();
    }
    int Ground(int x, int y) { return section().groundLayer().Get(x, y); }

    Template rowTemplate = CourseRowView::Template_();
    Ref<Node> list;
    CourseRowView* row = nullptr;
    std::shared_ptr<CountingRow> rowDelegate;
};

struct Control {
    std::string name;
    std::function<void()> arrange;  // brings the control on screen
    std::function<Vec2()> where;
    std::function<bool()> answered;
};

TEST_P(QuickTapTest, EveryControlAnswersEveryTap) {
    const Gesture g = GetParam();
    const std::vector<Control> controls = {
        {"a button (play)", [] {}, [this] { return At(editor->ui()->playButton); },
         [this] { return editor->state() == State::PRE_PLAY; }},
        {"a toggle (erase)", [] {}, [this] { return At(editor->ui()->eraseButton); },
         [this] { return editor->eraseMode(); }},
        {"editor placement", [this] { editor->HandleSelectOption(Entities::ICE_GROUND); },
         [this] { return ScreenOf(40, 30); },
         [this] { return Ground(40, 30) == Entities::ICE_GROUND; }},
        {"the pre-play tap",
         [this] {
             editor->ToPrePlay();
             Frames(2);
         },
         [] {
             return Vec2{360, 640};
         },
         [this] { return editor->state() == State::PLAY_MODE; }},
        {"the pre-play tap on the pill",
         [this] {
             editor->ToPrePlay();
             Run(1.0);
         },
         [this] {
             canvas->UpdateLayout();
             return editor->ui()->tapToStartRect->screenRect().center();
         },
         [this] { return editor->state() == State::PLAY_MODE; }},
        {"the summary's main card (retry)", [this] { ToFailure(); },
         [this] { return At(editor->ui()->summaryMainButton); },
         [this] { return host.retries == 1; }},
        {"the summary's secondary card", [this] { ToFailure(); },
         [this] { return At(editor->ui()->summarySecondaryButton); },
         [this] { return host.continues == 1; }},
        {"an online list row's play", [this] { ShowRow(true); },
         [this] { return At(row->playButton); }, [this] { return RowClicks("play") == 1; }},
        {"an online list row's report", [this] { ShowRow(true); },
         [this] { return At(row->reportButton->button); },
         [this] { return RowClicks("report") == 1; }},
        {"an online list row's leaderboard", [this] { ShowRow(true); },
         [this] { return At(row->boardButton); }, [this] { return RowClicks("board") == 1; }},
        {"an own course row's edit", [this] { ShowRow(false); },
         [this] { return At(row->editButton); }, [this] { return RowClicks("edit") == 1; }},
        {"an own course row's delete", [this] { ShowRow(false); },
         [this] { return At(row->deleteButton); }, [this] { return RowClicks("delete") == 1; }},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(c.name + " by " + Name(g));
        Reopen();
        c.arrange();
        ASSERT_FALSE(c.answered());
        Tap(g, c.where());
        EXPECT_TRUE(c.answered());
    }
}

// Two quick taps in consecutive frames are two taps: the toggle goes on and
// off again, and two cells are painted.
TEST_P(QuickTapTest, TwoQuickTapsInConsecutiveFramesBothCount) {
    const Gesture g = GetParam();
    if (g == Gesture::HeldClick || g == Gesture::HeldTouch) GTEST_SKIP() << "quick taps only";
    const Vec2 erase = At(editor->ui()->eraseButton);
    Begin(g, erase);
    End(g);
    Frame();
    Begin(g, erase);
    End(g);
    Frames(4);
    EXPECT_FALSE(editor->eraseMode()) << "on, then off";

    editor->HandleSelectOption(Entities::ICE_GROUND);
    Begin(g, ScreenOf(35, 30));
    End(g);
    Frame();
    Begin(g, ScreenOf(45, 30));
    End(g);
    Frames(4);
    EXPECT_EQ(Ground(35, 30), Entities::ICE_GROUND);
    EXPECT_EQ(Ground(45, 30), Entities::ICE_GROUND);
}

INSTANTIATE_TEST_SUITE_P(Gestures, QuickTapTest,
                         ::testing::Values(Gesture::HeldClick, Gesture::QuickClick,
                                           Gesture::HeldTouch, Gesture::QuickTouch),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
}  // namespace dg::testing
