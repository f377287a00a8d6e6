/*
 * Steps the focus overlay and its rings through frames and reads back their scale, alpha, angle
 * and colours. One fixture builds an overlay from its template and initialises it before each
 * test. The other runs the ring routine on a host behaviour and records each ring in the frame it
 * is first seen. Time passes in whole frames, so checks on moments allow up to one frame of
 * lateness, while end values are mostly compared exactly.
 */
#include "editor/focus_overlay.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "editor/focus_overlay_ring.h"
#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/render/material.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

class FocusOverlayTest : public testing::SceneFixture {
  protected:
    // A failed assertion here keeps the test body from running, so the tests can use overlay
    // without checking it for null.
    void SetUp() override {
        Node* n = scene->Instantiate(FocusOverlay::Template_());
        overlay = n->GetBehaviour<FocusOverlay>();
        ASSERT_NE(overlay, nullptr);
        overlay->Initialize();
        Frame();
    }
    float scale() const { return overlay->material()->GetFloat("_Scale", -1); }
    float angle() const { return overlay->node().WorldRotation(); }
    // Looks at activity in the hierarchy, so an inactive parent counts as hidden too. An empty
    // list would return true.
    bool childrenShown() const {
        for (SpriteRenderer* c : overlay->children)
            if (!c->node().activeInHierarchy()) return false;
        return true;
    }

    FocusOverlay* overlay = nullptr;
};

// Compares pointers, not contents: the overlay's sprite and its children must hold the same
// material object, so that one change of scale reaches them all.
TEST_F(FocusOverlayTest, InitializeGivesEverySpriteOnePrivateMaterial) {
    ASSERT_FALSE(overlay->children.empty());
    const Material* own = overlay->material();
    EXPECT_EQ(overlay->sprite->material.get(), own);
    for (SpriteRenderer* c : overlay->children) EXPECT_EQ(c->material.get(), own);
    // A second overlay's material is its own.
    auto* other = scene->Instantiate(FocusOverlay::Template_())->GetBehaviour<FocusOverlay>();
    // Turned away beforehand, so the angle checked below can only come from Initialize.
    other->node().localRotation = 90;
    other->Initialize();
    EXPECT_NE(other->material(), own);
    EXPECT_EQ(other->node().WorldRotation(), FocusOverlay::ANGLE);
    // Later calls change nothing.
    overlay->Initialize();
    EXPECT_EQ(overlay->material(), own);
    EXPECT_EQ(scale(), 0);
    EXPECT_EQ(overlay->sprite->color.a, 0);
}

// Child k of n gets the share 1 - k / n of the overlay's alpha. With four children and 0.8 that
// would be 0.6, 0.4, 0.2 and 0, so the last child is fully transparent.
TEST_F(FocusOverlayTest, ChildrenAreFainterInSteps) {
    overlay->SetAlpha(0.8f);
    EXPECT_EQ(overlay->sprite->color.a, 0.8f);
    float n = static_cast<float>(overlay->children.size());
    for (size_t i = 0; i < overlay->children.size(); ++i) {
        float k = static_cast<float>(i + 1);
        const Color& c = overlay->children[i]->color;
        EXPECT_NEAR(c.a, (1 - k / n) * 0.8f, 1e-6) << "child " << k;
        // Setting both alphas to 1 leaves only red, green and blue to compare.
        EXPECT_EQ(c.WithAlpha(1), overlay->sprite->color.WithAlpha(1));
    }
}

TEST_F(FocusOverlayTest, SuccessFocusesAfterTheDelayAndTurnsSlowly) {
    overlay->Focus({12, 34}, 0.5f, false);
    // No frame runs between Focus and this reading, so the delay counts from the same moment.
    double startAt = GameClock::TimePrecise() + 0.5;
    EXPECT_EQ(overlay->node().WorldPosition(), (Vec3{12, 34, FocusOverlay::DEPTH}));
    EXPECT_EQ(overlay->sprite->color.WithAlpha(1), (Color{0, 0, 0, 1}));
    EXPECT_TRUE(childrenShown());
    Run(0.45);
    EXPECT_EQ(scale(), 0);  // still waiting
    // The first 0.05 uses up the rest of the delay, which leaves 0.7 seconds for the growth to
    // finish.
    Run(0.05 + 0.6 + 0.1);
    EXPECT_EQ(scale(), 1);
    EXPECT_EQ(overlay->sprite->color.a, FocusOverlay::FOCUS_ALPHA);
    struct Case {
        double after;  // seconds after the delay
    } cases[] = {{0.75}, {1.5}, {4}};
    for (const Case& c : cases) {
        // Runs only the time still missing, so lateness from earlier runs does not add up.
        Run(startAt + c.after - GameClock::TimePrecise());
        float expect =
            FocusOverlay::ANGLE +
            static_cast<float>((GameClock::TimePrecise() - startAt) * FocusOverlay::SPIN_SPEED);
        EXPECT_NEAR(angle(), expect, 1e-3) << c.after;
        // Repeats the check with the speed as a plain number, so a changed SPIN_SPEED is noticed.
        // After 1.5 seconds the turn is 30, give or take one frame's turn of 20 / 60.
        EXPECT_NEAR(angle(), FocusOverlay::ANGLE + c.after * 20, 20.0 / 60 + 1e-3) << c.after;
    }
}

// The four half-second runs cover the delay and 1.5 seconds after it. The exact comparison catches
// even a slight turn.
TEST_F(FocusOverlayTest, FailureStaysStillWithoutChildren) {
    overlay->Focus({5, 6}, 0.5f, true);
    EXPECT_FALSE(childrenShown());
    for (int i = 0; i < 4; ++i) {
        Run(0.5);
        EXPECT_EQ(angle(), FocusOverlay::ANGLE);
    }
    EXPECT_EQ(scale(), 1);
    EXPECT_EQ(overlay->sprite->color.a, FocusOverlay::FOCUS_ALPHA);
    // A later success shows them again.
    overlay->Focus({5, 6}, 0, false);
    EXPECT_TRUE(childrenShown());
}

// The rows run in order on one overlay: cover from hidden, hide from covered, cover again. The
// last row's plain 500 also pins the value of COVER_SCALE.
TEST_F(FocusOverlayTest, CoverAndHideEndOnTheirTargets) {
    struct Case {
        bool cover;
        float scale, alpha;
    } cases[] = {{true, FocusOverlay::COVER_SCALE, 1}, {false, 0, 0}, {true, 500, 1}};
    for (const Case& c : cases) {
        if (c.cover)
            overlay->Cover();
        else
            overlay->Hide();
        Run(FocusOverlay::COVER_TIME + 0.05);
        EXPECT_EQ(scale(), c.scale);
        EXPECT_EQ(overlay->sprite->color.a, c.alpha);
    }
}

// Runs the ring routine on a host and notes each ring as it appears.
class RingTest : public testing::SceneFixture {
  protected:
    // Holds copies, because a ring may be gone by the time the test looks at them.
    struct Seen {
        double at;
        float angle;
        Color color;
    };
    void Watch(double seconds) {
        double end = GameClock::TimePrecise() + seconds;
        // The small margin keeps a rounding error in the clock from adding an extra frame.
        while (GameClock::TimePrecise() + 1e-9 < end) {
            Frame();
            for (FocusOverlayRing* r : scene->FindAll<FocusOverlayRing>()) {
                // The set outlives a single call, so a later Watch adds only rings that no earlier
                // one has seen.
                if (!known.insert(r->node().id()).second) continue;
                seen.push_back({GameClock::TimePrecise(), r->node().WorldRotation(), r->color()});
            }
        }
    }
    // This initialiser runs before SetUp, so it relies on the base class having a scene as soon as
    // it is constructed.
    Behaviour* host = scene->CreateNode("Host")->AddBehaviour<Behaviour>();
    std::set<uint64_t> known;
    std::vector<Seen> seen;
};

TEST_F(RingTest, ARingGrowsFadesAndGoes) {
    FocusOverlayRing* ring = FocusOverlayRing::Create({3, 4}, 10, false);
    ASSERT_NE(ring, nullptr);
    Node& n = ring->node();
    EXPECT_EQ(n.WorldPosition(), (Vec3{3, 4, FocusOverlayRing::DEPTH}));
    EXPECT_EQ(n.WorldRotation(), 25);
    Frame();
    EXPECT_NEAR(n.localScale.x, FocusOverlayRing::START_SCALE, 1e-3);
    EXPECT_NEAR(ring->sprite->color.a, FocusOverlayRing::ALPHA, 1e-3);
    EXPECT_EQ(ring->sprite->color.WithAlpha(1), (Color{1, 1, 1, 1}));
    float lastScale = n.localScale.x;
    Ref<Node> alive(&n);
    for (int i = 0; i < 40 && alive; ++i) {
        Frame();
        // Must stand between the frame and the reads below: the ring can go during that frame, and
        // n and ring do not tell whether it did.
        if (!alive || !alive->isAlive()) break;
        EXPECT_GE(n.localScale.x, lastScale);
        EXPECT_GE(ring->sprite->color.a, 0);
        lastScale = n.localScale.x;
    }
    EXPECT_FALSE(alive && alive->isAlive());
    // The last scale seen alive must be the full one, so the ring may not go before its growth
    // ends.
    EXPECT_NEAR(lastScale, FocusOverlayRing::START_SCALE + FocusOverlayRing::GROWTH, 1e-3);
}

// Five rings come 0.1 seconds and 5 in angle apart, then one a second. The later ones start again
// at 15 and step by 50: 15, 65, 115.
TEST_F(RingTest, SuccessBurstsFiveThenOneEverySecond) {
    RoutineHandle rings = host->StartRoutine(FocusOverlayRing::CreateMultiple({1, 2}, 1, false));
    double start = GameClock::TimePrecise();
    Watch(4.5);
    rings.Stop();
    Watch(2);  // stopped: no more rings
    struct Expect {
        double at;  // after the start
        float angle;
    } expect[] = {{1.0, 15}, {1.1, 20}, {1.2, 25}, {1.3, 30},
                  {1.4, 35}, {2.4, 15}, {3.4, 65}, {4.4, 115}};
    ASSERT_EQ(seen.size(), std::size(expect));
    double previous = start;
    double previousExpect = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        // Each wait ends on the first frame past it.
        double gap = seen[i].at - previous, expectGap = expect[i].at - previousExpect;
        // Gaps are compared instead of times since the start, as each wait can end a frame late
        // and eight such waits could add up to 8 / 60 seconds.
        EXPECT_GE(gap, expectGap - 1e-4);
        EXPECT_LE(gap, expectGap + 1.0 / 60 + 1e-4);
        EXPECT_NEAR(seen[i].angle, expect[i].angle, 1e-4);
        EXPECT_EQ(seen[i].color.WithAlpha(1), (Color{1, 1, 1, 1}));
        previous = seen[i].at;
        previousExpect = expect[i].at;
    }
}

TEST_F(RingTest, FailureMakesOneBlackRingThenOneEverySecondUnturned) {
    RoutineHandle rings = host->StartRoutine(FocusOverlayRing::CreateMultiple({1, 2}, 0.5f, true));
    double start = GameClock::TimePrecise();
    // Ends after the ring at 3.5 and well before one due at 4.5.
    Watch(3.6);
    rings.Stop();
    Watch(2);
    const double expectAt[] = {0.5, 1.5, 2.5, 3.5};
    ASSERT_EQ(seen.size(), std::size(expectAt));
    double previous = start, previousExpect = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        double gap = seen[i].at - previous, expectGap = expectAt[i] - previousExpect;
        EXPECT_GE(gap, expectGap - 1e-4);
        EXPECT_LE(gap, expectGap + 1.0 / 60 + 1e-4);
        EXPECT_EQ(seen[i].angle, FocusOverlayRing::ANGLE);
        EXPECT_EQ(seen[i].color.WithAlpha(1), (Color{0, 0, 0, 1}));
        previous = seen[i].at;
        previousExpect = expectAt[i];
    }
}

}  // namespace
}  // namespace dg
