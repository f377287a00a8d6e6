#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/node.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/renderable.h"
#include "platform/screen.h"
#include "support/game_fixture.h"

namespace dg {
namespace {

class PortraitMenuTest : public testing::GameFixture {
  protected:
    ~PortraitMenuTest() override { Screen::Set(1280, 720); }

    // A fingerprint of everything the frame draws: every visible vertex
    // (rounded to a hundredth of a pixel or unit) and its colour, in
    // submission order, plus the camera's framing and the sea. Texture
    // coordinates stay out: where a glyph lands in the shared atlas depends
    // on what was drawn before.
    uint64_t Fingerprint() {
        DrawList list;
        CollectDrawList(*scene, list);
        uint64_t h = 1469598103934665603ull;
        auto mix = [&h](int64_t v) {
            for (int i = 0; i < 8; ++i) {
                h ^= static_cast<uint64_t>(v >> (8 * i)) & 0xFF;
                h *= 1099511628211ull;
            }
        };
        auto q = [](float v) { return static_cast<int64_t>(std::lround(v * 100)); };
        for (const DrawCommand& c : list.commands()) {
            for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
                const DrawVertex& v = list.vertices()[list.indices()[i]];
                if (v.a == 0) continue;  // invisible hit areas do not count
                mix(static_cast<int64_t>(c.space));
                mix(q(v.x));
                mix(q(v.y));
                mix(q(v.z));
                mix((v.r << 24) | (v.g << 16) | (v.b << 8) | v.a);
            }
        }
        if (Camera* camera = Camera::main()) {
            mix(q(camera->orthographicSize));
            mix(q(camera->node().WorldPosition().x));
            mix(q(camera->node().WorldPosition().y));
            mix(q(camera->clearColor.r));
            mix(q(camera->clearColor.g));
            mix(q(camera->clearColor.b));
        }
        return h;
    }
};

TEST_F(PortraitMenuTest, PhonePortraitLooksAsItAlwaysDid) {
    Screen::Set(720, 1280);
    StartGame();
    std::vector<uint64_t> prints;
    // As it opens, while the clouds sweep off the title, and at rest.
    for (int frame : {1, 30, 120}) {
        while (GameClock::FrameCount() < frame) Frame();
        prints.push_back(Fingerprint());
    }
    // Taken from the portrait menu as phones have always shown it. A change
    // here means the phone picture changed: only update it on purpose.
    // Last changed when the beaches became rings around the grass instead of
    // fans under it: new geometry, the same picture.
    const std::vector<uint64_t> before = {2226698565493939703ull, 3210841047548675113ull,
                                          14329265134311033158ull};
    EXPECT_EQ(prints, before);
}

}  // namespace
}  // namespace dg
