// The bots' brain table (AiBrains.json).
#include "FuzzSupport.h"
#include "bots/AiBrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadAsset<AiBrains>("AiBrains", "AiBrains", data, size);
  return 0;
}
