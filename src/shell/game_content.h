#pragma once

namespace dg {

// Builds the entity catalog and the story map, and fills the asset tables'
// templates. Called once by Main at start-up.
void InitializeGameContent();

}  // namespace dg
