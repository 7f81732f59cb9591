#pragma once
#include <memory>

#include "engine/storage/PrefStore.h"

namespace engine {

// The process's preference store. Opened on first use from Paths::DataDir(); flushed and closed
// at exit (or by Close()). Everything that persists goes through this one store.
class Prefs {
 public:
  static PrefStore& Store();
  static bool IsOpen();
  // Puts `next` behind the facade and hands back the store it replaces (null when none was open).
  // An empty `next` closes: the following Store() opens the data folder again.
  static std::unique_ptr<PrefStore> Exchange(std::unique_ptr<PrefStore> next);
  // Flushes and closes the open store.
  static void Close();
};

// Puts a store behind the facade for one scope (a test), then restores the previous one.
class ScopedPrefStore {
 public:
  explicit ScopedPrefStore(std::unique_ptr<PrefStore> store = PrefStore::InMemory());
  ~ScopedPrefStore();
  ScopedPrefStore(const ScopedPrefStore&) = delete;
  ScopedPrefStore& operator=(const ScopedPrefStore&) = delete;
  PrefStore& store() { return Prefs::Store(); }

 private:
  std::unique_ptr<PrefStore> previous_;
};

}  // namespace engine
