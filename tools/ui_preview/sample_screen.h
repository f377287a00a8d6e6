#pragma once

namespace dg {
class Scene;
class Canvas;
}  // namespace dg

namespace dg::preview {

// A screen with one of each kind of element: panels and buttons from sliced
// pictures, rich text, a timer, a scrolling list, a grid of tiles and an
// input field.
Canvas* BuildSampleScreen(Scene& scene);

}  // namespace dg::preview
