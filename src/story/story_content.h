#pragma once

namespace dg {

struct Assets;

// The story's interface templates: the map, the puzzle piece, the ending.
void RegisterStoryTemplates(Assets& assets);

}  // namespace dg
