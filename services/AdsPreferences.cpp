#include "services/AdsPreferences.h"

#include "engine/storage/Prefs.h"

namespace services {
bool NoAdsActive() { return engine::Prefs::Store().GetInt("NoAds", 0) == 1; }
}  // namespace services
