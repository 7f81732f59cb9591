#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>

#include "engine/core/Random.h"

namespace BaseArchitecture::LanguageExtensions {

class ListExtensions {
 public:
  // Shared by every shuffle; seeded from the clock when first used, unless Seed came first.
  static engine::Random& rng();
  static void Seed(uint64_t seed) { rng().Seed(seed); }

  // In-place Fisher-Yates from the back. Works on any indexable list (vector, array, deque).
  template <class List>
  static void Shuffle(List& list) {
    auto n = static_cast<std::ptrdiff_t>(list.size());
    while (n >= 2) {
      auto k = static_cast<std::ptrdiff_t>(rng().Range(0, static_cast<int>(n)));
      using std::swap;
      swap(list[k], list[n - 1]);
      --n;
    }
  }
};

}  // namespace BaseArchitecture::LanguageExtensions
