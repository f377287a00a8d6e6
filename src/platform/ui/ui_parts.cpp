/*
 * Sorts a node's behaviours into one pointer per UI role, in a single pass over the list. Each
 * behaviour gets one dynamic_cast to UIBehaviour; its role then picks the slot.
 */
#include "platform/node.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"

namespace dg {

UIParts GetUIParts(const Node& node) {
    UIParts p;
    for (auto& b : node.behaviours()) {
        auto* ui = dynamic_cast<UIBehaviour*>(b.get());
        // Disabled behaviours are still reported, so callers check enabled() where it matters.
        if (!ui || !ui->isAlive()) continue;
        switch (ui->role()) {
            case UIRole::RectTransform:
                // The static_cast relies on the role: a class that passes this role to UIBehaviour
                // must derive from RectTransform. The same holds for the other cases. An already
                // filled slot is kept, so the first one in the list wins.
                if (!p.rect) p.rect = static_cast<RectTransform*>(ui);
                break;
            case UIRole::Canvas:
                if (!p.canvas) p.canvas = static_cast<Canvas*>(ui);
                break;
            case UIRole::Graphic:
                if (!p.graphic) p.graphic = static_cast<Graphic*>(ui);
                break;
            case UIRole::LayoutGroup:
                if (!p.layout) p.layout = static_cast<LayoutGroup*>(ui);
                break;
            case UIRole::Clip:
                if (!p.clip) p.clip = static_cast<RectClip*>(ui);
                break;
            case UIRole::Group:
                if (!p.group) p.group = static_cast<CanvasGroup*>(ui);
                break;
            case UIRole::Other:
                break;
        }
    }
    return p;
}

}  // namespace dg
