/*
 * Scatters islands whose circles do not overlap and builds a single mesh of them, each a sand
 * beach around grass. AddIslands picks the circles, CreateIsland turns each into hub and outline
 * vertices in the model's arrays, and Upload derives the mesh from those arrays. Regenerate clears
 * everything first, while Widen keeps the islands there are and adds more. _islandVertices ties
 * the steps together: it holds each island's first vertex and point count, from which Upload finds
 * the parts.
 */
#include "presentation/background_mesh.h"

#include <algorithm>

#include "platform/node.h"
#include "platform/random.h"
#include "platform/render/camera.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "presentation/course_background.h"
#include "presentation/point_convex_model.h"
#include "services/background_palette.h"

namespace dg {

namespace {
constexpr float BEACH_WIDTH = 1.3f;
}

BackgroundMesh::BackgroundMesh(Node& container, const BackgroundModel& model)
    : _mesh(std::make_shared<Mesh>()), _container(&container), _model(model) {
    _node = container.CreateChild("Island");
    _node->localPosition = {0, 0, 5};
    auto* renderer = _node->AddBehaviour<MeshRenderer>();
    renderer->mesh = _mesh;
    renderer->material = std::make_shared<Material>("unlit");
    renderer->SetSortingLayer("Background");
    Regenerate();
}

void BackgroundMesh::Regenerate() {
    const BackgroundPalette& palette = CourseBackground::PaletteFor(_model);
    // The water has no geometry: it is the clear colour seen between the islands.
    if (Camera* camera = Camera::main()) camera->clearColor = palette.waterColor;
    _vertices.clear();
    _colors.clear();
    _tris.clear();
    _circles.clear();
    _islandVertices.clear();
    // Has to restart with the arrays, since AddVertex hands it out as the index into them.
    _vertIdx = 0;
    DefineVertices(palette);
    Upload();
}

// Rebuilds the mesh in full. The model's sand fan becomes a ring here, so no sand triangle lies
// beneath the grass. Grass outline points go in twice, in sand colour and in their own, because a
// colour belongs to a vertex.
void BackgroundMesh::Upload() {
    _mesh->Clear();
    auto& v = _mesh->vertices;
    auto& c = _mesh->colors;
    auto& t = _mesh->triangles;
    for (auto [first, n] : _islandVertices) {
        // The model's island: sand hub, n sand points, grass hub, n grass points.
        const uint32_t sand = first + 1, grass = first + n + 2;
        // For first 0 and n 8, sand is 1 and grass is 10; the grass hub, read below as grass - 1,
        // is 9. The mesh has its own numbering, in which this island's ring starts at base.
        const auto base = static_cast<uint32_t>(v.size());
        // The beach: the sand outline, then the grass outline in sand colour.
        for (uint32_t i = 0; i < n; ++i) {
            v.push_back(_vertices[sand + i]);
            c.push_back(_colors[sand + i]);
        }
        for (uint32_t i = 0; i < n; ++i) {
            v.push_back(_vertices[grass + i]);
            c.push_back(_colors[sand + i]);
        }
        for (uint32_t i = 1; i < n; ++i) {
            const uint32_t outA = base + i - 1, outB = base + i;
            const uint32_t inA = base + n + i - 1, inB = base + n + i;
            t.insert(t.end(), {outA, outB, inB, outA, inB, inA});
        }
        // The grass as the model has it.
        const auto hub = static_cast<uint32_t>(v.size());
        v.push_back(_vertices[grass - 1]);
        c.push_back(_colors[grass - 1]);
        for (uint32_t i = 0; i < n; ++i) {
            v.push_back(_vertices[grass + i]);
            c.push_back(_colors[grass + i]);
            // The hub takes one slot, so point i sits at hub + i + 1 and this triangle spans
            // points i - 1 and i.
            if (i > 0) t.insert(t.end(), {hub, hub + i, hub + i + 1});
        }
    }
}

void BackgroundMesh::DefineVertices(const BackgroundPalette& palette) {
    AddIslands(Random::Global(), -40, 40, palette);
}

void BackgroundMesh::Widen(Random& random, int xMin, int xMax) {
    AddIslands(random, xMin, xMax, CourseBackground::PaletteFor(_model));
    Upload();
}

void BackgroundMesh::AddIslands(Random& random, int xMin, int xMax,
                                const BackgroundPalette& palette) {
    // Circles before this index already have their vertices. They still block new ones, but do not
    // count towards the target and are not built again.
    const size_t first = _circles.size();
    const float target = _model.islandDensity * 30;
    // Bounds the search when space runs out: a density of 2 asks for 60 islands in at most 100
    // tries, a density of 5 for 150 in at most 150.
    const float attempts = std::max(100.0f, target);
    for (int i = 0; static_cast<float>(_circles.size() - first) < target && i < attempts; ++i) {
        // The order of these draws is part of the result: swapping them gives other islands for
        // the same seed.
        float x = static_cast<float>(random.Range(xMin, xMax));
        float y = static_cast<float>(random.Range(-80, 400));
        float radius = _model.islandSize * static_cast<float>(random.Range(30, 60));
        Circle candidate{{x, y}, radius};
        bool clear = std::all_of(_circles.begin(), _circles.end(), [&](const Circle& c) {
            return Distance(c.position, candidate.position) > c.radius + candidate.radius;
        });
        if (clear) _circles.push_back(candidate);
    }
    for (size_t i = first; i < _circles.size(); ++i) {
        const Circle& c = _circles[i];
        // A point-sized island has no outline to draw (and no direction to
        // push its beach out along).
        if (!(c.radius > 0)) continue;
        CreateIsland(random, c.position, c.radius, palette);
    }
}

uint32_t BackgroundMesh::AddVertex(Vec2 p, Color c) {
    _vertices.push_back(Vec3(p, 0));
    _colors.push_back(c);
    return _vertIdx++;
}

void BackgroundMesh::CreateIsland(Random& random, Vec2 center, float radius,
                                  const BackgroundPalette& palette) {
    PointConvexModel outline = PointConvexModel::CreateRandom(center, radius, random);
    const auto& points = outline.points();
    // Must come before the first AddVertex, while _vertIdx is still the index of the sand hub.
    _islandVertices.emplace_back(_vertIdx, static_cast<uint32_t>(points.size()));
    // Sand first, pushed out past the grass on every side: the beach.
    uint32_t hub = AddVertex(center, palette.sandColor);
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 p = points[i];
        // Outline points are relative to the center. A p of (3, 4) has length 5 and moves out by
        // (0.78, 1.04), to length 6.3; a zero p would divide by zero.
        uint32_t index = AddVertex(center + p + p / p.Length() * BEACH_WIDTH, palette.sandColor);
        if (i > 0) _tris.insert(_tris.end(), {hub, index - 1, index});
    }
    hub = AddVertex(center, palette.groundColor);
    for (size_t i = 0; i < points.size(); ++i) {
        uint32_t index = AddVertex(center + points[i], palette.groundColor);
        if (i > 0) _tris.insert(_tris.end(), {hub, index - 1, index});
    }
}

}  // namespace dg
