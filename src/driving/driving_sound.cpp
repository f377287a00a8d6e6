/*
 * Plays driving's effects through AudioManager, falling back to a fixed clip name while the asset
 * table is null.
 */
#include "driving/driving_sound.h"

#include "presentation/audio_manager.h"
#include "services/assets.h"

namespace dg::driving {

void PlayInteractionSound() {
    AudioManager::PlaySound(Assets::assets ? Assets::assets->interactionClip : "interaction");
}

void PlayExplosionSound() {
    AudioManager::PlaySound(Assets::assets ? Assets::assets->explosionClip : "explosion");
}

}  // namespace dg::driving
