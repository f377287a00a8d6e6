#pragma once

namespace dg {

struct Assets;

// The course and driving content alone, built once: the asset table of a
// world that plays without the game around it (a replay, a check, the
// autopilot). Safe to call from any thread.
Assets& PlayContent();

}  // namespace dg
