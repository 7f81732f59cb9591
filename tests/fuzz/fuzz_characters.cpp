// The character catalogue (Characters.json): the asset load and the catalogue parser behind it.
#include "FuzzSupport.h"
#include "progression/CharactersData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadAsset<CharactersData>("Characters", "Characters", data, size);
  try {
    CharactersData::Parse(std::string(reinterpret_cast<const char*>(data), size), "Characters.json");
  } catch (const engine::AssetError&) {
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
