#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "course/background_model.h"
#include "platform/color.h"
#include "platform/math.h"

namespace dg {

class Node;
class Random;
struct Mesh;
struct BackgroundPalette;

// The island layer of a generated background: sandy beaches with a grass
// top, as one vertex-coloured mesh on an "Island" node behind the clouds.
class BackgroundMesh {
  public:
    struct Circle {
        Vec2 position;
        float radius = 0;
    };

    BackgroundMesh(Node& container, const BackgroundModel& model);

    // Sets the sea colour and rebuilds every island from the model (the
    // field's own islands only: a widening is dropped).
    void Regenerate();
    // More islands with centres in x from xMin to xMax (and the field's rows),
    // drawn from `random` the same way as the field's and kept clear of every
    // island already there: a wider window sees sea and islands to its edges.
    void Widen(Random& random, int xMin, int xMax);

    Node* islandNode() const { return _node; }
    const std::vector<Circle>& circles() const { return _circles; }
    const std::vector<Vec3>& vertices() const { return _vertices; }
    const std::vector<uint32_t>& triangles() const { return _tris; }
    const std::vector<Color>& colors() const { return _colors; }

  private:
    void DefineVertices(const BackgroundPalette& palette);
    // Picks islands with centres in [xMin, xMax) and adds those that fit.
    void AddIslands(Random& random, int xMin, int xMax, const BackgroundPalette& palette);
    // Gives the renderer the islands with each beach as a ring around its
    // grass instead of a fan under it: the same picture, without filling
    // every island's area twice.
    void Upload();
    void CreateIsland(Random& random, Vec2 center, float radius, const BackgroundPalette& palette);
    uint32_t AddVertex(Vec2 p, Color c);

    std::shared_ptr<Mesh> _mesh;
    std::vector<Vec3> _vertices;
    std::vector<uint32_t> _tris;
    std::vector<Color> _colors;
    uint32_t _vertIdx = 0;
    std::vector<Circle> _circles;
    // Per island drawn: its first vertex and the length of its outline.
    std::vector<std::pair<uint32_t, uint32_t>> _islandVertices;
    Node* _container;
    Node* _node = nullptr;
    BackgroundModel _model;
};

}  // namespace dg
