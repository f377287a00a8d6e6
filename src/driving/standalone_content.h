#pragma once

namespace dg::driving {

// For programs that run courses without the game's start-up (tools,
// benchmarks, tests): registers a catalog and an asset table of their own,
// filled with the course and driving templates, once.
void EnsureStandaloneContent();

}  // namespace dg::driving
