#pragma once

namespace dg::UI {

// Forgets the UI atlas, the loaded UI pictures and the fonts' glyphs together
// (their entries point into one another): for tests and a full reload.
void ResetResources();

}  // namespace dg::UI
