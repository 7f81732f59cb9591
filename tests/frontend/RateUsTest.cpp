#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "architecture/db/DBInt.h"
#include "architecture/db/DBString.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "frontend/PopupsManager.h"
#include "frontend/RateUs.h"
#include "scenes/FrontEndScenes.h"
#include "scenes/PlatformSystems.h"
#include "scenes/templates/Popups.h"
#include "services/ServicesFixture.h"
#include "utilities/DateTimeExtensions.h"

using namespace engine;
using BaseArchitecture::Variables::DBInt;
using BaseArchitecture::Variables::DBString;
using CustomUtilities::DateTime;
using DTE = CustomUtilities::DateTimeExtensions;

namespace {

constexpr float kDt = 1.f / 60.f;
using std::chrono::hours;

GameObject* Find(GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (size_t i = 0; i < root.transform().childCount(); ++i)
    if (GameObject* hit = Find(root.transform().GetChild(i)->gameObject(), name)) return hit;
  return nullptr;
}

void Press(GameObject* go) {
  ASSERT_NE(go, nullptr);
  go->GetComponent<ui::Button>()->onClick.Invoke();
}

class RateUsTest : public testutil::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    now = DTE::ToDateTime("2026-03-10 12:00:00").value();
    DTE::SetClock([this] { return now; });
    scenes::EnsurePlatformSystems(rt);
    scenes::RegisterFrontEndScenes(rt);
    scenes::RegisterPopupTemplates();
    level = rt.assets().Get<DBInt>("PersistedVariables/currentLevel");
    stored = rt.assets().Get<DBString>("PersistedVariables/timeLastPopupString");
  }
  void TearDown() override {
    DTE::SetClock(nullptr);
    Application::openURL = nullptr;
    ServicesTest::TearDown();
  }
  // The menu as the player reaches it; the prompt, if due, is up two frames later.
  RateUs* EnterMenu() {
    rt.scenes().LoadSceneNow("MainMenu");
    rt.RunFrames(2, kDt);
    return rt.FindObjectOfType<RateUs>();
  }
  std::string At(DateTime t) const { return RateUsPopUpSpawner::FormatTime(t); }

  DateTime now;
  std::shared_ptr<DBInt> level;
  std::shared_ptr<DBString> stored;
};

// The prompt comes on a level that is a multiple of five once a day has passed since it was last
// shown or armed, and stores the time it was shown; the first run only arms it.
TEST_F(RateUsTest, ShowsEveryFifthLevelOnceTheWaitHasPassed) {
  struct Case {
    const char* name;
    int level;
    std::string storedTime;  // before the menu starts
    bool prompt;
    bool timeMoves;
  } cases[] = {
      {"first run arms only", 10, "", false, true},
      {"level 10, an hour after", 10, At(now - hours(1)), false, false},
      {"level 10, a day after", 10, At(now - hours(24)), true, true},
      {"level 7, days after", 7, At(now - hours(72)), false, false},
      {"level 5, two days after", 5, At(now - hours(48)), true, true},
      {"level 3, days after", 3, At(now - hours(72)), false, false},
      {"a time from a clock that ran a year ahead waits from now", 10, At(now + hours(24 * 365)), false, true},
  };
  for (const auto& c : cases) {
    level->SetValue(c.level);
    stored->SetValue(c.storedTime);
    RateUs* popup = EnterMenu();
    EXPECT_EQ(popup != nullptr, c.prompt) << c.name;
    EXPECT_EQ(stored->Value, c.timeMoves ? At(now) : c.storedTime) << c.name;
    EXPECT_EQ(Prefs::Store().GetString("timeLastPopupString"), stored->Value) << c.name << ": kept in the store";
  }
  EXPECT_EQ(CountDesign("RateUs:Show"), 2u);
}

// Level 10 an hour after the last prompt: nothing; the same menu a day later: the prompt, and the
// time moves to then, so the next one waits another day.
TEST_F(RateUsTest, ADayLaterTheSameLevelPromptsAndTheWaitStartsAgain) {
  level->SetValue(10);
  stored->SetValue(At(now - hours(1)));
  EXPECT_EQ(EnterMenu(), nullptr);
  now += hours(24);
  EXPECT_NE(EnterMenu(), nullptr);
  EXPECT_EQ(stored->Value, At(now));
  now += hours(23);
  EXPECT_EQ(EnterMenu(), nullptr) << "only 23 hours since the last prompt";
  level->SetValue(7);
  now += hours(100);
  EXPECT_EQ(EnterMenu(), nullptr) << "level 7 never prompts";
}

// A stored time that does not read is reported once, kept, and re-arms the prompt instead of
// blocking it for good.
TEST_F(RateUsTest, AnUnreadableStoredTimeIsReportedOnceAndReArmsThePrompt) {
  level->SetValue(10);
  stored->SetValue("last Tuesday");
  {
    LogCapture log;
    EXPECT_EQ(EnterMenu(), nullptr);
    EXPECT_EQ(log.Count(RateUsPopUpSpawner::kInvalidTime), 1u);
    EXPECT_TRUE(log.Contains(RateUsPopUpSpawner::kInvalidTime, LogLevel::Error));
  }
  EXPECT_EQ(stored->Value, At(now)) << "re-armed from now";
  EXPECT_EQ(Prefs::Store().GetString(RateUsPopUpSpawner::kUnreadableKey), "last Tuesday") << "what could not be read is kept";
  {
    LogCapture log;
    EXPECT_EQ(EnterMenu(), nullptr) << "the wait starts again from the re-arming";
    EXPECT_EQ(log.Count(RateUsPopUpSpawner::kInvalidTime), 0u) << "reported once, not at every visit";
  }
  now += hours(25);
  EXPECT_NE(EnterMenu(), nullptr);
}

// The rate button opens the store page and closes the popup; a page that cannot be opened is
// said in the popup and logged, and the popup stays to be closed.
TEST_F(RateUsTest, RateOpensTheStoreLinkAndALinkThatCannotOpenShowsAToast) {
  level->SetValue(10);
  auto settings = rt.assets().Get<RateUsSettings>("RateUs");
  ASSERT_FALSE(settings->gameAndroidLink.empty());
  for (bool browser : {false, true}) {
    stored->SetValue(At(now - hours(48)));
    RateUs* popup = EnterMenu();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->gameAndroidLink, settings->gameAndroidLink) << "the link is the authored setting";
    std::string asked;
    Application::openURL = [&](const std::string& url, std::string* why) {
      asked = url;
      if (!browser) *why = "no browser found";
      return browser;
    };
    LogCapture log;
    Press(Find(popup->gameObject(), "Rate"));
    rt.RunFrames(60, kDt);
    EXPECT_EQ(asked, settings->gameAndroidLink);
    if (browser) {
      EXPECT_EQ(rt.FindObjectOfType<RateUs>(), nullptr);
      continue;
    }
    ASSERT_EQ(rt.FindObjectOfType<RateUs>(), popup) << "stays open";
    auto* toast = Find(popup->gameObject(), "Toast")->GetComponent<ui::Text>();
    EXPECT_EQ(toast->text, RateUs::kLinkFailedToast);
    EXPECT_GT(toast->color.a, 0.9f);
    EXPECT_TRUE(log.Contains("no browser found", LogLevel::Warning));
    Press(Find(popup->gameObject(), "Later"));
    rt.Step(kDt);
    EXPECT_EQ(rt.FindObjectOfType<RateUs>(), nullptr);
  }
  EXPECT_EQ(CountDesign("RateUs:Show"), 2u);
  EXPECT_EQ(CountDesign("RateUs:RateGame"), 2u);
  EXPECT_EQ(CountDesign("RateUs:Close"), 1u);
}

}  // namespace
