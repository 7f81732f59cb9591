/*
 * Calls the register function of each scene, demo and template group in one place. Scene
 * registration hands over a builder, as RegisterOnBoardingScene does, so no scene is built here.
 */
#include "scenes/SceneRegistry.h"

#include "engine/core/Runtime.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/MatchScene.h"
#include "scenes/OnBoardingScene.h"
#include "scenes/ResultScene.h"
#include "scenes/demos/AdsDemo.h"
#include "scenes/demos/CombatDemo.h"
#include "scenes/demos/RenderDemo.h"
#include "scenes/demos/UiDemo.h"
#include "scenes/demos/WalkDemo.h"
#include "scenes/templates/BotsTemplates.h"
#include "scenes/templates/Characters.h"
#include "scenes/templates/Popups.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/PlayerTemplate.h"

namespace scenes {
void RegisterAll(engine::Runtime& rt) {
  RegisterRenderDemo(rt);
  RegisterAdsDemo(rt);
  RegisterUiDemo(rt);
  RegisterFrontEndScenes(rt);
  RegisterMatchScene(rt);
  RegisterOnBoardingScene(rt);
  RegisterResultScene(rt);
  // Scene builders such as BuildOnBoardingScene repeat some of these template registrations, so
  // they also work when called without RegisterAll.
  RegisterPopupTemplates();
  RegisterCharacterTemplates();
  RegisterBotTemplates();
  RegisterWalkDemo(rt);
  RegisterCombatTemplates();
  RegisterCombatDemo(rt);
  RegisterPlayerTemplate();
}
}  // namespace scenes
