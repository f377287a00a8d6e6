#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/node.h"
#include "support/scene_fixture.h"

namespace dg {
namespace {

bool SameBits(const Affine& a, const Affine& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// root > mid > leaf, each placed, turned and scaled a little.
class SweptWorld : public testing::SceneFixture {
  protected:
    SweptWorld() {
        root = scene->CreateNode("root");
        mid = root->CreateChild("mid", {3, -2, 1}, 30);
        leaf = mid->CreateChild("leaf", {0.5f, 0.25f, -1}, -10);
        root->localPosition = {10, 20, 0};
        mid->localScale = {2, 0.5f, 1};
        other = scene->CreateNode("other");
        other->localPosition = {-7, 4, 2};
        other->localRotation = 90;
    }
    Node::SweptWorld Look(const Node* n) {
        return n->WorldMatrixInSweep(scene->NewTransformSweep());
    }

    Node *root, *mid, *leaf, *other;
};

TEST_F(SweptWorld, StillNodesKeepTheirStampAndMatrix) {
    const Node::SweptWorld first = Look(leaf);
    EXPECT_TRUE(SameBits(first.matrix, leaf->WorldMatrix()));
    for (int i = 0; i < 3; ++i) {
        const Node::SweptWorld again = Look(leaf);
        EXPECT_EQ(again.stamp, first.stamp);
        EXPECT_TRUE(SameBits(again.matrix, first.matrix));
    }
    // A node beside the chain moving is no change of it.
    other->localPosition.x += 1;
    EXPECT_EQ(Look(leaf).stamp, first.stamp);
}

// Every part of every node up the chain, one at a time: the next sweep must
// see the change and give the matrix WorldMatrix composes, to the bit.
TEST_F(SweptWorld, AnyChangeUpTheChainIsSeen) {
    struct Case {
        const char* what;
        std::function<void(Node*)> change;
    };
    const Case cases[] = {
        {"x", [](Node* n) { n->localPosition.x += 0.125f; }},
        {"y", [](Node* n) { n->localPosition.y -= 3; }},
        {"z", [](Node* n) { n->localPosition.z += 1; }},
        {"rotation", [](Node* n) { n->localRotation += 15; }},
        {"scale x", [](Node* n) { n->localScale.x *= 2; }},
        {"scale y", [](Node* n) { n->localScale.y = -n->localScale.y; }},
        {"scale z", [](Node* n) { n->localScale.z = 3; }},
        {"x to -0", [](Node* n) { n->localPosition.x = -0.0f; }},
        {"-0 back to 0", [](Node* n) { n->localPosition.x = 0.0f; }},
        {"parent", [this](Node* n) { n->SetParent(n->parent() ? nullptr : other, false); }},
    };
    for (Node* changed : {root, mid, leaf}) {
        for (const Case& c : cases) {
            const Node::SweptWorld before = Look(leaf);
            c.change(changed);
            const Node::SweptWorld after = Look(leaf);
            EXPECT_NE(after.stamp, before.stamp) << c.what << " of " << changed->name;
            EXPECT_TRUE(SameBits(after.matrix, leaf->WorldMatrix()))
                << c.what << " of " << changed->name;
        }
    }
}

TEST_F(SweptWorld, AChangeUndoneBetweenSweepsGivesTheSameMatrix) {
    const Node::SweptWorld first = Look(leaf);
    mid->localRotation = 75;
    mid->WorldMatrix();  // seen at 75 by someone else in between
    mid->localRotation = 30;
    const Node::SweptWorld again = Look(leaf);
    EXPECT_TRUE(SameBits(again.matrix, first.matrix));
    EXPECT_TRUE(SameBits(again.matrix, leaf->WorldMatrix()));
}

}  // namespace
}  // namespace dg
