/*
 * Emits, moves and draws short-lived squares. Each frame Simulate ages and drops particles, then
 * advances the cycle and emits new ones; Submit turns the live ones into a single draw command.
 * Positions are stored in world or local space, and both Emit and Submit read worldSpace, so the
 * flag must not change while particles are alive.
 */
#include "platform/render/particle_system.h"

#include <algorithm>

#include "platform/game_clock.h"
#include "platform/node.h"

namespace dg {

namespace {
Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
}  // namespace

ParticleSystem::ParticleSystem() {
    _hooks = kFrameHook;
}

void ParticleSystem::OnStart() {
    if (playOnStart) Play();
}

void ParticleSystem::OnFrame() {
    Simulate(GameClock::DeltaTime());
}

void ParticleSystem::Play() {
    _playing = true;
    _cycleTime = 0;
    _emitDebt = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    _playing = false;
    if (clear) _particles.clear();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0) return;
    Affine m = node().WorldMatrix();
    Vec3 origin = worldSpace ? Vec3(m.tx, m.ty, m.tz) : Vec3{};
    // Angles count from +x, so 90 is up. Local particles leave out the node's rotation because
    // Submit applies it later.
    float up = worldSpace ? m.RotationDegrees() + 90 : 90;
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        Particle p;
        p.position = origin;
        float angle = up + _random.Range(-0.5f, 0.5f) * spreadDegrees;
        float speed = _random.Range(speedMin, speedMax);
        p.velocity = Rotate({speed, 0}, angle);
        // The floor keeps age / lifetime in Submit from dividing by zero.
        p.lifetime = std::max(1e-3f, _random.Range(lifetimeMin, lifetimeMax));
        _particles.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += Vec3(p.velocity * dt, 0);
    }
    // Moving and dropping come before the _playing test, so particles in flight finish after Stop.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!_playing) return;
    _cycleTime += dt;
    if (_cycleTime >= duration) {
        if (!loop) {
            _playing = false;
            return;
        }
        // Subtracting keeps the overshoot: with a duration of 1, a time of 1.02 carries 0.02 into
        // the next cycle.
        _cycleTime -= duration;
        Emit(burstCount);
    }
    // Fractions carry over between frames: at 10 per second and 0.016 s, the debt reaches 1.12 on
    // the seventh frame, which emits one particle and keeps 0.12.
    _emitDebt += emissionRate * dt;
    int n = static_cast<int>(_emitDebt);
    _emitDebt -= static_cast<float>(n);
    Emit(n);
}

void ParticleSystem::Submit(DrawList& list) {
    if (_particles.empty()) return;
    Affine m = worldSpace ? Affine{} : node().WorldMatrix();
    _vertices.clear();
    _indices.clear();
    float depth = 0;
    for (const Particle& p : _particles) {
        float t = p.age / p.lifetime;
        float h = Lerp(startSize, endSize, t) * 0.5f;
        Color c = Mix(startColor, endColor, t);
        // Only the centre goes through the matrix, so squares stay upright and unscaled.
        Vec3 centre = m.Apply(p.position);
        uint32_t base = static_cast<uint32_t>(_vertices.size());
        _vertices.push_back(MakeVertex({centre.x - h, centre.y - h, centre.z}, {0, 0}, c));
        _vertices.push_back(MakeVertex({centre.x + h, centre.y - h, centre.z}, {1, 0}, c));
        _vertices.push_back(MakeVertex({centre.x + h, centre.y + h, centre.z}, {1, 1}, c));
        _vertices.push_back(MakeVertex({centre.x - h, centre.y + h, centre.z}, {0, 1}, c));
        for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(base + k);
        depth += centre.z;
    }
    depth /= static_cast<float>(_particles.size());
    list.Add(Command(texture, false, depth), _vertices.data(), _vertices.size(), _indices.data(),
             _indices.size());
}

}  // namespace dg
