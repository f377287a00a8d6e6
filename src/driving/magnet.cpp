/*
 * Magnets enter a shared static list in OnCreate and leave it in their destructor; InScene picks
 * from that list those of one scene. OnStart saves the placed position that each frame's bob is
 * measured from, and starts the routine that sends out halos.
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
// Every live magnet, kept in creation order, so the car's force never scans
// the whole scene.
std::vector<Magnet*>& Registry() {
    static std::vector<Magnet*> magnets;
    return magnets;
}
}  // namespace

// The list holds plain pointers, so a magnet has to leave it before its memory goes.
Magnet::~Magnet() {
    std::erase(Registry(), this);
}

void Magnet::OnCreate() {
    auto& all = Registry();
    // Inserting by id keeps the list sorted whatever order the calls come in; the search below
    // keeps a repeated OnCreate from listing a magnet twice.
    auto at = std::upper_bound(all.begin(), all.end(), this,
                               [](const Magnet* a, const Magnet* b) { return a->id() < b->id(); });
    if (std::find(all.begin(), all.end(), this) == all.end()) all.insert(at, this);
}

std::vector<Magnet*> Magnet::InScene(const Scene& scene) {
    std::vector<Magnet*> out;
    // A magnet stays listed until its destructor runs, so ones that are no longer alive must be
    // filtered out here.
    for (Magnet* m : Registry())
        if (&m->node().scene() == &scene && m->isAlive()) out.push_back(m);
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
        // Without an Entities instance the halo falls back to a default Color.
        Color color = e ? (pull ? e->pullMagnetColor : e->pushMagnetColor) : Color{};
        HaloEffect::Create(node().WorldPosition().xy(), color, 18, !pull);
    }
}

}  // namespace dg::driving
