#pragma once

namespace dg {

class DrawList;
class Scene;

// Anything that draws: sprites, meshes, lines, particles (world space) and
// the UI canvas (screen space). Behaviours that draw also derive from this.
class Renderable {
  public:
    virtual ~Renderable() = default;
    virtual void Submit(DrawList& list) = 0;
};

// Walks the active tree in sibling order and lets every renderable submit.
void CollectDrawList(const Scene& scene, DrawList& list);

}  // namespace dg
