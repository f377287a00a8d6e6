/*
 * Turns a node's mesh into tinted world-space vertices and adds them to the draw list as one
 * command, taking the geometry either from the mesh itself or from a cached joined copy.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/log.h"
#include "platform/node.h"
#include "platform/render/mesh_merge.h"

namespace dg {

bool Mesh::Valid() const {
    if (triangles.size() % 3 != 0) return false;
    for (uint32_t i : triangles)
        if (i >= vertices.size()) return false;
    return true;
}

const Mesh& MeshRenderer::Drawn() {
    if (!joinRectangles) return *mesh;
    // The cache is matched by the mesh's address, so pointing `mesh` at another object rebuilds
    // it, while an edit in place does not.
    if (!_joined || _joinedFrom != mesh.get()) {
        _joined = std::make_shared<Mesh>(MergedRectangles(*mesh));
        _joinedFrom = mesh.get();
    }
    return *_joined;
}

void MeshRenderer::Submit(DrawList& list) {
    if (!mesh || mesh->triangles.empty()) return;
    const Mesh& m = *mesh;
    // Checked at each submit, before any index is used; the error is logged once per renderer
    // because _warned is never reset.
    if (!m.Valid()) {
        if (!_warned)
            Log::Error("mesh on node \"" + node().name + "\" has bad triangles; not drawn");
        _warned = true;
        return;
    }
    const Mesh& drawn = Drawn();
    Affine t = node().WorldMatrix();
    // An array that does not have one entry per vertex is ignored as a whole.
    bool hasColors = drawn.colors.size() == drawn.vertices.size();
    bool hasUv = drawn.uv.size() == drawn.vertices.size();
    _scratch.resize(drawn.vertices.size());
    for (size_t i = 0; i < drawn.vertices.size(); ++i) {
        Color c = hasColors ? drawn.colors[i] : Color{};
        c = {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a};
        _scratch[i] = MakeVertex(t.Apply(drawn.vertices[i]), hasUv ? drawn.uv[i] : Vec2{}, c);
    }
    list.Add(Command(texture, repeat, t.tz), _scratch.data(), _scratch.size(),
             drawn.triangles.data(), drawn.triangles.size());
}

}  // namespace dg
