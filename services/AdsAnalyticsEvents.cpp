/*
 * Turns ad lifecycle events into design event names and passes them to AnalyticsHandler. The enum
 * value is the index into one text table, and both loggers put "AdNetwork:" in front of the text.
 */
#include "services/AdsAnalyticsEvents.h"

#include "services/AnalyticsHandler.h"

namespace {
// The order must match the AdsAnalyticsEvents enumerators, as nothing but position links them. An
// entry inserted in the middle shifts every name after it. Texts are not unique: the last two
// repeat entries 3 and 19, so a text cannot be mapped back to one event.
constexpr const char* kTexts[] = {
    "Initializing",
    "Initialized",
    "iAd:Request",
    "iAdOnLoading:Request",
    "vAd:Request",
    "rAd:Request",
    "iAd:Loaded",
    "iAdOnLoading:Loaded",
    "vAd:Loaded",
    "rAd:Loaded",
    "iAd:ShowCall",
    "iAdOnLoading:ShowCall",
    "vAd:ShowCall",
    "rAd:ShowCall",
    "iAd:WillDisplay",
    "iAdOnLoading:WillDisplay",
    "vAd:WillDisplay",
    "rAd:WillDisplay",
    "iAd:Displayed",
    "iAdOnLoading:Displayed",
    "vAd:Displayed",
    "rAd:Displayed",
    "iAd:NoInventory",
    "iAdOnLoading:NoInventory",
    "vAd:NoInventory",
    "rAd:NoInventory",
    "rAd:Started",
    "rAd:Reward",
    "iAd:Clicked",
    "iAdOnLoading:Clicked",
    "vAd:Clicked",
    "rAd:Clicked",
    "iAd:Closed",
    "iAdOnLoading:Closed",
    "vAd:Closed",
    "rAd:Closed",
    "Adapters:Initialized",
    "Adapters:NotInitialized",
    "iAd:PaidEvent",
    "rAd:PaidEvent",
    "iAdOnLoading:PaidEvent",
    "AppOpenAd:Request",
    "AppOpenAd:ShowCall",
    "AppOpenAd:Loaded",
    "AppOpenAd:WillDisplay",
    "AppOpenAd:Displayed",
    "AppOpenAd:DidRecordImpression",
    "AppOpenAd:PaidEvent",
    "AppOpenAd:NoInventory",
    "AppOpenAd:Closed",
    "AppOpenAd:Clicked",
    "AppOpenAd:FailToShow",
    "Banner:Request",
    "Banner:ShowCall",
    "Banner:Loaded",
    "Banner:PaidEvent",
    "Banner:NoInventory",
    "Banner:Closed",
    "Banner:Clicked",
    "Banner:FailToShow",
    "iAd:ShowCallFailed:RequestNoResponse",
    "rAd:ShowCallFailed:RequestNoResponse",
    "iAd:RequestFailed:ServiceNotIntialized",
    "iAd:RequestFailed:AlreadyRequestInProcess",
    "iAd:RequestFailed:AlreadyLoaded",
    "rAd:RequestFailed:ServiceNotIntialized",
    "rAd:RequestFailed:AlreadyRequestInProcess",
    "rAd:RequestFailed:AlreadyLoaded",
    "iAd:ShowCallFailed:AdNotLoaded",
    "rAd:ShowCallFailed:AdNotLoaded",
    "iAdOnLoading:Request",
    "iAdOnLoading:Displayed"
};
constexpr int kCount = int(sizeof(kTexts) / sizeof(kTexts[0]));
}  // namespace

// Value 2 gives "iAd:Request"; a value outside the table gives an empty string, never null.
const char* AdsAnalyticsText(AdsAnalyticsEvents log) {
  int i = int(log);
  return i >= 0 && i < kCount ? kTexts[i] : "";
}

void AdsAnalyticsHelper::LogLifecycle(AdsAnalyticsEvents log) {
  int i = int(log);
  // A value outside the table is dropped without logging anything.
  if (i < 0 || i >= kCount) return;
  AnalyticsHandler::LogDesignEvent(std::string("AdNetwork:") + kTexts[i]);
}

// Takes free text with no check against the table, so the caller is responsible for its form.
void AdsAnalyticsHelper::LogLifecycleText(const std::string& log) {
  AnalyticsHandler::LogDesignEvent("AdNetwork:" + log);
}
