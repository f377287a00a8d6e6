/*
 * Passes drag events up from a node's parent to the root, calling handlers on every ancestor
 * rather than stopping at the first. The same event object is handed to each, so changes made by
 * one handler are seen by the next.
 */
#include "platform/ui/pointer_events.h"

namespace dg {

namespace {
template <class H, class F>
void ExecuteOnAncestors(const Node& from, F&& call) {
    for (Node* n = from.parent(); n; n = n->parent()) Execute<H>(n, call);
}
}  // namespace

void ForwardBeginDrag(const Node& from, PointerEvent& e) {
    ExecuteOnAncestors<IBeginDrag>(from, [&](IBeginDrag& h) { h.OnBeginDrag(e); });
}

void ForwardDrag(const Node& from, PointerEvent& e) {
    ExecuteOnAncestors<IDrag>(from, [&](IDrag& h) { h.OnDrag(e); });
}

void ForwardEndDrag(const Node& from, PointerEvent& e) {
    ExecuteOnAncestors<IEndDrag>(from, [&](IEndDrag& h) { h.OnEndDrag(e); });
}

}  // namespace dg
