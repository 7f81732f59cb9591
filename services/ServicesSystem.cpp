/*
 * Creates the analytics and ad services where none are set and drives them from the frame loop:
 * ads tick after the update on unscaled time, analytics at the end of the frame on a clock kept
 * here. The services are process-wide while the system belongs to one runtime, so each hook looks
 * them up again and allows for null.
 */
#include "services/ServicesSystem.h"

#include <algorithm>

#include <chrono>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "services/AdService.h"
#include "services/AnalyticsService.h"
#include "services/DeviceReachability.h"
#include "services/JsonlAnalyticsService.h"
#include "services/LocalAdNetwork.h"

namespace services {
namespace {
double WallSeconds() {
  using namespace std::chrono;
  // The first call sets the origin, so it returns about 0.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}
}  // namespace

ServicesSystem::ServicesSystem(engine::Runtime& rt) : rt_(rt) {
  rt.scenes().AddSceneLoadedListener([](const std::string&) {
    if (auto* a = Analytics()) a->Flush();
  });
}

ServicesSystem::~ServicesSystem() {
  if (auto* a = Analytics()) a->Flush();
}

void ServicesSystem::AfterUpdate() {
  if (auto* ads = Ads()) ads->Tick(rt_.time().unscaledTime);
}

void ServicesSystem::EndFrame() {
  double wall = WallSeconds(), sim = rt_.time().realtimeSinceStartup;
  // The first frame just records both clocks, as lastWall_ starts at -1. Later a wall step of
  // 0.002 s and a simulated one of 0.016 s add 0.016; the 0.0 keeps a clock that went back from
  // lowering the sum.
  if (lastWall_ >= 0) flushClock_ += std::max({0.0, wall - lastWall_, sim - lastSim_});
  lastWall_ = wall;
  lastSim_ = sim;
  if (auto* a = Analytics()) a->Tick(rt_.time().frameCount, flushClock_);
}

std::string CheckAdsMode(const std::string& value) {
  AdsMode m;
  return ParseAdsMode(value, m) ? "" : "must be local, nofill or off";
}

void Install(engine::Runtime& rt, const ServicesOptions& o) {
  // A second call for the same runtime changes nothing, even with other options.
  if (rt.GetSystem<ServicesSystem>()) return;
  auto data = engine::Paths::DataDir();
  if (!Analytics()) {
    JsonlAnalyticsService::Options ao;
    ao.dataDir = data;
    ao.assetRoot = rt.assets().root();
    SetAnalytics(std::make_shared<JsonlAnalyticsService>(ao));
  }
  if (!Ads()) {
    AdsSettings s = AdsSettings::Load(rt.assets().root(), data);
    if (!o.adsMode.empty()) ParseAdsMode(o.adsMode, s.mode);
    s.interactive = o.interactive;
    SetAds(std::make_shared<LocalAdNetwork>(s, data / "ads_consent.json"));
  }
  if (o.offline) DeviceReachability::Set(NetworkReachability::NotReachable);
  rt.AddSystem<ServicesSystem>(rt);
}

void Shutdown() {
  SetAds(nullptr);
  if (auto* a = Analytics()) a->Flush();
  SetAnalytics(nullptr);
}

}  // namespace services
