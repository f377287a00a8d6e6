#pragma once
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/template.h"

namespace dg {

class Main;

// The authored asset table: templates, sounds and music by name, pictures.
// Later subsystems fill the slots they need; empty slots stay empty.
struct Assets {
    static inline Assets* assets = nullptr;

    // World templates.
    Template car, tutorialNode, bossParticle, bullet, missile;
    std::vector<Template> clouds;
    Template focusOverlay, focusOverlayRing, halo, bossText;

    // UI templates.
    Template mainMenuUI, courseSelectUI, courseEditorUI, courseListUI, submitUI, overlayUI, popupUI,
        tutorialUI, endingUI, puzzlePiece, buttonEffect;

    // Sound clips and music, by generated asset name.
    std::string buttonClip = "button", backButtonClip = "back_button",
                interactionClip = "interaction", lossClip = "loss", winClip = "win",
                puzzlePieceClip = "puzzle_piece", explosionClip = "explosion";

    // Pictures of the editor tutorial's steps.
    SpriteRef editIconTutorial, optionIconTutorial, dragIconTutorial, submitIconTutorial;

    // Instantiates `tmpl` under the UI root, keeping its local layout, and
    // returns the X behaviour of the new node (nullptr when it has none).
    template <class X>
    static X* CreateUI(const Template& tmpl);

    static Node* uiRoot();
};

template <class X>
X* Assets::CreateUI(const Template& tmpl) {
    Node* node = Scene::Current()->Instantiate(tmpl, uiRoot());
    return node->GetBehaviour<X>();
}

}  // namespace dg
