#pragma once
#include "platform/sim_context.h"

namespace dg {

// The drawable size in pixels, as the simulation context this thread runs
// sees it. Never 0: a minimised window reports its last real size, so
// nothing divides by a zero screen.
class Screen {
  public:
    static int width() { return State().width; }
    static int height() { return State().height; }
    static float dpi() { return State().dpi; }
    static void Set(int w, int h) {
        ScreenState& s = State();
        if (w > 0) s.width = w;
        if (h > 0) s.height = h;
    }
    static void SetDpi(float dpi) { State().dpi = dpi > 0 ? dpi : 96; }
    static bool minimised() { return State().minimised; }
    static void SetMinimised(bool m) { State().minimised = m; }

  private:
    static ScreenState& State() { return SimContext::Current().screen; }
};

}  // namespace dg
