#pragma once
namespace engine {
class Runtime;
}

namespace scenes {
// Registers the tutorial scene "BlastaraOnBoarding".
void RegisterOnBoardingScene(engine::Runtime& rt);
// Builds it into the current runtime for the persisted onboarding level.
void BuildOnBoardingScene(engine::Runtime& rt);
}  // namespace scenes
