/*
 * Keeps a list of magnets per scene, ordered by id, which a magnet joins in OnCreate and leaves in
 * its destructor. From its start on, a magnet bobs around the local position it had then, while a
 * routine sends out halos, the first after two seconds.
 */
#include "driving/magnet.h"

#include <algorithm>

#include "course/entities.h"
#include "course/halo_effect.h"
#include "driving/power_up.h"
#include "platform/node.h"
#include "platform/scene.h"

namespace dg::driving {

namespace {
// The scene's live magnets, kept in creation order, so the car's force never
// scans the whole scene.
struct MagnetList {
    std::vector<Magnet*> magnets;
};
std::vector<Magnet*>& Registry(Scene& scene) {
    return scene.Local<MagnetList>().magnets;
}
}  // namespace

Magnet::~Magnet() {
    std::erase(Registry(node().scene()), this);
}

void Magnet::OnCreate() {
    auto& all = Registry(node().scene());
    // The search by id gives the slot that keeps the order; the linear find keeps a repeated call
    // from listing a magnet twice.
    auto at = std::upper_bound(all.begin(), all.end(), this,
                               [](const Magnet* a, const Magnet* b) { return a->id() < b->id(); });
    if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(at, this);
}

std::vector<Magnet*> Magnet::InScene(Scene& scene) {
    std::vector<Magnet*> out;
    // A magnet that is no longer alive stays listed until its destructor runs, hence the test.
    for (Magnet* m : Registry(scene))
        if (m->isAlive()) out.push_back(m);
    return out;
}

void Magnet::OnStart() {
    _startPosition = node().localPosition;
    StartRoutine(HaloRoutine());
}

void Magnet::OnFrame() {
    node().localPosition = Bob(_startPosition);
}

Routine Magnet::HaloRoutine() {
    for (;;) {
        co_await Seconds(2);
        const Entities* e = Entities::entities;
        Color color = e ? (pull ? e->pullMagnetColor : e->pushMagnetColor) : Color{};
        HaloEffect::Create(node().WorldPosition().xy(), color, 18, !pull);
    }
}

}  // namespace dg::driving
