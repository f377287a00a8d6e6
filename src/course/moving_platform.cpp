/*
 * Moves a node along the nonzero cells of a rail grid and spins it by elapsed time. Setup puts it
 * on a cell centre, Activate lets it run, and OnFrame interpolates between two cells, asking
 * PickDirection for the next one when a step ends. The grid is kept by pointer, so it must outlive
 * its use here.
 */
#include "course/moving_platform.h"

#include "course/course_layer.h"
#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg {

namespace {
// Both tables share one index: 0 steps towards +y and each next entry turns 45 degrees
// counter-clockwise.
constexpr int kStepX[8] = {0, -1, -1, -1, 0, 1, 1, 1};
constexpr int kStepY[8] = {1, 1, 0, -1, -1, -1, 0, 1};
}  // namespace

Platform::~Platform() = default;

void Platform::SetLayers(std::unique_ptr<CourseLayer> ground, std::unique_ptr<CourseLayer> above) {
    _ground = std::move(ground);
    _above = std::move(above);
}

void Platform::Setup(float z, int x, int y, const Grid* rails, int rotationMultiplier) {
    _z = z;
    _dirIdx = 0;
    _toX = _fromX = x;
    _toY = _fromY = y;
    _rails = rails;
    _width = rails ? rails->Width() : 0;
    _height = rails ? rails->Height() : 0;
    _rotationStart = GameClock::TimePrecise();
    _rotationMultiplier = rotationMultiplier;
    node().localPosition = {x + 0.5f, y + 0.5f, z};
}

void Platform::Activate() {
    _activated = true;
    _rotationStart = GameClock::TimePrecise();
}

void Platform::PickDirection(const Grid& rails, int x, int y, int fromDirIdx, int& nextX,
                             int& nextY, int& nextFromDirIdx) {
    for (int k = 1; k <= DIRECTION_COUNT; ++k) {
        // Coming from index 4, the order tried is 5, 6, 7, 0, 1, 2, 3, 4, so turning back is the
        // last resort.
        int index = (fromDirIdx + k) % DIRECTION_COUNT;
        int d = DIRECTIONS[index];
        int nx = x + kStepX[d], ny = y + kStepY[d];
        if (!rails.Contains(nx, ny)) continue;
        if (rails(nx, ny) != 0) {
            nextX = nx;
            nextY = ny;
            nextFromDirIdx = (index + 4) % DIRECTION_COUNT;
            return;
        }
    }
    nextX = x;
    nextY = y;
    nextFromDirIdx = 0;
}

void Platform::OnFrame() {
    if (!_activated || !_rails) return;
    double now = GameClock::TimePrecise();
    if (now > _endMoveAt) {
        _fromX = _toX;
        _fromY = _toY;
        // fromDirIdx is taken by value, which lets _dirIdx be both input and output.
        PickDirection(*_rails, _fromX, _fromY, _dirIdx, _toX, _toY, _dirIdx);
        _startMoveAt = now;
        _endMoveAt = now + 1.0 / SPEED;
    }
    float t = static_cast<float>((now - _startMoveAt) / (_endMoveAt - _startMoveAt));
    node().localPosition = {_fromX + t * (_toX - _fromX) + 0.5f,
                            _fromY + t * (_toY - _fromY) + 0.5f, _z};
    node().localRotation =
        static_cast<float>(_rotationMultiplier * (now - _rotationStart) * 0.9 * ROTATION_SPEED);
}

}  // namespace dg
