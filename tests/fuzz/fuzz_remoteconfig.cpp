// The remote configuration's file (RemoteConfig.json, or the stored copy the service delivered)
// and the preferences it sets. Nothing here may throw.
#include "FuzzSupport.h"
#include "preferences/PreferenceHandler.h"
#include "services/AnalyticsService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Sandbox& box = fuzz::Sandbox::Get();
  box.Write("RemoteConfig", data, size);
  box.ClearLog();
  try {
    std::map<std::string, std::string> values;
    std::string error;
    if (!services::ReadRemoteConfigFile((box.root() / "data" / "RemoteConfig.json").string(), values, error)) return 0;
    PreferenceHandler::ApplyRemoteConfig([&](const std::string& key) -> std::optional<std::string> {
      auto it = values.find(key);
      if (it == values.end()) return std::nullopt;
      return it->second;
    });
  } catch (const std::exception& e) {
    fuzz::Finding(e.what());
  }
  return 0;
}
