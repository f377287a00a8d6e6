#pragma once
#include "platform/math.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class Node;

// Where a UI element sits inside its parent's rectangle, in canvas units.
// The anchors are fractions of the parent's rectangle; the element's edges
// sit at the anchors plus sizeDelta, and anchoredPosition moves its pivot
// away from the anchor reference point. The canvas's layout pass writes the
// result into the node's localPosition (x, y), so the node's rotation and
// scale still apply on top: a scaled node scales its rectangle and children.
class RectTransform : public UIBehaviour {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};

    RectTransform() : UIBehaviour(UIRole::RectTransform) {}

    // The rectangle in the node's own space (the pivot at the origin), from
    // the current fields of this element and its ancestors.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // Bounding box on screen, pixels (bottom-left origin).
    Rect screenRect() const;

    // Placement inside a parent rectangle given in the parent's own space.
    struct Placement {
        Rect rect;           // in the element's own space
        Vec2 pivotInParent;  // where the pivot lands in the parent's space
    };
    Placement Place(const Rect& parentRect) const;

    // Conveniences.
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    // Fills the parent, inset by `inset` canvas units on every side.
    void Stretch(float inset = 0);
    // Sets the size while keeping the anchors (sizeDelta absorbs the anchor span).
    void SetSize(Vec2 size, const Rect& parentRect);

    // The rectangle computed by the last layout pass (own space).
    const Rect& laidOutRect() const { return _laidOut; }

  private:
    friend class Canvas;
    Rect _laidOut;
};

// The rectangle of any UI node in its own space: a canvas's full rectangle,
// a rect transform's rectangle, or, for a plain node, its parent's rectangle.
Rect NodeRect(const Node& node);
// Maps a node's own space to screen pixels (through its canvas).
Affine ScreenMatrix(const Node& node);
Vec2 ScreenToLocal(const Node& node, Vec2 pixel);
Vec2 LocalToScreen(const Node& node, Vec2 local);

}  // namespace dg
