// The ability files: the first byte picks the table (AbilitiesMeta.json, the shield's or the
// magnet's settings), the rest is its text.
#include "FuzzSupport.h"
#include "abilities/AbilitiesMeta.h"
#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: fuzz::LoadAsset<AbilitiesMeta>("AbilitiesMeta", "AbilitiesMeta", data + 1, size - 1); break;
    case 1: fuzz::LoadAsset<DeflectBombSO>("AbilitiesSOs/DeflectBomb", DeflectBombSO::kPath, data + 1, size - 1); break;
    case 2:
      fuzz::LoadAsset<PullNearbyBombsSO>("AbilitiesSOs/PullNearbyBombs", PullNearbyBombsSO::kPath, data + 1, size - 1);
      break;
  }
  return 0;
}
