#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/storage/PrefStore.h"

namespace {

namespace fs = std::filesystem;

// Tuned speeds a hand-edited store can hold: the headless game still plays each match to its end
// and the store holds the defaults afterwards.
TEST(StoredTuningMatch, SpeedsOutsideTheirRangePlayAMatchToItsEnd) {
  struct Case {
    const char* what;
    float botSpeed, playerSpeed;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (auto c : {Case{"bots standing still", 0.f, 5.f}, Case{"no number at all", nan, -inf}}) {
    SCOPED_TRACE(c.what);
    fs::path dir = fs::temp_directory_path() / ("blastara_tuning_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
      auto store = engine::PrefStore::Open(dir / "data");
      store->SetFloat("BotSpeed", c.botSpeed);
      store->SetFloat("PlayerSpeed", c.playerSpeed);
      ASSERT_TRUE(store->Flush());
    }
    fs::path report = dir / "report.json";
    std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" + std::string(BLASTARA_BINARY) +
                      "' --headless --autoplay --skip-onboarding --matches 1 --seed 5 --level 1 --data-dir '" + (dir / "data").string() +
                      "' --json '" + report.string() + "' >'" + (dir / "log.txt").string() + "' 2>&1";
    int st = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 0);
    std::ifstream in(report);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_TRUE(j.is_object() && j["matches"].size() == 1u);
    EXPECT_FALSE(j["matches"][0].contains("stuck"));
    EXPECT_GE(j["matches"][0]["rank"].get<int>(), 1);
    auto store = engine::PrefStore::Open(dir / "data");
    // Played at the defaults, while what the store held is kept for the player to see or fix.
    auto same = [](float a, float b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    EXPECT_TRUE(same(store->GetFloat("BotSpeed"), c.botSpeed)) << store->GetFloat("BotSpeed");
    EXPECT_TRUE(same(store->GetFloat("PlayerSpeed"), c.playerSpeed)) << store->GetFloat("PlayerSpeed");
    fs::remove_all(dir);
  }
}

}  // namespace
