/*
 * Holds one process-wide preference store behind static calls: opened from the data folder on
 * first use, swappable for another store, and closed at exit.
 */
#include "engine/storage/Prefs.h"

#include <cstdlib>

#include "engine/core/Paths.h"

namespace engine {
namespace {
// Never destroyed: persisted variables may still write while static objects are torn down.
std::unique_ptr<PrefStore>& Slot() {
  static auto* slot = new std::unique_ptr<PrefStore>();
  return *slot;
}
void CloseAtExit() { Prefs::Close(); }
}  // namespace

PrefStore& Prefs::Store() {
  auto& slot = Slot();
  if (!slot) {
    // Close() empties the slot and a later Store() opens again, so this flag keeps the exit
    // handler registered only once.
    static bool registered = false;
    if (!registered) {
      registered = true;
      std::atexit(CloseAtExit);
    }
    slot = PrefStore::Open(Paths::DataDir());
  }
  return *slot;
}

bool Prefs::IsOpen() { return Slot() != nullptr; }

std::unique_ptr<PrefStore> Prefs::Exchange(std::unique_ptr<PrefStore> next) {
  auto previous = std::move(Slot());
  Slot() = std::move(next);
  return previous;
}

void Prefs::Close() { Slot().reset(); }

ScopedPrefStore::ScopedPrefStore(std::unique_ptr<PrefStore> store) : previous_(Prefs::Exchange(std::move(store))) {}

// Nested scopes must end in reverse order, or a wrong store is put back.
ScopedPrefStore::~ScopedPrefStore() { Prefs::Exchange(std::move(previous_)); }

}  // namespace engine
