// The input map (InputMap.json): the file reader reports every fault as its error text, and the
// table itself refuses a bad map only with std::runtime_error.
#include "FuzzSupport.h"
#include "engine/input/InputMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& box = fuzz::Sandbox::Get();
  box.Write("InputMap", data, size);
  std::string error;
  engine::InputMap::Load(box.root() / "data" / "InputMap.json", &error);
  nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  try {
    engine::InputMap::FromJson(j);
  } catch (const std::runtime_error&) {
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
