/*
 * Creates the shared random generator on the first call, with the ticks of two clocks combined by
 * XOR as its seed; later calls return the same object.
 */
#include "architecture/extensions/ListExtensions.h"

#include <chrono>

namespace BaseArchitecture::LanguageExtensions {

engine::Random& ListExtensions::rng() {
  static engine::Random r(static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return r;
}

}  // namespace BaseArchitecture::LanguageExtensions
