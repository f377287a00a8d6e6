#pragma once

namespace dg {

class Scene;

// A straight road with the car at its start under the tracking camera. With
// `crash` the road stops short and the car falls off it; otherwise it ends
// at the finish. Either way the run ends as in the editor: the camera glides
// to the car, zoomed in and turned, and the focus overlay and rings show.
void BuildCameraDemo(Scene& scene, bool crash);

}  // namespace dg
