// The level table (Levels.json), checked against the authored arena, brains and bombs.
#include "FuzzSupport.h"
#include "match/LevelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadAsset<LevelData>("Levels", "Levels", data, size);
  return 0;
}
