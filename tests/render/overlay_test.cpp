/*
 * Runs overlay passes over a scene and checks the calls they record and when a button reports a
 * press. Panel draws a box, a label and a button in its overlay callback and counts the presses.
 * Mouse state is global, so the button test resets it before each case.
 */
#include "platform/overlay.h"

#include <gtest/gtest.h>

#include "platform/input.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class Panel : public Behaviour {
  public:
    int presses = 0;
    void OnOverlay() override {
        Overlay::Box({10, 10, 100, 40}, Color{0, 0, 0, 0.5f});
        Overlay::Label(12, 48, "Reported: 3");
        if (Overlay::Button({200, 10, 80, 30}, "Delete")) ++presses;
    }
};

class OverlayTest : public testing::SceneFixture {
  protected:
    Panel* panel = scene->CreateNode("Panel")->AddBehaviour<Panel>();
    void Pass() {
        // The frame starts the panel first, so that the pass can reach its callback.
        Frame();
        Overlay::Pass(*scene);
    }
};

TEST_F(OverlayTest, RecordsEachPassInOrder) {
    Pass();
    Pass();
    const auto& calls = Overlay::calls();
    ASSERT_EQ(calls.size(), 3u);  // the second pass replaced the first
    EXPECT_EQ(calls[0].kind, Overlay::Call::Kind::Box);
    EXPECT_FLOAT_EQ(calls[0].color.a, 0.5f);
    EXPECT_EQ(calls[1].kind, Overlay::Call::Kind::Label);
    EXPECT_EQ(calls[1].text, "Reported: 3");
    EXPECT_EQ(calls[2].kind, Overlay::Call::Kind::Button);
    EXPECT_FALSE(calls[2].pressed);
}

TEST_F(OverlayTest, ButtonFiresWhenAClickEndsInside) {
    struct Case {
        Vec2 at;
        bool release;
        int presses;
    };
    // The button spans x 200 to 280 and y 10 to 40, edges included, so (280, 40) still counts.
    const Case cases[] = {
        {{240, 25}, true, 1},   // inside, released
        {{240, 25}, false, 0},  // inside, still held
        {{100, 25}, true, 0},   // released elsewhere
        {{280, 40}, true, 1},   // on the corner
    };
    Frame();  // the panel starts
    for (const Case& c : cases) {
        panel->presses = 0;
        Input::Reset();
        Input::SetMousePosition(c.at);
        Input::SetMouseButton(kMouseLeft, true);
        Overlay::Pass(*scene);
        // Press and release need a pass each, with a new input frame between them, so that the
        // second pass sees the change of state. A button still held there gives no press.
        Input::BeginFrame();
        if (c.release) Input::SetMouseButton(kMouseLeft, false);
        Overlay::Pass(*scene);
        EXPECT_EQ(panel->presses, c.presses) << c.at.x << "," << c.at.y;
    }
}

TEST_F(OverlayTest, InactivePanelsDrawNothing) {
    panel->node().SetActive(false);
    Pass();
    EXPECT_TRUE(Overlay::calls().empty());
}

}  // namespace
}  // namespace dg
