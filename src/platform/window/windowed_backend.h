#pragma once
#include <memory>

#include "platform/backend.h"

namespace dg {

// The real game: an SDL window with a GL 3.3 core context (GLES 3.0 on
// phones), the Dear ImGui overlay and SDL2_mixer sound. F11 toggles
// fullscreen (and tells WindowRequests::onFullscreenToggled); F12 saves a
// screenshot into the data folder. Init fails with a
// clear message when there is no display.
std::unique_ptr<Backend> CreateWindowedBackend();

}  // namespace dg
