#pragma once

namespace dg {
class Scene;
}  // namespace dg

namespace dg::driving {

// Builds a busy course, a car on it and a camera that follows the car.
void BuildDemoCourse(Scene& scene);

}  // namespace dg::driving
