#pragma once
#include <string>

#include "app/Options.h"

namespace engine {
class Runtime;
}

namespace app {

inline constexpr const char* kOnboardingScene = "BlastaraOnBoarding";

// The options that decide how a game session starts: --level, --skip-onboarding, --rank.
void AddGameStartOptions(Options& o);
// Applies them to the persisted state (before the first scene loads) and answers the scene to
// start in when --scene is not given: the splash (the match when a build has no front end).
std::string ApplyGameStart(engine::Runtime& rt, const ParsedOptions& opt);
// Marks the onboarding as done, as its end screen does (onBoardingLevel 4, DirectlyInGameplay 1).
void MarkOnboardingDone(engine::Runtime& rt);
// Whether the first-play onboarding has been done.
bool OnboardingDone(engine::Runtime& rt);

}  // namespace app
