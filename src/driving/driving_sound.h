#pragma once

namespace dg::driving {

// The effects of the asset table that driving plays.
void PlayInteractionSound();
void PlayExplosionSound();

}  // namespace dg::driving
