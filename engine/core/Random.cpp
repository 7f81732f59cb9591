/*
 * A seeded generator: Next advances four words of state, and the other draws are built on it. The
 * same seed and the same order of calls repeat the same results.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace engine {

static uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void Random::Seed(uint64_t seed) {
  // splitmix advances the seed on each call, so the four words differ. The state therefore cannot
  // be all zero, from which Next would return zero forever.
  for (auto& s : s_) s = splitmix(seed);
}

static inline uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

uint64_t Random::Next() {  // xoshiro256**
  const uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::Range(int minInclusive, int maxExclusive) {
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened first, since the span from INT_MIN to INT_MAX does not fit in an int.
  uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
  return int(int64_t(minInclusive) + int64_t(Next() % span));
}

float Random::Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  return float(Next() >> 40) / float((1u << 24) - 1);
}

float Random::Range(float a, float b) { return a + (b - a) * Value(); }

// Draws from the cube until a point falls inside the sphere, which keeps the spread even. About
// half the tries succeed, so the number of Next calls varies.
Vec3 Random::InsideUnitSphere() {
  for (;;) {
    Vec3 v(Range(-1.f, 1.f), Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (math::SqrMagnitude(v) <= 1.f) return v;
  }
}

Vec2 Random::InsideUnitCircle() {
  for (;;) {
    Vec2 v(Range(-1.f, 1.f), Range(-1.f, 1.f));
    if (glm::dot(v, v) <= 1.f) return v;
  }
}

Vec3 Random::OnUnitSphere() {
  for (;;) {
    Vec3 v = InsideUnitSphere();
    float l = glm::length(v);
    // Very short vectors are redrawn, as dividing by a length near zero gives no dependable
    // direction.
    if (l > 1e-3f) return v / l;
  }
}

}  // namespace engine
