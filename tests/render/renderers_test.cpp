/*
 * Puts renderers on the nodes of a test scene, collects the scene into a draw list and checks the
 * commands, vertices and draw order that come out. Nothing is drawn: the list is the whole result.
 * A list is a snapshot, so a test that changes a renderer must collect again to see the effect.
 * The names of sorting layers are shared by the whole process, so the test that adds one runs in a
 * fixture of its own that resets them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/log.h"
#include "platform/render/draw_list.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderable.h"
#include "platform/render/sorting_layers.h"
#include "platform/render/sprite_renderer.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class RenderersTest : public testing::SceneFixture {
  protected:
    DrawList Collect() {
        DrawList list;
        CollectDrawList(*scene, list);
        return list;
    }
};

// Takes the index of a vertex in the whole list, not within a command; the tests using it submit a
// single renderer.
Vec2 At(const DrawList& list, size_t i) {
    return {list.vertices()[i].x, list.vertices()[i].y};
}

TEST_F(RenderersTest, SpriteCornersFollowSizePivotAndTransform) {
    Node* n = scene->CreateNode("Sprite");
    n->localPosition = {10, 20, -1};
    n->localRotation = 90;
    auto* s = n->AddBehaviour<SpriteRenderer>();
    s->size = {2, 1};
    s->pivot = {0, 0};
    s->color = Color::Hex(0xFFC93C);
    DrawList list = Collect();
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_FLOAT_EQ(list.commands()[0].depth, -1);
    // Bottom-left at the node; the 2-wide side now points up.
    EXPECT_NEAR(At(list, 0).x, 10, 1e-4);
    EXPECT_NEAR(At(list, 0).y, 20, 1e-4);
    // Corner 1 is the bottom right, (2, 0) from the pivot; a quarter turn counter-clockwise makes
    // that (0, 2), so it lands on (10, 22).
    EXPECT_NEAR(At(list, 1).x, 10, 1e-4);
    EXPECT_NEAR(At(list, 1).y, 22, 1e-4);
    EXPECT_EQ(list.vertices()[0].r, 0xFF);
    EXPECT_EQ(list.vertices()[0].g, 0xC9);
}

TEST_F(RenderersTest, SpriteFlipsSwapTextureCoordinates) {
    auto* s = scene->CreateNode("Sprite")->AddBehaviour<SpriteRenderer>();
    s->flipX = true;
    DrawList list = Collect();
    // Vertex 0 is the bottom-left corner, at (0, 0) in the texture when nothing is flipped. Each
    // flip must change its own coordinate and leave the other alone.
    EXPECT_EQ(list.vertices()[0].u, 1);
    EXPECT_EQ(list.vertices()[0].v, 0);
    s->flipX = false;
    s->flipY = true;
    list = Collect();
    EXPECT_EQ(list.vertices()[0].u, 0);
    EXPECT_EQ(list.vertices()[0].v, 1);
}

TEST_F(RenderersTest, SortingLayerThenOrderThenDepthDecideDrawOrder) {
    struct Placed {
        const char* layer;
        int order;
        float z;
    };
    // Submitted in scrambled order; expected draw order is the index in `want`.
    const Placed sprites[] = {{"Foreground", 0, 0},
                              {"Default", 1, 0},
                              {"Default", 0, -2},
                              {"Background", 5, 0},
                              {"Default", 0, 3}};
    // Background comes first in spite of its order 5, because the layer outranks the order. Within
    // Default, order 0 goes before order 1, and of the two with order 0 the one at z = 3 is drawn
    // before the one at z = -2. Foreground ends on top.
    const int want[] = {4, 3, 2, 0, 1};  // draw position of each sprite
    for (const Placed& sp : sprites) {
        Node* n = scene->CreateNode(sp.layer);
        n->localPosition.z = sp.z;
        auto* s = n->AddBehaviour<SpriteRenderer>();
        s->SetSortingLayer(sp.layer);
        s->order = sp.order;
    }
    DrawList list = Collect();
    // Entry k is the index of the command drawn k-th, and the commands stand in the order the
    // sprites were created, so sprite i is looked up at position want[i].
    auto order = list.SortedOrder();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(order[want[i]], static_cast<uint32_t>(i)) << i;
}

// Each sprite has just one reason to be left out: zero alpha, an inactive node or a disabled
// behaviour. If one of these checks failed, its command would show up in the list.
TEST_F(RenderersTest, InvisibleOrInactiveRenderersSubmitNothing) {
    auto* hidden = scene->CreateNode("Clear")->AddBehaviour<SpriteRenderer>();
    hidden->color.a = 0;
    Node* off = scene->CreateNode("Off");
    off->AddBehaviour<SpriteRenderer>();
    off->SetActive(false);
    scene->CreateNode("Disabled")->AddBehaviour<SpriteRenderer>()->SetEnabled(false);
    EXPECT_TRUE(Collect().commands().empty());
}

TEST_F(RenderersTest, MeshKeepsBothWindingsAndMultipliesColours) {
    auto* r = scene->CreateNode("Mesh")->AddBehaviour<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    r->mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    r->mesh->colors = {Color{1, 0, 0, 1}, Color{1, 0, 0, 1}, Color{1, 0, 0, 1}, Color{1, 0, 0, 1}};
    r->mesh->uv = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
    r->mesh->triangles = {0, 1, 2, 1, 2, 3};  // counter-clockwise, then clockwise
    r->color = Color{0.5f, 1, 1, 1};
    DrawList list = Collect();
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].indexCount, 6u);
    // The texture coordinates run to 4, past the picture's edge, so the command must ask for a
    // repeating texture; the vertices keep the 4 unwrapped.
    EXPECT_TRUE(list.commands()[0].repeat);
    // Red is 1 * 0.5, and 127.5 rounds up to 128; green stays 0 because the mesh has none for the
    // tint to scale.
    EXPECT_EQ(list.vertices()[0].r, 128);
    EXPECT_EQ(list.vertices()[0].g, 0);
    EXPECT_EQ(list.vertices()[3].u, 4);
}

// A joined copy goes stale when its mesh is rebuilt in place: MeshChanged
// must make the next draw show the new mesh, not the old one.
TEST_F(RenderersTest, JoinedMeshFollowsTheMeshItWasMadeFrom) {
    auto* r = scene->CreateNode("Fill")->AddBehaviour<MeshRenderer>();
    r->joinRectangles = true;
    r->mesh = std::make_shared<Mesh>();
    auto row = [&](int quads) {
        // Looks up r->mesh on each call, so after the pointer is replaced below, the new mesh is
        // the one filled. The row ends at x = 0.5 * quads.
        Mesh& m = *r->mesh;
        m.Clear();
        for (int i = 0; i < quads; ++i) {
            const uint32_t b = static_cast<uint32_t>(m.vertices.size());
            const float x = 0.5f * static_cast<float>(i);
            for (Vec2 p : {Vec2{x, 0}, Vec2{x + 0.5f, 0}, Vec2{x + 0.5f, 2}, Vec2{x, 2}})
                m.vertices.push_back({p, 0});
            for (uint32_t k : {0u, 1u, 2u, 2u, 3u, 0u}) m.triangles.push_back(b + k);
        }
    };
    auto widest = [&] {
        const DrawList list = Collect();
        float most = 0;
        for (const DrawVertex& v : list.vertices()) most = std::max(most, v.x);
        return most;
    };
    row(2);
    EXPECT_NEAR(widest(), 1, 1e-5);
    row(4);
    r->MeshChanged();
    EXPECT_NEAR(widest(), 2, 1e-5);
    // The copy still holds four quads when row(6) refills it, but no draw comes in between. The
    // changed pointer alone must make the joined copy stale, giving 6 * 0.5 = 3.
    r->mesh = std::make_shared<Mesh>(*r->mesh);  // a new mesh needs no call
    row(6);
    EXPECT_NEAR(widest(), 3, 1e-5);
}

TEST_F(RenderersTest, MeshWithBadTrianglesIsReportedOnceAndSkipped) {
    LogCapture log;
    auto* r = scene->CreateNode("Broken")->AddBehaviour<MeshRenderer>();
    r->mesh = std::make_shared<Mesh>();
    r->mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // Index 3 is past the last of three vertices, and two indices make no whole triangle. Each
    // fault is collected twice, yet the four skipped draws may log only one error in all, even
    // though the second fault is of another kind.
    for (auto tris : {std::vector<uint32_t>{0, 1, 3}, std::vector<uint32_t>{0, 1}}) {
        r->mesh->triangles = tris;
        EXPECT_TRUE(Collect().commands().empty());
        EXPECT_TRUE(Collect().commands().empty());
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST_F(RenderersTest, LineIsAsWideAsAskedAcrossItsDirection) {
    auto* l = scene->CreateNode("Line")->AddBehaviour<LineRenderer>();
    l->SetPositions({0, 0, 0}, {4, 0, 0});
    l->startWidth = 1;
    l->endWidth = 0.5f;
    DrawList list = Collect();
    ASSERT_EQ(list.vertices().size(), 4u);
    // The corners go round the line: 0 and 3 at the start, 1 and 2 at the end. Each lies half the
    // width from the centre, so 0.5 at the start and 0.25 at the end.
    EXPECT_NEAR(At(list, 0).y, -0.5f, 1e-5);
    EXPECT_NEAR(At(list, 3).y, 0.5f, 1e-5);
    EXPECT_NEAR(At(list, 1).y, -0.25f, 1e-5);
    EXPECT_NEAR(At(list, 2).x, 4, 1e-5);
    l->SetPositions({1, 1, 0}, {1, 1, 0});  // no length, no direction
    EXPECT_TRUE(Collect().commands().empty());
}

TEST_F(RenderersTest, LocalSpaceLineFollowsItsNode) {
    Node* n = scene->CreateNode("Turret");
    n->localPosition = {5, 5, 0};
    n->localRotation = 90;
    auto* l = n->AddBehaviour<LineRenderer>();
    l->useWorldSpace = false;
    l->SetPositions({0, 0, 0}, {0, 2, 0});
    DrawList list = Collect();
    // The end (0, 2) turns to (-2, 0) and moves with the node to (3, 5). The vertex sits beside
    // the centre line by half the width, which here points along y, hence the looser tolerance
    // there.
    EXPECT_NEAR(At(list, 1).x, 3, 1e-4);  // local up turned to world left
    EXPECT_NEAR(At(list, 1).y, 5, 0.06);
}

// Layers added at run time stay for the whole process: start from the known ones.
class SortingLayersTest : public ::testing::Test {
  protected:
    // Resetting before drops layers that earlier tests added; resetting after keeps this test's
    // layer from later ones.
    SortingLayersTest() { SortingLayers::Reset(); }
    ~SortingLayersTest() override { SortingLayers::Reset(); }
};

TEST_F(SortingLayersTest, KnownLayersAreOrderedAndNewOnesGoOnTop) {
    EXPECT_LT(SortingLayers::Id("Background"), SortingLayers::Id("Default"));
    EXPECT_EQ(SortingLayers::Id("Default"), SortingLayers::kDefault);
    EXPECT_LT(SortingLayers::Id("Particle"), SortingLayers::Id("OverParticle"));
    EXPECT_LT(SortingLayers::Id("Foreground"), SortingLayers::Id("UI"));
    LogCapture log;
    int fresh = SortingLayers::Id("SomethingNew");
    EXPECT_GT(fresh, SortingLayers::Id("UI"));
    // Asking again must find the layer just added: a second entry would get another number and a
    // second warning.
    EXPECT_EQ(SortingLayers::Id("SomethingNew"), fresh);
    EXPECT_EQ(SortingLayers::Name(fresh), "SomethingNew");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

}  // namespace
}  // namespace dg
