#pragma once
#include <vector>

#include "platform/ui/alignment.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui_behaviour.h"

namespace dg {

class RectTransform;

struct Padding {
    float left = 0, right = 0, top = 0, bottom = 0;
};

// Places the active children of its node (those with a rect transform and
// no ignoring LayoutElement). The canvas's layout pass runs it before laying
// the children out. With fitWidth / fitHeight the node's own size becomes
// what its children need (a list's content grows with its rows).
class LayoutGroup : public UIBehaviour {
  public:
    Padding padding;
    Alignment childAlignment = Alignment::UpperLeft;
    bool fitWidth = false;
    bool fitHeight = false;

    // The size the children need inside a rectangle of the given width.
    virtual Vec2 PreferredSize(float ownWidth) const = 0;
    virtual void Arrange(const Rect& ownRect) = 0;
    // Applies fitWidth / fitHeight to the node's own rect transform.
    void FitSelf(RectTransform& self, const Rect& parentRect) const;

  protected:
    LayoutGroup() : UIBehaviour(UIRole::LayoutGroup) {}
    std::vector<RectTransform*> LayoutChildren() const;
    // Puts a child's rectangle at `topLeft` (from the parent's top-left corner,
    // y down) with the given size, by anchoring it to that corner.
    static void Place(RectTransform& child, const Rect& ownRect, Vec2 topLeft, Vec2 size);
};

// What a child would like to be along one axis (0: width, 1: height).
float PreferredChildSize(const RectTransform& child, int axis, float width);

}  // namespace dg
