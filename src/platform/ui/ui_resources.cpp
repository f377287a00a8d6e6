/*
 * Empties three shared stores in one call, the atlas last, after its users.
 */
#include "platform/ui/ui_resources.h"

#include "platform/ui/font.h"
#include "platform/ui/ui_atlas.h"
#include "platform/ui/ui_sprites.h"

namespace dg::UI {

void ResetResources() {
    Fonts::Reset();
    UISprites::Reset();
    UIAtlas::Reset();
}

}  // namespace dg::UI
