// The match's presentation pieces that need no screen: effect sizes against the blasts they
// show, fades, the colour-vision setting, and that a headless run builds none of the dressing.
#include <gtest/gtest.h>

#include "bombs/BombExecution.h"
#include "bombs/ExplosionFx.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/navigation/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/storage/Prefs.h"
#include "frontend/SettingsHandler.h"
#include "preferences/PreferenceHandler.h"
#include "scenes/arena/Arena.h"
#include "scenes/templates/CombatTemplates.h"
#include "scenes/templates/MatchLooks.h"

using namespace engine;

namespace {

TEST(MatchLooksTest, ShakeAndRangeFadeWeakenWithDistance) {
  const struct {
    float distance, shake, fade;
  } cases[] = {{0, 0.4f, 1}, {3, 0.4f, 1}, {7, 0.4f * (18.f / 22) * (18.f / 22), 1}, {13.5f, 0.4f * (11.5f / 22) * (11.5f / 22), 0.5f},
               {20, 0.4f * (5.f / 22) * (5.f / 22), 0}, {25, 0, 0}, {60, 0, 0}};
  for (auto c : cases) {
    EXPECT_NEAR(ExplosionFx::ShakeAt(0.4f, c.distance), c.shake, 1e-4f) << c.distance;
    EXPECT_NEAR(scenes::RangeFade::ByDistance(c.distance), c.fade, 1e-4f) << c.distance;
  }
}

// Each bomb's effect shows its ring at the radius its own blast sphere hurts at, and the stinger,
// which used to go off without a sound on its chase timer, carries its own in its effect.
TEST(MatchLooksTest, BlastEffectsMatchTheirBombs) {
  Runtime rt;
  scenes::RegisterCombatTemplates();
  for (const char* path : {scenes::combat_paths::RegularBomb, scenes::combat_paths::IceBomb, scenes::combat_paths::StingerBomb}) {
    ConstructionScope scope(rt);
    GameObject* bomb = Templates::Instantiate(path);
    auto* exec = bomb->GetComponent<BombExecution>();
    ASSERT_NE(exec, nullptr) << path;
    ASSERT_NE(exec->spherecollider, nullptr) << path;
    GameObject* fx = Templates::Instantiate(exec->deathEffect);
    auto* e = fx->GetComponent<ExplosionFx>();
    ASSERT_NE(e, nullptr) << path << " -> " << exec->deathEffect;
    EXPECT_FLOAT_EQ(e->radius, exec->spherecollider->radius()) << path;
    EXPECT_TRUE(exec->bombSound.audioClip || e->sound.audioClip) << path << " is heard when it goes off";
  }
  GameObject* stinger = Templates::Instantiate(scenes::combat_paths::StingerDetonation);
  EXPECT_TRUE(stinger->GetComponent<ExplosionFx>()->sound.audioClip) << "its own sound";
}

TEST(MatchLooksTest, ColourAidSettingPersistsWithinItsRange) {
  ScopedPrefStore prefs;
  Runtime rt;
  GameObject* go = rt.CreateObject("Settings");
  GameObject* off = rt.CreateObject("Off");
  auto* h = go->AddComponent<SettingsHandler>();
  h->colourAidOff = off;
  EXPECT_EQ(PreferenceHandler::ColourVisionAid.Get(), 0);
  h->ColourAidControl();
  EXPECT_EQ(Prefs::Store().GetInt("ColourVisionAid"), 1);
  EXPECT_FALSE(off->activeSelf());
  h->ColourAidControl();
  EXPECT_EQ(PreferenceHandler::ColourVisionAid.Get(), 0);
  EXPECT_TRUE(off->activeSelf());
  // A stored value outside the range is reported and read as the default: the aid stays off.
  Prefs::Store().SetInt("ColourVisionAid", 7);
  EXPECT_EQ(PreferenceHandler::ColourVisionAid.Get(), 0);
}

// Headless runs build no dressing; with a screen it is there, and it neither collides nor
// changes the walkable surface.
TEST(MatchLooksTest, DressingOnlyForAScreenAndNeverSolid) {
  const bool was = Application::isHeadless;
  int polygons[2] = {0, 0};
  for (int shown = 0; shown < 2; ++shown) {
    Application::isHeadless = shown == 0;
    Runtime rt;
    scenes::ArenaMap* map = scenes::BuildArena(rt);
    ASSERT_TRUE(map->navMeshBuilt);
    polygons[shown] = rt.GetSystem<NavigationSystem>()->polygonCount();
    Transform* dressing = map->transform().Find("Dressing");
    if (!shown) {
      EXPECT_EQ(dressing, nullptr);
      continue;
    }
    ASSERT_NE(dressing, nullptr);
    EXPECT_GT(dressing->children().size(), 40u);
    EXPECT_TRUE(dressing->gameObject().GetComponentsInChildren<Collider>(true).empty());
  }
  Application::isHeadless = was;
  EXPECT_EQ(polygons[0], polygons[1]);
}

}  // namespace
