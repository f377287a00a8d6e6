/*
 * Renders a scene without a window and checks what the backend collected, then writes a PNG and
 * reads it back with stb_image. Rendering gathers the draw list and also runs the overlay, so one
 * Render call is enough to inspect both. Pixels do not exist headless, which is why the PNG writer
 * is tested on its own with a hand-made image.
 */
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>

#include "platform/headless_backend.h"
#include "platform/overlay.h"
#include "platform/render/png_writer.h"
#include "platform/render/sprite_renderer.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"

namespace dg {
namespace {

class Marker : public Behaviour {
  public:
    void OnOverlay() override { Overlay::Label(5, 5, "hello"); }
};

class HeadlessFrameTest : public testing::SceneFixture {};

TEST_F(HeadlessFrameTest, RenderCollectsGeometryAndRunsTheOverlay) {
    HeadlessBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Init({}, error));
    Node* n = scene->CreateNode("Thing");
    n->AddBehaviour<SpriteRenderer>();
    n->AddBehaviour<Marker>();
    // The frame lets the new behaviours start before they are rendered.
    Frame();
    backend.Render(*scene);
    EXPECT_EQ(backend.lastDrawList().commands().size(), 1u);
    ASSERT_EQ(Overlay::calls().size(), 1u);
    EXPECT_EQ(Overlay::calls()[0].text, "hello");
    testing::TempDir dir;
    EXPECT_FALSE(backend.SaveScreenshot(dir.File("never.png"), error));  // no pixels headless
    EXPECT_FALSE(std::filesystem::exists(dir.File("never.png")));
}

TEST(PngWriterTest, WritesOpaquePixelsTopRowFirst) {
    testing::TempDir dir;
    std::filesystem::path path = dir.path() / "shots" / "shot.png";  // the folder is made
    std::vector<uint8_t> rgba = {255, 0, 0,   10,  0, 255, 0, 255,   // top row: red (faint), green
                                 0,   0, 255, 255, 9, 9,   9, 0};    // bottom: blue, grey
    std::string error;
    ASSERT_TRUE(WritePng(path.string(), rgba, 2, 2, error)) << error;
    int w = 0, h = 0, n = 0;
    // The final 4 asks for four channels whatever the file holds, so the index arithmetic below is
    // fixed.
    unsigned char* px = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(px[0], 255);
    EXPECT_EQ(px[3], 255);  // alpha dropped: a screenshot is opaque
    // Two pixels of four bytes fill the top row, so byte 8 starts the bottom one and byte 10 is
    // its blue.
    EXPECT_EQ(px[4 * 2 + 2], 255);
    stbi_image_free(px);
    // A 3 by 2 image would need 24 bytes and the buffer holds 16, so the write must be refused.
    EXPECT_FALSE(WritePng(path.string(), rgba, 3, 2, error));
}

}  // namespace
}  // namespace dg
