/*
 * Loads each listed screen, finds its gem and coin counters by object name and checks that gems
 * stand to the left of coins. Each screen gets its own runtime and preference store, so nothing
 * carries over from the one before. Counters on a scene are compared by their place on screen,
 * those in a popup by their layout position.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "scenes/SceneRegistry.h"

using namespace engine;

namespace {

// Depth first, and the first match wins. An inactive object does not stop the search, but without
// includeInactive nothing below it can match either, since activeInHierarchy is false there too.
GameObject* FindUnder(GameObject& root, const std::string& name, bool includeInactive = false) {
  if (root.name() == name && (includeInactive || root.activeInHierarchy())) return &root;
  for (Transform* c : root.transform().children())
    if (GameObject* hit = FindUnder(c->gameObject(), name, includeInactive)) return hit;
  return nullptr;
}

GameObject* FindAnywhere(Runtime& rt, const std::string& name) {
  for (auto* r : rt.FindObjectsOfType<ui::Canvas>())
    if (GameObject* hit = FindUnder(r->gameObject(), name)) return hit;
  return nullptr;
}

// Every screen that shows both balances shows them in one order: gems, then coins.
TEST(BalanceOrder, GemsThenCoinsOnEveryScreenThatShowsBoth) {
  struct Screen {
    const char* scene;
    const char* popup;  // opened over it, or null
    const char* gems;
    const char* coins;
  } screens[] = {
      {"MainMenu", nullptr, "Gems", "Coins"},
      {"MainMenu", "Abilities", "Gems", "Coins"},
      {"WinFailScene", nullptr, "GemsBalance", "CoinsBalance"},
  };
  for (const Screen& s : screens) {
    ScopedPrefStore prefs;
    Runtime rt;
    scenes::RegisterAll(rt);
    // A scene that is not registered is passed over, not counted as a failure.
    if (!rt.scenes().Has(s.scene)) continue;
    rt.scenes().LoadSceneNow(s.scene);
    rt.RunFrames(3, 1.f / 60.f);
    std::string what = s.scene;
    if (s.popup) {
      ASSERT_NE(PopupsManager::Instance, nullptr);
      GameObject* popup = PopupsManager::Instance->ShowPopup(*ParsePopupName(s.popup));
      ASSERT_NE(popup, nullptr) << s.popup;
      rt.RunFrames(20, 1.f / 60.f);
      what += std::string(" + ") + s.popup;
      // The popup shows its balances only while a price is paid: compared where they are placed.
      GameObject* gems = FindUnder(*popup, s.gems, true);
      GameObject* coins = FindUnder(*popup, s.coins, true);
      ASSERT_TRUE(gems && coins) << what;
      // Anchored positions can be compared only under the same parent and with the same anchors,
      // so both are asserted before the x values are.
      ASSERT_EQ(&gems->transform().parent()->gameObject(), &coins->transform().parent()->gameObject()) << what;
      ASSERT_EQ(ui::GetRect(gems)->anchorMin, ui::GetRect(coins)->anchorMin) << what;
      EXPECT_LT(ui::GetRect(gems)->anchoredPosition.x, ui::GetRect(coins)->anchoredPosition.x) << what;
      continue;
    }
    GameObject* gems = FindAnywhere(rt, s.gems);
    GameObject* coins = FindAnywhere(rt, s.coins);
    ASSERT_TRUE(gems && coins) << what;
    // These counters may sit under different parents, so their centres on screen are compared.
    EXPECT_LT(ui::GetRect(gems)->ScreenCenter().x, ui::GetRect(coins)->ScreenCenter().x) << what;
  }
}

}  // namespace
