#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/node.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/screen.h"
#include "presentation/background_mesh.h"
#include "presentation/cloud.h"
#include "presentation/course_background.h"
#include "presentation/menu_background.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class WideMenuTest : public testing::GameFixture {
  protected:
    ~WideMenuTest() override { Screen::Set(1280, 720); }
};

// Island centres and cloud spots of a background, in its own space.
std::vector<Vec2> IslandCentres(const CourseBackground& bg) {
    std::vector<Vec2> out;
    for (const auto& c : bg.islands()->circles()) out.push_back(c.position);
    return out;
}
std::vector<Vec2> CloudSpots(const CourseBackground& bg) {
    std::vector<Vec2> out;
    for (auto& c : bg.node().children())
        if (c->GetBehaviour<Cloud>()) out.push_back(c->localPosition.xy());
    return out;
}

TEST_F(WideMenuTest, WideWindowsShowScenerySideToSide) {
    struct Case {
        int width, height;
    };
    StartGame();
    for (Case c : {Case{1280, 720}, Case{1920, 1080}, Case{2560, 720}, Case{1024, 768}}) {
        Screen::Set(c.width, c.height);
        MenuBackground::Hide();
        MenuBackground::Show();
        Frame();
        const CourseBackground* bg = MenuBackground::current();
        ASSERT_NE(bg, nullptr);
        const float half = MenuBackground::ViewHalfWidth();
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_GT(bg->bands(), 0) << name;
        // The outer fifth of the view on each side, over the rows in view,
        // holds an island and a cloud: no bare sea at the sides.
        const float h = MenuBackground::CAMERA_HALF_HEIGHT;
        for (float side : {-1.0f, 1.0f}) {
            auto inSide = [&](Vec2 p, float reach) {
                float x = p.x * side;
                return x > 0.6f * half - reach && x < half + reach && std::fabs(p.y) < h + reach;
            };
            bool island = false;
            for (const auto& circle : bg->islands()->circles())
                island = island || inSide(circle.position, circle.radius);
            bool cloud = false;
            for (Vec2 p : CloudSpots(*bg)) cloud = cloud || inSide(p, 0);
            EXPECT_TRUE(island) << name << " side " << side;
            EXPECT_TRUE(cloud) << name << " side " << side;
        }
        // The veil covers the whole view.
        const Node* veil = bg->veil();
        float veilHalf = veil->localScale.x / 2;
        EXPECT_LE(veil->localPosition.x - veilHalf, -half) << name;
        EXPECT_GE(veil->localPosition.x + veilHalf, half) << name;
    }
}

TEST_F(WideMenuTest, WideningKeepsTheFieldAndTheSharedRandomSource) {
    StartGame();
    auto make = [&](std::initializer_list<float> widths) {
        Node* n = scene->CreateNode("Probe");
        auto* bg = n->AddBehaviour<CourseBackground>();
        bg->Generate(MenuBackground::Model());
        for (float w : widths) bg->Widen(w);
        uint32_t next = Random::Global().NextU32();
        return std::tuple{bg, next};
    };
    auto [field, fieldNext] = make({});
    auto [wide, wideNext] = make({300});
    auto [grown, grownNext] = make({100, 200, 300});
    EXPECT_EQ(field->bands(), 0);
    EXPECT_EQ(wideNext, fieldNext);  // the draws after the picture are the same
    EXPECT_EQ(grownNext, fieldNext);
    // The field's own islands and clouds come first and are unchanged.
    std::vector<Vec2> fieldIslands = IslandCentres(*field), wideIslands = IslandCentres(*wide);
    ASSERT_GT(wideIslands.size(), fieldIslands.size());
    EXPECT_TRUE(std::equal(fieldIslands.begin(), fieldIslands.end(), wideIslands.begin()));
    std::vector<Vec2> fieldClouds = CloudSpots(*field), wideClouds = CloudSpots(*wide);
    ASSERT_GT(wideClouds.size(), fieldClouds.size());
    EXPECT_TRUE(std::equal(fieldClouds.begin(), fieldClouds.end(), wideClouds.begin()));
    // However the window grew, the same picture.
    EXPECT_EQ(IslandCentres(*grown), wideIslands);
    EXPECT_EQ(CloudSpots(*grown), wideClouds);
    EXPECT_EQ(grown->islands()->vertices().size(), wide->islands()->vertices().size());
    // Widened islands still keep apart from every other.
    const auto& circles = wide->islands()->circles();
    for (size_t i = 0; i < circles.size(); ++i)
        for (size_t j = i + 1; j < circles.size(); ++j)
            EXPECT_GT(Distance(circles[i].position, circles[j].position),
                      circles[i].radius + circles[j].radius);
}

TEST_F(WideMenuTest, APortraitWindowTurnedWideWidensItsSea) {
    Screen::Set(720, 1280);
    StartGame();
    ASSERT_NE(MenuBackground::current(), nullptr);
    EXPECT_EQ(MenuBackground::current()->bands(), 0);
    Screen::Set(1280, 720);
    Frames(2);
    ASSERT_NE(MenuBackground::current(), nullptr);
    EXPECT_GT(MenuBackground::current()->bands(), 0);
}

TEST_F(WideMenuTest, ACameraThatMovedSidewaysStillSeesScenery) {
    StartGame();  // 1280 x 720
    CourseBackground* bg = MenuBackground::current();
    ASSERT_NE(bg, nullptr);
    Camera* camera = Camera::main();
    camera->node().localPosition.x = 400;
    bg->LateUpdate();  // the sea follows three quarters of the way
    Frame();
    // The bands' outer edge, seen from the camera, is past the view's edge.
    float outer = 40 + 80.0f * static_cast<float>(bg->bands());
    float right = bg->node().WorldPosition().x + outer;
    EXPECT_GE(right, 400 + MenuBackground::ViewHalfWidth());
}

}  // namespace
}  // namespace dg
