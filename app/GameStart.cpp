/*
 * Turns the start options into state for the first scene: it sets the onboarding mark, level and
 * rank on variables held by the runtime's assets, then picks a scene from those registered.
 * Marking, testing and warning all rest on the same threshold of 4.
 */
#include "app/GameStart.h"

#include "architecture/db/DBInt.h"
#include "architecture/variables/Int.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "preferences/PreferenceHandler.h"

namespace app {

void AddGameStartOptions(Options& o) {
  o.Add({"level", "N", "set the persisted level before starting (1 = the first level)", IntegerBetween(1, 100000)});
  o.Add({"skip-onboarding", "", "mark the onboarding as done, as its end screen does", nullptr});
  o.Add({"rank", "N", "the last match's final rank, as the result screen (--scene WinFailScene) reads it",
         IntegerBetween(0, 100)});
}

using BaseArchitecture::Variables::DBInt;

void MarkOnboardingDone(engine::Runtime& rt) {
  rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
  PreferenceHandler::DirectlyInGameplay.Set(1);
  PreferenceHandler::SavePrefs();
}

// At least 4 rather than exactly 4, so a stored 7 also counts as done, while 3 does not.
bool OnboardingDone(engine::Runtime& rt) {
  return rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel")->GetValue() >= 4;
}

std::string ApplyGameStart(engine::Runtime& rt, const ParsedOptions& opt) {
  // Comes before the read below, so a stored 7 is already 4 by then and draws no warning.
  if (opt.Has("skip-onboarding")) MarkOnboardingDone(rt);
  // Every reader treats a level above 4 as 4 (done); the store keeps what it holds. One below 1
  // was already replaced by 1 when it loaded, and said so.
  const int onboarding = rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel")->GetValue();
  if (onboarding > 4)
    engine::Log::Warningf("the stored onBoardingLevel {} lies outside 1 to 4: it counts as 4 (the onboarding is done)",
                          onboarding);
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  if (opt.Has("level")) level->SetValue(int(opt.GetInt("level", 1)));
  engine::Log::Debugf("level {}", level->GetValue());
  if (opt.Has("rank"))
    rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank")->Value = int(opt.GetInt("rank", 0));
  // The order is the preference: with both registered, Splash is returned.
  for (const char* first : {"Splash", "Blastara"})
    if (rt.scenes().Has(first)) return first;
  // Neither scene is registered, so the caller has to handle an empty name.
  return "";
}

}  // namespace app
