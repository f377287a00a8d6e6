/*
 * Creates a star badge and moves it between two nodes of a container. Show converts both ends to
 * the container's space, places the piece at the start and launches the routine, which plays three
 * timed phases: rise, hold and flight. The ends are read once, so a node that moves later is not
 * followed.
 */
#include "story/puzzle_piece.h"

#include "platform/game_clock.h"
#include "platform/node.h"
#include "platform/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_builder.h"
#include "presentation/audio_manager.h"
#include "presentation/easing.h"
#include "services/assets.h"
#include "services/colors.h"

namespace dg {

namespace {
// Where `node` sits in `container`'s own space.
Vec2 InContainer(const Node& container, const Node& node) {
    // Goes through world space: the node's origin is taken out of its own space, then into the
    // container's.
    return container.InverseTransformPoint(node.TransformPoint({0, 0}));
}
}  // namespace

Template PuzzlePiece::Template_() {
    return Template{"PuzzlePiece", [](Node& root) {
                        auto* rt = root.AddBehaviour<RectTransform>();
                        rt->sizeDelta = {72, 72};
                        const Color c =
                            Colors::colors ? Colors::colors->puzzlePiece : Color::Hex(0xFFB703);
                        Image* back = UI::CreateImage(root, "Back", "circle", Color::Hex(0xFFFFFF),
                                                      {}, {72, 72});
                        back->raycastTarget = false;
                        Image* star = UI::CreateImage(root, "Piece", "icon_star", c, {}, {56, 56});
                        star->preserveAspect = true;
                        star->raycastTarget = false;
                        root.AddBehaviour<PuzzlePiece>();
                    }};
}

PuzzlePiece* PuzzlePiece::Show(Node& container, const Node& start, const Node& target) {
    if (!Assets::assets || !Assets::assets->puzzlePiece) return nullptr;
    Node* node = container.scene().Instantiate(Assets::assets->puzzlePiece, &container);
    PuzzlePiece* piece = node->GetBehaviour<PuzzlePiece>();
    if (!piece) return nullptr;
    piece->_start = InContainer(container, start);
    piece->_middle = piece->_start + Vec2{0, 80};
    piece->_end = InContainer(container, target);
    // Matches the scale at which the routine begins, so that no full-size piece shows before it.
    node->localScale = {0, 0, 0};
    if (auto* rt = node->GetBehaviour<RectTransform>()) rt->anchoredPosition = piece->_start;
    piece->StartRoutine(piece->Routine());
    return piece;
}

// The return type is qualified because inside the class the method's own name hides it.
dg::Routine PuzzlePiece::Routine() {
    auto* rt = node().GetBehaviour<RectTransform>();
    auto place = [&](Vec2 p, float scale, float rotation) {
        if (rt) rt->anchoredPosition = p;
        node().localScale = {scale, scale, scale};
        node().localRotation = rotation;
    };
    const double t0 = GameClock::TimePrecise();
    // Progress follows the clock, not a frame count: 0.25 s into the 0.5 s phase, t is 0.5. The
    // times are subtracted as doubles before narrowing to float, which keeps small steps exact
    // enough when the clock is large.
    for (float t = 0; (t = static_cast<float>(GameClock::TimePrecise() - t0) / APPEARANCE) < 1;) {
        const float e = Easing::Exponential::Out(t);
        place(_start + (_middle - _start) * e, e, e * 360);
        co_await NextFrame();
    }
    // The loop stops before drawing t = 1, so the exact end pose is set here; a full turn of 360
    // looks the same as 0.
    place(_middle, 1, 0);
    if (Assets::assets) AudioManager::PlaySound(Assets::assets->puzzlePieceClip);
    const double held = GameClock::TimePrecise();
    while (GameClock::TimePrecise() - held < WAIT) co_await NextFrame();
    const double t2 = GameClock::TimePrecise();
    for (float t = 0; (t = static_cast<float>(GameClock::TimePrecise() - t2) / MOVE) < 1;) {
        // The added term is a parabola that is 0 at both ends and highest halfway, at 300 * 0.5 *
        // 0.5 = 75 above the straight line.
        place(_middle + (_end - _middle) * t + Vec2{0, 300 * t * (1 - t)}, 1 - t, 0);
        co_await NextFrame();
    }
}

}  // namespace dg
