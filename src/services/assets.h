#pragma once
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/template.h"
#include "services/background_palette.h"
#include "services/music_model.h"

namespace dg {

class Main;

// The authored asset table: templates, sounds and music by name, pictures.
// Later subsystems fill the slots they need; empty slots stay empty.
struct Assets {
    // The table of this thread: the game's on the main thread; a world that
    // plays on another thread (or with the course and driving content alone)
    // puts its own here while it steps.
    static inline thread_local Assets* assets = nullptr;

    // World templates.
    Template car, tutorialNode, bossParticle, bullet, missile;
    std::vector<Template> clouds;
    Template focusOverlay, focusOverlayRing, halo, bossText;

    // Colours of the generated sea pictures, indexed by BackgroundModel::palette.
    std::vector<BackgroundPalette> palettes;

    // UI templates.
    Template mainMenuUI, courseSelectUI, courseEditorUI, courseListUI, submitUI, overlayUI, popupUI,
        tutorialUI, endingUI, puzzlePiece, buttonEffect, settingsUI;

    // Sound clips and music, by generated asset name.
    std::string buttonClip = "button", backButtonClip = "back_button",
                interactionClip = "interaction", lossClip = "loss", winClip = "win",
                puzzlePieceClip = "puzzle_piece", explosionClip = "explosion";
    MusicModel mainMenuMusic, bossMusic, editorMusic, onlineMusic;
    std::vector<MusicModel> courseMusic;  // indexed by background palette

    // Pictures of the editor tutorial's steps.
    SpriteRef editIconTutorial, optionIconTutorial, dragIconTutorial, submitIconTutorial;

    // Instantiates `tmpl` under the UI root, keeping its local layout, and
    // returns the X behaviour of the new node (nullptr when it has none).
    template <class X>
    static X* CreateUI(const Template& tmpl);

    static Node* uiRoot();

    // Instantiates `tmpl` at `position` moving along `direction` (normalised)
    // at `speed` scaled by the game's 0.9 movement factor. Turrets fire with it.
    static Node* Fire(const Template& tmpl, Vec3 position, Vec2 direction, float speed);
};

template <class X>
X* Assets::CreateUI(const Template& tmpl) {
    Node* node = Scene::Current()->Instantiate(tmpl, uiRoot());
    return node->GetBehaviour<X>();
}

}  // namespace dg
