// The bomb catalogue (Bombs.json).
#include "FuzzSupport.h"
#include "bombs/BombData.h"

// No byte is taken off to choose a table: every byte is text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadAsset<BombData>("Bombs", "Bombs", data, size);
  return 0;
}
