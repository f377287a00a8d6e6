#pragma once

namespace dg {

// The drawable size a simulation context sees (steering reads it).
struct ScreenState {
    int width = 1280;
    int height = 720;
    float dpi = 96;
    bool minimised = false;
};

}  // namespace dg
