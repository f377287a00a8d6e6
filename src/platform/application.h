#pragma once

namespace dg {

// Process-wide settings of the running application.
class Application {
  public:
    static int targetFrameRate() { return _targetFrameRate; }
    static void SetTargetFrameRate(int fps) { _targetFrameRate = fps > 0 ? fps : 60; }
    static const char* version() { return DRIFTGRID_VERSION; }

  private:
    static inline int _targetFrameRate = 60;
};

}  // namespace dg
