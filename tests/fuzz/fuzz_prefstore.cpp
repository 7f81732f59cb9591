// The preference store opened on a prefs.db holding arbitrary bytes: it opens (moving an
// unreadable file aside), answers reads, takes a write and flushes, and never throws.
#include "FuzzSupport.h"
#include "engine/storage/PrefStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& box = fuzz::Sandbox::Get();
  box.ClearLog();
  const std::filesystem::path dir = box.scratch() / "store";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / "prefs.db", std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
  }
  try {
    std::unique_ptr<engine::PrefStore> store = engine::PrefStore::Open(dir);
    if (!store) fuzz::Finding("Open answered no store");
    for (const char* key : {"PlayerProgress", "currentLevel", "BotSpeed", "PlayerName"}) {
      (void)store->GetInt(key);
      (void)store->GetFloat(key);
      (void)store->GetString(key);
    }
    store->SetInt("fuzz", 1);
    store->SetString("PlayerProgress", "{}");
    store->Flush();
    if (store->GetInt("fuzz") != 1) fuzz::Finding("a written value did not read back");
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
