#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "architecture/db/DBInt.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/storage/Prefs.h"
#include "engine/window/Platform.h"
#include "input/AutoPlayer.h"
#include "match/GameManager.h"
#include "scenes/PlatformSystems.h"
#include "scenes/SceneRegistry.h"

namespace {

// AddressSanitizer keeps freed memory in quarantine, so resident size says nothing under it; its
// leak check at exit stands in for the comparison there, and the matches still run.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeansSomething = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kResidentSizeMeansSomething = false;
#else
constexpr bool kResidentSizeMeansSomething = true;
#endif
#else
constexpr bool kResidentSizeMeansSomething = true;
#endif

double ResidentMB() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long long size = 0, resident = 0;
  int got = std::fscanf(f, "%llu %llu", &size, &resident);
  std::fclose(f);
  return got == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Whole autoplayed matches back to back in one runtime, set up as the headless runner does: after
// the first few have warmed the caches and the allocator, memory stays flat (a scene that leaves
// objects, sources, bodies or routines behind grows it match after match).
TEST(SoakLeak, TwentyMatchesInARowKeepMemoryFlat) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  engine::ScopedPrefStore prefs;
  GameManager::Instance.reset();
  const bool wasHeadless = engine::Application::isHeadless;
  engine::Application::isHeadless = true;
  {
    engine::Runtime rt;
    scenes::RegisterAll(rt);
    rt.AddSystem<engine::HeadlessSystem>(engine::InputMap::LoadDefault());
    auto* autoplayer = rt.AddSystem<AutoPlayer>(0.5f, 1);
    scenes::EnsurePlatformSystems(rt);
    auto level = rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/currentLevel");
    rt.assets().Get<BaseArchitecture::Variables::DBInt>("PersistedVariables/onBoardingLevel")->SetValue(4);
    double rssAt5 = 0, rssAt20 = 0;
    for (int i = 1; i <= 20; ++i) {
      level->SetValue(1);  // the short matches: the point is many scene loads, not long fights
      rt.random().Seed(uint64_t(100 + i));
      autoplayer->Reseed(uint64_t(7 * i + 1));
      rt.scenes().LoadSceneNow("Blastara");
      const double start = rt.time().time;
      while (!(GameManager::Instance && GameManager::Instance->HasGameEnded())) {
        ASSERT_LT(rt.time().time - start, 600) << "match " << i << " is stuck";
        rt.Step(1.f / 60.f);
      }
      if (i == 5) rssAt5 = ResidentMB();
      if (i == 20) rssAt20 = ResidentMB();
    }
    ASSERT_GT(rssAt5, 0);
    if (kResidentSizeMeansSomething) {
      EXPECT_LT(rssAt20, rssAt5 * 1.05) << "resident memory grew from " << rssAt5 << " MB after match 5 to " << rssAt20
                                      << " MB after match 20";
    }
  }
  GameManager::Instance.reset();
  engine::Application::isHeadless = wasHeadless;
  engine::Log::SetConsoleLevel(engine::LogLevel::Info);
}

}  // namespace
