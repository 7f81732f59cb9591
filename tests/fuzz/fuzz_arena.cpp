// The arena layout (Arena.json).
#include "FuzzSupport.h"
#include "scenes/arena/Arena.h"

// The whole input is the file's text, an empty one included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadAsset<scenes::ArenaLayout>("Arena", "Arena", data, size);
  return 0;
}
