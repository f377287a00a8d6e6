/*
 * Walks the scene depth first, each node before its children, so the submission order that breaks
 * sorting ties follows the tree.
 */
#include "platform/render/renderable.h"

#include "platform/render/draw_list.h"
#include "platform/scene.h"

namespace dg {

namespace {
void Visit(const Node& n, DrawList& list) {
    // Returning here skips the node's whole subtree.
    if (!n.activeInHierarchy() || n.destroyRequested()) return;
    for (auto& b : n.behaviours())
        if (b->enabled())
            if (auto* r = dynamic_cast<Renderable*>(b.get())) r->Submit(list);
    for (auto& c : n.children()) Visit(*c, list);
}
}  // namespace

void CollectDrawList(const Scene& scene, DrawList& list) {
    for (auto& root : scene.roots()) Visit(*root, list);
}

}  // namespace dg
