#pragma once
#include <cstdint>
#include <vector>

#include "platform/color.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/render/world_renderer.h"

namespace dg {

// Coloured squares thrown out from the node: a burst at the start of each
// cycle and a steady emission while playing. Each particle flies at its
// start speed within `spreadDegrees` around the node's up, falls with
// `gravity`, shrinks or grows from `startSize` to `endSize` and blends from
// `startColor` to `endColor` over its lifetime. Driven by the game clock and
// its own seeded generator, so a run looks the same every time.
class ParticleSystem : public WorldRenderer {
  public:
    ParticleSystem();

    float duration = 1;  // seconds of one cycle
    bool loop = true;
    bool playOnStart = true;
    float emissionRate = 10;  // particles per second while playing
    int burstCount = 0;       // particles at the start of each cycle
    float lifetimeMin = 1, lifetimeMax = 1;
    float speedMin = 1, speedMax = 2;
    float spreadDegrees = 360;
    float startSize = 0.3f, endSize = 0;
    Color startColor, endColor{1, 1, 1, 0};
    Vec2 gravity;            // world units per second squared
    bool worldSpace = true;  // particles stay where they were emitted as the node moves
    int maxParticles = 500;
    TextureId texture = 0;

    void SetSeed(uint32_t seed) { _random.InitState(seed); }
    void Play();
    void Stop(bool clear = false);  // no new particles; live ones finish unless cleared
    void Emit(int count);
    void Simulate(float dt);  // the frame tick calls it with the game clock's delta
    bool isPlaying() const { return _playing; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    // Playing, or particles still in flight.
    bool running() const { return _playing || !_particles.empty(); }

    void OnStart() override;
    void OnFrame() override;
    void Submit(DrawList& list) override;

  private:
    struct Particle {
        Vec3 position;
        Vec2 velocity;
        float age = 0, lifetime = 1;
    };
    std::vector<Particle> _particles;
    Random _random{1};
    bool _playing = false;
    float _cycleTime = 0;
    float _emitDebt = 0;
    std::vector<DrawVertex> _vertices;
    std::vector<uint32_t> _indices;
};

}  // namespace dg
