/*
 * Drives small interface widgets directly and reads back the rotation, colour, click count, mesh
 * or position they end up with. The widget tests put a behaviour on a node of the fixture's
 * canvas, set its public fields, then call it or let frames run. The round rectangle test needs no
 * scene: it calls the static Build and pins the vertex numbering and the triangle order.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/image.h"
#include "presentation/button_builder.h"
#include "presentation/rate_button.h"
#include "presentation/report_button.h"
#include "presentation/rotating_arrow.h"
#include "presentation/round_rect_graphic.h"
#include "presentation/ui_cloud.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class SmallWidgets : public testing::UIFixture {};

TEST_F(SmallWidgets, RotatingArrowTurnsUpAndDown) {
    Node* n = scene->CreateNode("Arrow", &canvas->node());
    auto* arrow = n->AddBehaviour<RotatingArrow>();
    Frame();
    Frame();
    EXPECT_FLOAT_EQ(n->localRotation, RotatingArrow::DOWN);
    arrow->ShowUp();
    Run(0.1);
    EXPECT_GT(n->localRotation, 100);
    EXPECT_LT(n->localRotation, 260);
    Run(0.15);
    EXPECT_FLOAT_EQ(n->localRotation, RotatingArrow::UP);
    arrow->ShowDown();
    Run(0.25);
    EXPECT_FLOAT_EQ(n->localRotation, RotatingArrow::DOWN);
}

TEST_F(SmallWidgets, RateButtonColoursItsIcon) {
    struct Case {
        bool positive, value;
        Color icon;
    };
    // The positive flag picks between the like and the dislike colour, and only while the value is
    // true; with a false value both kinds fall back to the default Color.
    const Case cases[] = {{true, true, colors.like},
                          {false, true, colors.dislike},
                          {true, false, Color{}},
                          {false, false, Color{}}};
    for (const Case& c : cases) {
        Node* n = scene->CreateNode("Rate", &canvas->node());
        auto* rate = n->AddBehaviour<RateButton>();
        rate->icon = n->AddBehaviour<Image>("icon_like");
        rate->positive = c.positive;
        rate->SetValue(c.value);
        EXPECT_EQ(rate->icon->color, c.icon);
    }
}

TEST_F(SmallWidgets, ReportButtonShowsItsStateAndSharesTheClick) {
    PressButton* button = CreatePressButton(canvas->node(), "Report", {0.5f, 0.5f}, {}, {});
    auto* report = button->node().AddBehaviour<ReportButton>();
    report->button = button;
    report->icon = button->node().AddBehaviour<Image>("icon_report");
    report->SetAsReported(true);
    EXPECT_EQ(report->icon->color, Color{});
    EXPECT_EQ(button->topGraphic->color, colors.report);
    report->SetAsReported(false);
    EXPECT_EQ(report->icon->color, (Color{0, 0, 0, 1}));
    EXPECT_EQ(button->topGraphic->color, Color{});

    int clicks = 0;
    auto id = report->AddClick([&] { ++clicks; });
    // Handlers added through the report button hang on the press button's own onClick, so the
    // first Invoke counts and the second, after RemoveClick, does not.
    button->onClick.Invoke();
    report->RemoveClick(id);
    button->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
}

TEST(RoundRect, VertexAndTriangleLayout) {
    const Rect rect{-50, -20, 100, 40};  // pivot at the centre
    const float r = 10;
    for (bool hasTop : {true, false}) {
        auto s = RoundRectGraphic::Build(rect, r, hasTop);
        // The count is the same with or without a top: 12 band vertices, then four arcs of 20
        // points starting at 12, 32, 52 and 72. Only the triangles differ, 90 against 46.
        ASSERT_EQ(s.vertices.size(), 92u);
        // 2 per band, 21 per corner fan; no top band or top corners without a top.
        EXPECT_EQ(s.triangles.size() / 3, hasTop ? 6u + 4 * 21 : 4u + 2 * 21);
        for (uint32_t i : s.triangles) EXPECT_LT(i, 92u);
        float rt = hasTop ? r : 0;
        EXPECT_EQ(s.vertices[1], (Vec2{-50, 20 - rt}));
        EXPECT_EQ(s.vertices[3], (Vec2{50, -20 + r}));
        EXPECT_EQ(s.vertices[5], (Vec2{-40, 20}));
        EXPECT_EQ(s.vertices[9], (Vec2{-40, -20}));
        // The first and last arc points, a 21st of a quarter turn from the bands.
        struct Arc {
            uint32_t first;
            Vec2 center;
            float degrees;
        };
        // Twenty points split the quarter turn into 21 parts of about 4.29 degrees. The ends of
        // the quarter are band vertices, so index 12 lies at -94.29 degrees and vertex 9 closes
        // the gap at -90.
        const float step = 90.0f / 21;
        const Arc arcs[] = {{12, {-40, -10}, -90 - step}, {31, {-40, -10}, -180 + step},
                            {32, {40, -10}, -step},       {52, {-40, 10}, 90 + step},
                            {72, {40, 10}, step},         {91, {40, 10}, 90 - step}};
        for (const Arc& a : arcs) {
            Vec2 expected =
                a.center + Vec2{std::cos(a.degrees * kDeg2Rad), std::sin(a.degrees * kDeg2Rad)} * r;
            EXPECT_NEAR(s.vertices[a.first].x, expected.x, 1e-4f) << a.first;
            EXPECT_NEAR(s.vertices[a.first].y, expected.y, 1e-4f) << a.first;
        }
    }
    auto s = RoundRectGraphic::Build(rect, r, true);
    // Matches the three indices in exact order, so a triangle with the same corners but another
    // winding or starting vertex does not count.
    auto has = [&](uint32_t a, uint32_t b, uint32_t c) {
        for (size_t i = 0; i < s.triangles.size(); i += 3)
            if (s.triangles[i] == a && s.triangles[i + 1] == b && s.triangles[i + 2] == c)
                return true;
        return false;
    };
    // A fan has 19 triangles between its 20 arc points and one more to a band vertex at each end,
    // 21 in all: around vertex 8 it begins with (8, 9, 12), goes on with (8, 12, 13) and ends at
    // (8, 0, 31).
    EXPECT_TRUE(has(8, 9, 12));
    EXPECT_TRUE(has(8, 0, 31));
    EXPECT_TRUE(has(11, 3, 32));
    EXPECT_TRUE(has(11, 10, 51));
    EXPECT_TRUE(has(4, 5, 52));
    EXPECT_TRUE(has(4, 1, 71));
    EXPECT_TRUE(has(7, 2, 72));
    EXPECT_TRUE(has(7, 6, 91));
    EXPECT_TRUE(has(8, 12, 13));
    EXPECT_TRUE(has(7, 90, 91));
}

}  // namespace
}  // namespace dg

namespace dg {
namespace {

class UICloudTest : public testing::UIFixture {};

TEST_F(UICloudTest, WaitsItsDelayThenSweepsAwayAndHides) {
    struct Case {
        bool left;
        float sign;
    };
    for (const Case c : {Case{true, -1}, Case{false, 1}}) {
        RectTransform* rt =
            UI::CreateRect(canvas->node(), "Cloud", {0.5f, 0.5f}, {10, 20}, {200, 100});
        auto* cloud = rt->node().AddBehaviour<UICloud>();
        cloud->left = c.left;
        cloud->delay = 0.5f;
        Frame();
        const float start = GameClock::Time();
        Run(0.4);
        EXPECT_EQ(rt->anchoredPosition, (Vec2{10, 20}));
        // Now 0.6 s have passed, about 0.1 s beyond the delay, which is some 90 to 110 units of
        // travel.
        Run(0.2);
        float moved = rt->anchoredPosition.x - 10;
        float expected = c.sign * cloud->speed() * (GameClock::Time() - start - 0.5f);
        // The slack is the distance covered in a sixtieth of a second plus one unit, 16 at a speed
        // of 900, since the delay can run out between two frames.
        EXPECT_NEAR(moved, expected, cloud->speed() / 60 + 1);
        EXPECT_GE(cloud->speed(), 900);
        EXPECT_LE(cloud->speed(), 1100);
        EXPECT_EQ(rt->anchoredPosition.y, 20);
        Run(1.0);  // past the edge of a 720-wide screen
        EXPECT_FALSE(rt->node().activeSelf());
    }
}

}  // namespace
}  // namespace dg
