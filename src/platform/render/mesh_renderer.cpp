/*
 * Checks a mesh, then copies it into the draw list with its vertices moved to world space and
 * tinted.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/log.h"
#include "platform/node.h"

namespace dg {

bool Mesh::Valid() const {
    if (triangles.size() % 3 != 0) return false;
    for (uint32_t i : triangles)
        if (i >= vertices.size()) return false;
    return true;
}

void MeshRenderer::Submit(DrawList& list) {
    if (!mesh || mesh->triangles.empty()) return;
    const Mesh& m = *mesh;
    if (!m.Valid()) {
        // A bad mesh is tested at each submit but logged once per renderer, since _warned is not
        // cleared when the mesh changes.
        if (!_warned)
            Log::Error("mesh on node \"" + node().name + "\" has bad triangles; not drawn");
        _warned = true;
        return;
    }
    Affine t = node().WorldMatrix();
    // Colours and coordinates count only when there is one per vertex; a list of another length is
    // ignored whole.
    bool hasColors = m.colors.size() == m.vertices.size();
    bool hasUv = m.uv.size() == m.vertices.size();
    _scratch.resize(m.vertices.size());
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        Color c = hasColors ? m.colors[i] : Color{};
        c = {c.r * color.r, c.g * color.g, c.b * color.b, c.a * color.a};
        _scratch[i] = MakeVertex(t.Apply(m.vertices[i]), hasUv ? m.uv[i] : Vec2{}, c);
    }
    list.Add(Command(texture, repeat, t.tz), _scratch.data(), _scratch.size(), m.triangles.data(),
             m.triangles.size());
}

}  // namespace dg
