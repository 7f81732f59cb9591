/*
 * Runs the real menu and result scenes in fixed time steps and checks what appears over them:
 * popups opened by name, the loading screen, the result character and the low-memory banner. SetUp
 * registers the scenes and popup templates that the tests then open by name. A test loads a scene,
 * steps some frames, and finds the components by type; those pointers last only as long as their
 * scene, so they are looked up again after each load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "architecture/variables/Int.h"
#include "architecture/variables/BoolWithEvent.h"
#include "engine/animation/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Ui.h"
#include "frontend/LoadingScreen.h"
#include "frontend/PopupsManager.h"
#include "frontend/RateUs.h"
#include "frontend/ResultCharacterPose.h"
#include "frontend/SceneLoader.h"
#include "frontend/UiBehaviours.h"
#include "progression/GameEndHandler.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/ResultScene.h"
#include "scenes/templates/Popups.h"
#include "services/ServicesFixture.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

class FrontEndPopupsTest : public testutil::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterResultScene(rt);
    scenes::RegisterPopupTemplates();
  }
};

// The popups that open by their name open something real, each with its screen's component.
TEST_F(FrontEndPopupsTest, NamedPopupsOpenTheirScreens) {
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, kDt);
  struct Case {
    PopupName popup;
    bool (*has)(GameObject&);
  } cases[] = {
      {PopupName::RateUs, [](GameObject& g) { return g.GetComponent<RateUs>() != nullptr; }},
      {PopupName::LoadingScreen, [](GameObject& g) { return g.GetComponent<LoadingScreen>() != nullptr; }},
      {PopupName::LevelEnd, [](GameObject& g) { return g.GetComponent<GameEndHandler>() != nullptr; }},
  };
  for (const auto& c : cases) {
    GameObject* popup = PopupsManager::Instance->ShowPopup(c.popup);
    ASSERT_NE(popup, nullptr) << PopupNameText(c.popup);
    EXPECT_TRUE(c.has(*popup)) << PopupNameText(c.popup);
    // The popup lives through one frame before it is destroyed, and another frame passes before
    // the next case opens.
    rt.Step(kDt);
    rt.Destroy(popup);
    rt.Step(kDt);
  }
}

// A scene loaded behind the loading screen: the screen covers the old scene, its bar and
// percentage climb, and the new scene takes over once it is built.
TEST_F(FrontEndPopupsTest, LoadingScreenCoversASlowLoadWithRisingProgress) {
  int built = 0;
  // Forty empty preload steps stretch the load over many frames, so that the bar has something to
  // climb through.
  std::vector<std::function<void()>> steps(40, [] {});
  rt.scenes().Register("Slow", {[&built](Runtime&) { ++built; }, steps});
  rt.scenes().LoadSceneNow("MainMenu");
  rt.RunFrames(2, kDt);
  EXPECT_FALSE(LoadSceneWithLoadingScreen(rt, "NoSuchScene"));
  ASSERT_TRUE(LoadSceneWithLoadingScreen(rt, "Slow"));
  rt.Step(kDt);
  auto* screen = rt.FindObjectOfType<LoadingScreen>();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->GetComponent<ui::Canvas>()) << "drawn over the menu's popups";
  ui::Text* percent = screen->progressText.get();
  ui::Image* bar = screen->loadingBarImage.get();
  ASSERT_TRUE(percent && bar);
  float last = bar->fillAmount;
  bool rose = false;
  // 300 frames, or 5 s, bound the wait, so a load that never ends fails the checks below instead
  // of hanging the test.
  for (int i = 0; i < 300 && rt.scenes().activeSceneName() != "Slow"; ++i) {
    rt.Step(kDt);
    // Once the screen is gone, bar and percent point at destroyed objects, so the loop must leave
    // before reading them.
    if (!rt.FindObjectOfType<LoadingScreen>()) break;
    EXPECT_GE(bar->fillAmount, last - 1e-6f);
    rose |= bar->fillAmount > last;
    last = bar->fillAmount;
    // Adding 0.5 rounds to the nearest percent: a fill of 0.456 gives int(46.1), shown as "46%".
    EXPECT_EQ(percent->text, std::to_string(int(bar->fillAmount * 100 + 0.5f)) + "%");
  }
  EXPECT_TRUE(rose);
  EXPECT_EQ(rt.scenes().activeSceneName(), "Slow");
  EXPECT_EQ(built, 1);
  rt.Step(kDt);
  EXPECT_EQ(rt.FindObjectOfType<LoadingScreen>(), nullptr) << "gone with the old scene";
}

// The result screen's character takes the win pose for ranks 1 to 3 and the fail pose otherwise.
TEST_F(FrontEndPopupsTest, ResultCharacterPoseFollowsTheRank) {
  auto rank = rt.assets().Get<BaseArchitecture::Variables::Int>("Variables/playerRank");
  // Ranks 1 and 3 are the ends of the winning range, 4 is the first past it and 0 lies below it.
  // The rank is set before the load, so the new scene starts with it.
  for (int r : {1, 3, 4, 0}) {
    rank->Value = r;
    rt.scenes().LoadSceneNow("WinFailScene");
    rt.RunFrames(40, kDt);
    auto* pose = rt.FindObjectOfType<ResultCharacterPose>();
    ASSERT_NE(pose, nullptr) << r;
    ASSERT_TRUE(pose->animator) << r;
    EXPECT_EQ(pose->victory(), r >= 1 && r <= 3) << r;
    EXPECT_EQ(pose->animator->CurrentState(), r >= 1 && r <= 3 ? "WinAnim" : "FailAnim") << r;
    EXPECT_NE(rt.FindObjectOfType<GameEndHandler>(), nullptr) << "the level-end popup over it";
  }
}

// The system's low-memory notice reaches the menu's and the result screen's banners once a
// tester has switched the memory debugger on.
TEST_F(FrontEndPopupsTest, LowMemoryNoticeShowsTheBannerOnTheScreens) {
  auto debugger = rt.assets().Get<BaseArchitecture::Variables::BoolWithEvent>("Variables/MemoryDebuggerEnabled");
  for (const char* scene : {"MainMenu", "WinFailScene"}) {
    // Both passes share this variable and the first leaves it true, so it is switched off again
    // before the next scene loads.
    debugger->Value = false;
    rt.scenes().LoadSceneNow(scene);
    rt.RunFrames(2, kDt);
    auto* warning = rt.FindObjectOfType<LowMemoryWarning>();
    ASSERT_NE(warning, nullptr) << scene;
    ui::CanvasGroup* group = warning->LowMemoryWarningCanvasGroup.get();
    ASSERT_NE(group, nullptr) << scene;
    // The first notice comes with the debugger off and must leave the banner hidden; the second,
    // after the switch, must show it without the scene being loaded again.
    Application::RaiseLowMemory();
    EXPECT_EQ(group->alpha, 0.f) << scene;
    debugger->Value = true;
    Application::RaiseLowMemory();
    EXPECT_EQ(group->alpha, 1.f) << scene;
  }
}

}  // namespace
