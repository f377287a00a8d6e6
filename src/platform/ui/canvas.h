#pragma once
#include <vector>

#include "platform/render/renderable.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class Scene;

// How a canvas turns its reference resolution into a scale for the screen.
enum class CanvasScaleMode {
    ConstantPixelSize,   // one canvas unit is `constantScale` pixels
    MatchWidthOrHeight,  // blend (in log space) between matching width (0) and height (1)
    Expand,              // the whole reference area stays visible; the canvas grows on one axis
    Shrink,              // the reference area covers the screen; the canvas shrinks on one axis
};

// The root of a UI tree, drawn in screen space after the world. Its node's
// transform is owned by the canvas (a scale to pixels, origin at the bottom
// left of the screen), so node.TransformPoint of a UI node gives pixels when
// the canvas is a scene root. Canvases do not nest.
class Canvas : public UIBehaviour, public Renderable {
  public:
    Vec2 referenceResolution{1080, 1920};
    CanvasScaleMode scaleMode = CanvasScaleMode::Expand;
    float matchWidthOrHeight = 0.5f;
    float constantScale = 1;
    int sortingLayer = 0;
    int sortingOrder = 0;  // later canvases of equal order draw on top

    Canvas() : UIBehaviour(UIRole::Canvas, kCanvasListing) {}

    // Pixels per canvas unit for the current screen (never zero).
    float scaleFactor() const;
    // The canvas rectangle in canvas units: (0, 0) to the screen size / scale.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    Affine pixelMatrix() const;

    // Places every element from its rect transform and layout groups.
    // Drawing, ray casts and text collection run it first; call it yourself
    // to read laid-out positions right after changing the tree.
    void UpdateLayout();
    void Submit(DrawList& list) override;

    static float ComputeScale(Vec2 screen, Vec2 reference, CanvasScaleMode mode, float match,
                              float constant);
    // The live, active canvases of a scene in draw order (bottom first).
    static std::vector<Canvas*> InDrawOrder(const Scene& scene);

  private:
    static void LayoutNode(Node& n, const Rect& parentRect);
};

}  // namespace dg
