// The stored profile (preference "PlayerProgress"): the parser and the mend that turns any stored
// text into the nearest valid profile, keeping a copy of what it could not use.
#include "FuzzSupport.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventory.h"
#include "progression/PlayerInventoryManager.h"

namespace {
std::shared_ptr<PlayerInventoryManager> Manager() {
  static std::shared_ptr<PlayerInventoryManager> m = [] {
    fuzz::Sandbox::Get();
    static engine::Assets assets(fuzz::Sandbox::Get().root());
    return assets.Get<PlayerInventoryManager>("StartingProfile");
  }();
  return m;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto manager = Manager();
  fuzz::Sandbox::Get().ClearLog();
  std::string text(reinterpret_cast<const char*>(data), size);
  try {
    PlayerInventory::ReadResult res;
    PlayerInventory::FromJson(text, &res);
    PreferenceHandler::PlayerProgress = text;
    manager->LoadProgress();
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  // Whatever was stored, the player ends up with a profile that plays.
  const PlayerInventory& p = manager->playerInventory;
  const int characters = manager->characterData ? manager->characterData->GetCharactersCount() : 0;
  if (p.characters.empty()) fuzz::Finding("the mended profile owns no character");
  if (p.coins < 0 || p.gems < 0 || p.trophies < 0) fuzz::Finding("the mended profile has a negative balance");
  for (const auto& c : p.characters)
    if (c.characterIndex < 0 || c.characterIndex >= characters) fuzz::Finding("the mended profile owns an unknown character");
  // Drop the copies the mend kept, so the store does not grow across runs.
  engine::Prefs::Exchange(engine::PrefStore::InMemory());
  return 0;
}
