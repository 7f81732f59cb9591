/*
 * Tells whether ads are switched off; only a NoAds value of exactly 1 counts.
 */
#include "services/AdsPreferences.h"

#include "preferences/PreferenceHandler.h"

namespace services {
bool NoAdsActive() { return PreferenceHandler::NoAds == 1; }
}  // namespace services
