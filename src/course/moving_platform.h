#pragma once
#include <memory>

#include "course/grid.h"
#include "platform/behaviour.h"

namespace dg {

struct PieceState;

class CourseLayer;

// A patch of ground cut out around a clamp that travels along the rails:
// one cell per 1 / SPEED seconds, reversing at rail ends and taking the first
// rail counter-clockwise at junctions; turning clamps spin it as it goes.
class Platform : public Behaviour {
    // A world snapshot carries its state.
    friend struct dg::PieceState;

  public:
    static constexpr float SPEED = 1.7999999523162842f;
    static constexpr float ROTATION_SPEED = 20.0f;
    static constexpr int DIRECTIONS[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static constexpr int DIRECTION_COUNT = 8;

    Platform() { _hooks = kFrameHook; }
    ~Platform() override;

    void Setup(float z, int x, int y, const Grid* rails, int rotationMultiplier);
    void Activate();
    void OnFrame() override;

    // The next rail cell from (x, y), coming from direction index fromDirIdx.
    static void PickDirection(const Grid& rails, int x, int y, int fromDirIdx, int& nextX,
                              int& nextY, int& nextFromDirIdx);

    bool activated() const { return _activated; }
    int targetX() const { return _toX; }
    int targetY() const { return _toY; }
    // +1 counter-clockwise, -1 clockwise, 0 never turns.
    int rotationMultiplier() const { return _rotationMultiplier; }
    const Grid* rails() const { return _rails; }
    CourseLayer* groundLayer() const { return _ground.get(); }
    CourseLayer* aboveLayer() const { return _above.get(); }
    void SetLayers(std::unique_ptr<CourseLayer> ground, std::unique_ptr<CourseLayer> above);

  private:
    int _dirIdx = 0;
    int _toX = 0, _toY = 0, _fromX = 0, _fromY = 0;
    double _startMoveAt = 0, _endMoveAt = 0;
    const Grid* _rails = nullptr;
    int _width = 0, _height = 0;
    double _rotationStart = 0;
    int _rotationMultiplier = 0;
    float _z = 0;
    bool _activated = false;
    std::unique_ptr<CourseLayer> _ground, _above;
};

}  // namespace dg
