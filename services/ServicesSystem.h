#pragma once
// Plugs the analytics and ad services into a runtime's frame loop: their timers, notifications
// and flushes all happen here, on the main thread. Install() builds the default services.
#include <string>

#include "engine/core/System.h"

namespace engine { class Runtime; }

namespace services {

struct ServicesOptions {
  std::string adsMode;   // "local", "nofill", "off"; empty: as the settings files say
  bool offline = false;  // the device reports no internet reachability
  bool interactive = false;  // a person watches: ads wait for their close button
};

class ServicesSystem : public engine::System {
 public:
  explicit ServicesSystem(engine::Runtime& rt);
  ~ServicesSystem() override;
  void AfterUpdate() override;
  void EndFrame() override;

 private:
  engine::Runtime& rt_;
  // Advances each frame by the larger of the wall clock's and the simulated clock's step, so the
  // analytics buffer flushes once a second of either (headless runs outpace the wall clock).
  double flushClock_ = 0, lastWall_ = -1, lastSim_ = -1;
};

// The check of the --ads value: empty when it is local, nofill or off, else the reason.
std::string CheckAdsMode(const std::string& value);
// The JSON Lines analytics service and the local ad network under the user data folder, plus
// the frame hook. Safe to call once per runtime.
void Install(engine::Runtime& rt, const ServicesOptions& o);
// Ends the process-wide services, at tear-down after the scenes and before the UI layer: the ad
// network (it draws through that layer), then the analytics log, flushed. Install may follow.
void Shutdown();

}  // namespace services
