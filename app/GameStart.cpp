#include "app/GameStart.h"

#include "architecture/db/DBInt.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "preferences/PreferenceHandler.h"

namespace app {

void AddGameStartOptions(Options& o) {
  o.Add({"level", "N", "set the persisted level before starting (1 = the first level)", IntegerBetween(1, 100000)});
  o.Add({"skip-onboarding", "", "mark the onboarding as done, as its end screen does", nullptr});
}

std::string ApplyGameStart(engine::Runtime& rt, const ParsedOptions& opt) {
  using BaseArchitecture::Variables::DBInt;
  if (opt.Has("skip-onboarding")) {
    rt.assets().Get<DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
    PreferenceHandler::DirectlyInGameplay.Set(1);
    PreferenceHandler::SavePrefs();
  }
  auto level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
  if (opt.Has("level")) level->SetValue(int(opt.GetInt("level", 1)));
  engine::Log::Infof("level {}", level->GetValue());
  return rt.scenes().Has("Blastara") ? "Blastara" : "";
}

}  // namespace app
