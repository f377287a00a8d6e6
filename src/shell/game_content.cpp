#include "shell/game_content.h"

#include "shell/assets.h"
#include "shell/overlay_ui.h"

namespace dg {

void InitializeGameContent() {
    Assets& a = *Assets::assets;
    a.overlayUI = OverlayUI::Template_();
}

}  // namespace dg
