#pragma once

namespace dg {

class Scene;

// Sea, a sandy island mesh with a repeating pattern, keys as sprites, a
// laser line, a particle fountain, an overlay label, box and button, and the
// turning cover shape growing from nothing to the whole screen between 1 s
// and 3 s of game time.
void BuildDemoScene(Scene& scene);

}  // namespace dg
