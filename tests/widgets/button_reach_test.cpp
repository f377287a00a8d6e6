#include <gtest/gtest.h>

#include "platform/ui/rect_transform.h"
#include "presentation/button_builder.h"
#include "presentation/press_button.h"
#include "ui_fixture.h"

namespace dg {
namespace {

class ButtonReachTest : public testing::UIFixture {};

// Every point of the drawn face answers, the strip along its top edge
// included, at each press depth; a point just past the face does not.
TEST_F(ButtonReachTest, TheWholeDrawnFaceAnswers) {
    struct Spot {
        const char* name;
        float across;  // 0 left edge .. 1 right edge of the face
        float below;   // pixels below the face's top edge (negative: above it)
        int clicks;
    };
    const Spot spots[] = {
        {"top strip, middle", 0.5f, 1, 1},   {"top strip, left", 0.1f, 1, 1},
        {"top strip, right", 0.9f, 1, 1},    {"four units down", 0.5f, 4, 1},
        {"middle of the face", 0.5f, 40, 1}, {"just above the face", 0.5f, -3, 0},
    };
    for (float depth : {1.0f, 2.0f, 3.0f}) {
        for (const Spot& s : spots) {
            ButtonStyle style;
            style.caption = "Go";
            style.depthFactor = depth;
            PressButton* b = CreatePressButton(canvas->node(), "Button", {0.5f, 0.5f}, {}, style);
            int clicks = 0;
            b->onClick.Add([&clicks] { ++clicks; });
            Frame();
            Frame();
            canvas->UpdateLayout();
            Rect face = b->topRect->screenRect();
            Rect under = b->shadowRect->screenRect();
            // Screen rows may run either way: the top is the edge away from the underside.
            bool up = face.y > under.y;
            float top = up ? face.y + face.height : face.y;
            Vec2 p{face.x + s.across * face.width, up ? top - s.below : top + s.below};
            Click(p);
            EXPECT_EQ(clicks, s.clicks) << s.name << " at depth " << depth;
            b->node().Destroy();
            Frame();
        }
    }
}

}  // namespace
}  // namespace dg
