/*
 * Expands a 32-bit seed into four state words and derives floats and ranges from one shared 32-bit
 * step, so draw order determines later results.
 */
#include "platform/random.h"

#include "platform/sim_context.h"

namespace dg {

namespace {
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
uint32_t SplitMix(uint64_t& z) {
    z += 0x9E3779B97F4A7C15ull;
    uint64_t x = z;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((x ^ (x >> 31)) >> 16);
}
}  // namespace

void Random::InitState(uint32_t seed) {
    uint64_t z = seed;
    for (auto& s : _s) s = SplitMix(z);
    // An all-zero state would stay zero under the shifts and xors, and yield only zeros.
    if ((_s[0] | _s[1] | _s[2] | _s[3]) == 0) _s[0] = 1;
}

uint32_t Random::NextU32() {
    uint32_t result = Rotl(_s[1] * 5, 7) * 9;
    uint32_t t = _s[1] << 9;
    _s[2] ^= _s[0];
    _s[3] ^= _s[1];
    _s[1] ^= _s[2];
    _s[0] ^= _s[3];
    _s[2] ^= t;
    _s[3] = Rotl(_s[3], 11);
    return result;
}

float Random::Value() {
    // The top 24 bits fit a float exactly; dividing by 0xFFFFFF makes 1 reachable.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>(0xFFFFFF);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

int Random::Range(int min, int maxExclusive) {
    // An empty range leaves the state unadvanced.
    if (maxExclusive <= min) return min;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Scales by the high word: span 6 and draw 0x80000000 give offset 3.
    return static_cast<int>(min +
                            static_cast<int64_t>((static_cast<uint64_t>(NextU32()) * span) >> 32));
}

Random& Random::Global() {
    return SimContext::Current().random;
}

}  // namespace dg
