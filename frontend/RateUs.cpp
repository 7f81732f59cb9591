/*
 * Validates the prompt's settings, handles the popup's two buttons and decides at the spawner's
 * Start whether the popup opens. The decision rests on the level and on a time stored as text:
 * empty text arms the prompt, unreadable or future text re-arms it, and a time far enough back
 * makes it due. ShouldShowPrompt and CheckTime write that text as well as read it, so calling them
 * is not a mere query.
 */
#include "frontend/RateUs.h"

#include <ctime>

#include <fmt/format.h>

#include "architecture/db/DBBool.h"
#include "architecture/db/DBInt.h"
#include "architecture/db/DBManager.h"
#include "architecture/db/DBString.h"
#include "audio/SoundManager.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "frontend/PopupsManager.h"
#include "frontend/Toast.h"
#include "services/AnalyticsHandler.h"
#include "utilities/DateTimeExtensions.h"

using CustomUtilities::DateTime;
using CustomUtilities::DateTimeExtensions;

void RateUsSettings::Deserialize(const engine::AssetReader& r) {
  r.Require("gameAndroidLink", gameAndroidLink);
  r.Require("timeInSeconds", timeInSeconds);
  r.Require("requiredLevel", requiredLevel);
  if (timeInSeconds < 0) r.Fail("timeInSeconds", "must not be negative");
  if (requiredLevel < 1) r.Fail("requiredLevel", "must be 1 or more");
}

namespace {
void Click() {
  if (auto* s = SoundManager::Instance) s->ButtonClickSound();
}
}  // namespace

// --- the popup ------------------------------------------------------------------------------------

void RateUs::Start() { AnalyticsHandler::LogDesignEvent("RateUs:Show"); }

void RateUs::OnRateUsBtnPressed() {
  // closing_ is shared with Close, so once either button has started the removal, further presses
  // do nothing: no second sound, event or Destroy.
  if (closing_) return;
  Click();
  AnalyticsHandler::LogDesignEvent("RateUs:RateGame");
  std::string why;
  if (gameAndroidLink.empty()) why = "no store address is set";
  else if (engine::Application::OpenURL(gameAndroidLink, &why)) {
    // Set only when the link did open; after a failure the button keeps working and the player can
    // try again.
    closing_ = true;
    runtime().Destroy(&gameObject());
    return;
  }
  // The popup stays, so the player sees why nothing opened and can still close it.
  engine::Log::Warningf("[RateUs] cannot open the store page '{}': {}", gameAndroidLink, why);
  Toast::Show(kLinkFailedToast);
}

void RateUs::Close() {
  if (closing_) return;
  closing_ = true;
  Click();
  AnalyticsHandler::LogDesignEvent("RateUs:Close");
  runtime().Destroy(&gameObject());
}

// --- the spawner ----------------------------------------------------------------------------------

std::string RateUsPopUpSpawner::FormatTime(DateTime t) {
  // Sub-second parts are lost here, as time_t is used in whole seconds and the text has no field
  // for them.
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  // tm_year counts from 1900 and tm_mon from 0, so January 2024 arrives as 124 and 0 and is
  // written as "2024-01".
  return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

void RateUsPopUpSpawner::Start() {
  if (!ShouldShowPrompt()) return;
  PopupsManager* popups = PopupsManager::Instance;
  if (!popups) {
    engine::Log::Warning("[RateUs] the rating prompt is due but no popup manager is running");
    return;
  }
  popups->ShowPopup(PopupName::RateUs);
}

// The checks run from arming to level to time. CheckTime comes last because it stores a new time
// when it succeeds, which must not happen on a level that shows no prompt.
bool RateUsPopUpSpawner::ShouldShowPrompt() {
  if (!timeLastPopupString || !currentLevel) return false;
  if (timeLastPopupString->Value.empty()) {
    // The first run only arms the prompt.
    timeLastPopupString->SetValue(FormatTime(DateTimeExtensions::Now()));
    return false;
  }
  const int level = currentLevel->Value;
  // With requiredLevel 5 the prompt can come at levels 5, 10 and 15; with 7 the first is 10, since
  // both conditions must hold.
  if (level < requiredLevel || level % 5 != 0) return false;
  return CheckTime();
}

bool RateUsPopUpSpawner::CheckTime() {
  // Copied before anything is stored, because SetValue below replaces the text that the backup and
  // the log lines still need.
  const std::string stored = timeLastPopupString->Value;
  std::optional<DateTime> last = DateTimeExtensions::ToDateTime(stored);
  const DateTime now = DateTimeExtensions::Now();
  if (!last) {
    engine::Log::Error(kInvalidTime);
    // Re-armed from now, or the prompt would never come back; the text that failed is kept.
    BaseArchitecture::Variables::DBManager::SaveUnknownVariable(kUnreadableKey, stored);
    engine::Log::Warningf("[RateUs] kept the unreadable prompt time '{}' under '{}' and re-armed the prompt", stored,
                          kUnreadableKey);
    timeLastPopupString->SetValue(FormatTime(now));
    return false;
  }
  if (*last > now) {
    // Written under a clock that ran ahead: waiting for it could take years, so the wait starts now.
    engine::Log::Infof("[RateUs] the last prompt time '{}' lies in the future; the prompt waits from now", stored);
    timeLastPopupString->SetValue(FormatTime(now));
    return false;
  }
  // With 86400 seconds, a prompt 82800 seconds ago (23 hours) still waits, while one exactly 86400
  // seconds ago is due.
  if (std::chrono::duration<double>(now - *last).count() < double(timeInSeconds)) return false;
  // Stamping the time here starts the next wait, so a second call straight afterwards returns
  // false.
  timeLastPopupString->SetValue(FormatTime(now));
  return true;
}
