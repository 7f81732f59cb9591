/*
 * Keeps the run's one ad service in a function-local static, created empty on first use and
 * replaced by SetAds.
 */
#include "services/AdService.h"

namespace services {
namespace {
std::shared_ptr<AdService>& slot() {
  static std::shared_ptr<AdService> s;
  return s;
}
}  // namespace
AdService* Ads() { return slot().get(); }
std::shared_ptr<AdService> AdsShared() { return slot(); }
void SetAds(std::shared_ptr<AdService> s) { slot() = std::move(s); }
}  // namespace services
