#pragma once
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "course/course_layer.h"
#include "course/course_model.h"
#include "course/course_point.h"
#include "course/course_rail_layer.h"
#include "platform/behaviour.h"
#include "platform/ref.h"

namespace dg {

class Platform;

// One course model made live under one node: the ground and above layers,
// the rails and the clamps. The editor edits it; a course is built of them.
class CourseSection : public Behaviour {
  public:
    CourseSection() { _hooks = 0; }
    ~CourseSection() override;

    // A fight band comes with the edges where it meets its neighbours open.
    static CourseSection* Create(Node* parent, const CourseModel& model, bool isBoss,
                                 OpenEdges seams = {});
    void Setup(const CourseModel& course, bool isBoss, OpenEdges seams = {});

    int Width() const { return _width; }
    int Height() const { return _height; }
    CourseModel Copy() const;
    bool IsInBound(int x, int y) const;
    int CountEntity(int minId, int maxId) const;
    void Set(int x, int y, int entityId, int size, bool center, Shape shape, bool replace);
    void Clear(int x, int y, int size, Shape shape);
    Vec2 CourseToWorld(Vec2 local) const;
    Point WorldToCourse(Vec2 world) const;
    void AddFinish();
    void RemoveFinish();
    // Turns every clamp into a moving platform (once, when play begins).
    void ActivateRail();
    void Dispose();

    CourseLayer& groundLayer() const { return *_groundLayer; }
    CourseLayer& aboveLayer() const { return *_aboveLayer; }
    CourseRailLayer& railLayer() const { return *_railLayer; }
    int ClampAt(int x, int y) const { return _clampIds.Get(x, y); }
    std::vector<Platform*> platforms() const;

  private:
    void _AddClamp(int x, int y, int id);
    void _RemoveClamp(int x, int y);
    void _CreatePlatform(int x, int y, int index);

    std::unique_ptr<CourseLayer> _groundLayer, _aboveLayer;
    std::unique_ptr<CourseRailLayer> _railLayer;
    Grid _clampIds;
    std::unordered_map<size_t, Ref<Node>>
        _clamps;  // by cell (x * height + y), only where one stands
    std::vector<Ref<Platform>> _platforms;
    int _width = 0, _height = 0;
};

}  // namespace dg
