// The ad network's settings (Ads.json and the player's ads_settings.json): Apply refuses a bad
// file with its error text and leaves the settings as they were.
#include "FuzzSupport.h"
#include "services/AdsSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json j = nlohmann::json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  try {
    services::AdsSettings s, before;
    std::string error;
    if (!s.Apply(j, error)) {
      if (error.empty()) fuzz::Finding("a refused ads file without a reason");
      if (s.products.size() != before.products.size() || s.fillRate != before.fillRate)
        fuzz::Finding("a refused ads file changed the settings");
      return 0;
    }
    if (!(s.fillRate >= 0 && s.fillRate <= 1)) fuzz::Finding("a fill rate outside 0..1 was accepted");
    if (!(s.loadLatencyMin >= 0 && s.loadLatencyMax >= s.loadLatencyMin)) fuzz::Finding("a bad load latency was accepted");
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
