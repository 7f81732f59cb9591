/*
 * Breaks one authored data file at a time in a copy of the data folder, starts the real game
 * binary on that copy and checks how it fails. The test walks the authored folder, looks each file
 * up in the table of needed fields, writes one or two broken variants and passes each to Start in
 * two modes. Start returns the exit state and the error text, which are all the checks look at.
 * The table and the folder have to agree both ways, so adding or removing a data file means
 * editing the table.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "storage/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Exit {
  bool signalled = false;
  // Stays -1 when the command did not exit normally, which also counts as non-zero, so the signal
  // is checked separately.
  int status = -1;
  std::string err;
};

// The game started on `assets` with a data folder of its own.
Exit Start(const fs::path& assets, const fs::path& dataDir, const std::string& args) {
  // Lies beside the data folder, so its parent has to exist before the call. Both starts of one
  // copy share this file; the shell truncates it each time and it is read back before the next
  // start.
  fs::path errFile = dataDir.parent_path() / "stderr.txt";
  // The paths need their quotes: the copies live in folders such as "cut in half", which the shell
  // would otherwise split into words.
  std::string cmd = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy BLASTARA_ASSETS='" + assets.string() + "' '" +
                    std::string(BLASTARA_BINARY) + "' " + args + " --data-dir '" + dataDir.string() + "' >/dev/null 2>'" +
                    errFile.string() + "'";
  int st = std::system(cmd.c_str());
  Exit e;
  // The shell reports a child killed by a signal as 128 + the signal.
  e.signalled = WIFSIGNALED(st) || (WIFEXITED(st) && WEXITSTATUS(st) > 128);
  e.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream in(errFile);
  e.err.assign(std::istreambuf_iterator<char>(in), {});
  return e;
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// For each authored file: a field the game cannot do without, as a JSON pointer, and the name the
// message has to give. Empty: the file has no field to take away.
const std::map<std::string, std::pair<std::string, std::string>>& NeededFields() {
  // Built once and returned by reference, so the iterators from separate calls to NeededFields()
  // belong to the same map and can be compared.
  static const std::map<std::string, std::pair<std::string, std::string>> m = {
      {"AbilitiesMeta.json", {"/allAbilities/2/price", "price"}},
      {"AbilitiesSOs/DeflectBomb.json", {"/DeflectBombSO/shield", "shield"}},
      {"AbilitiesSOs/PullNearbyBombs.json", {"/PullNearbyBombsSO/magnetVfx", "magnetVfx"}},
      {"Ads.json", {"/products/1/title", "title"}},
      {"AiBrains.json", {"/allBrains/3/hitPlayer", "hitPlayer"}},
      {"Arena.json", {"/playerStart", "playerStart"}},
      {"Bombs.json", {"/allbombs/1/throwableMesh", "throwableMesh"}},
      {"BombsInfoGraphics.json", {"/levelBombs/0/bombInfoGraphics", "bombInfoGraphics"}},
      {"BotAbilities.json", {"/levelData", "levelData"}},
      {"CameraStates.json", {"/MatchOrtho/kind", "kind"}},
      {"CharacterReward.json", {"/showAfterSeconds", "showAfterSeconds"}},
      {"Characters.json", {"/characters/4/CharacterName", "CharacterName"}},
      {"DailyGiftMeta.json", {"/lockedBg/top", "top"}},
      {"DailyGiftRewards.json", {"/days/2/coins", "coins"}},
      {"Events.json", {"/OnGameStart", "OnGameStart"}},
      {"GameSettings.json", {"", ""}},  // every tuned value lives in the preference store
      {"InputMap.json", {"/buttons/Fire", "Fire"}},
      {"Levels.json", {"/levelInfo/2/TypeOfAiToSpawn", "TypeOfAiToSpawn"}},
      {"MatchMaking.json", {"/totalCharacterNames", "totalCharacterNames"}},
      {"OnBoarding.json", {"/spawnPointsTTwo", "spawnPointsTTwo"}},
      {"OnBoardingArena.json", {"/playerStart", "playerStart"}},
      {"PersistedVariables.json", {"/currentLevel", "currentLevel"}},
      {"PlayerCards.json", {"/charactersData", "charactersData"}},
      {"RemoteConfig.json", {"/AdsDelay", "AdsDelay"}},
      {"SettingsLinks.json", {"/privacyPolicyUrl", "privacyPolicyUrl"}},
      {"Shop.json", {"/freeGems", "freeGems"}},
      {"RateUs.json", {"/gameAndroidLink", "gameAndroidLink"}},
      {"Sounds.json", {"/sounds/Throw/clip", "clip"}},
      {"StartingProfile.json", {"/playerInventory", "playerInventory"}},
      {"Variables.json", {"/playerRank", "playerRank"}},
  };
  return m;
}

// Every authored data file, cut in half and with a needed field taken out, stops the start (and
// the headless match runner) with one message naming the file and the field, and an exit status;
// never an abort, never a screen running on what was left.
TEST(BrokenDataStart, EveryAuthoredFileBrokenStopsTheStartNamingFileAndField) {
  const fs::path authored = fs::path(BLASTARA_ASSET_DIR) / "data";
  testutil::TempDir tmp;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(authored)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    ++files;
    // Forward slashes on any platform, so a file in a subfolder matches a key such as
    // "AbilitiesSOs/DeflectBomb.json".
    const std::string name = fs::relative(entry.path(), authored).generic_string();
    SCOPED_TRACE(name);
    auto need = NeededFields().find(name);
    ASSERT_NE(need, NeededFields().end()) << "name a field the game needs from this new file in NeededFields()";
    const std::string text = Slurp(entry.path());

    struct Copy {
      const char* kind;
      std::string text;
      std::string mustName;
    };
    // The halved text names no field, since the cut can fall anywhere; only the file name is
    // required in its message.
    std::vector<Copy> copies = {{"cut in half", text.substr(0, text.size() / 2), ""}};
    if (!need->second.first.empty()) {
      json j = json::parse(text);
      json::json_pointer at(need->second.first);
      // Checked first because the non-const operator[] below could create missing members instead
      // of failing, and the "broken" copy would then lack nothing.
      ASSERT_TRUE(j.contains(at)) << need->second.first;
      // For "/allAbilities/2/price" the parent is "/allAbilities/2" and the last part is "price",
      // so only that one member goes and the rest stays valid JSON.
      j[at.parent_pointer()].erase(at.back());
      copies.push_back({"without a needed field", j.dump(2), need->second.second});
    }
    for (const auto& c : copies) {
      SCOPED_TRACE(c.kind);
      // The running file number and the kind give each variant a folder of its own.
      fs::path run = tmp.path() / std::to_string(files) / c.kind;
      fs::create_directories(run / "assets");
      // The whole folder is copied for each variant, so exactly one file is broken and the message
      // can only be about that one.
      fs::copy(authored, run / "assets" / "data", fs::copy_options::recursive);
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the game starts.
      std::ofstream(run / "assets" / "data" / name, std::ios::binary | std::ios::trunc) << c.text;
      for (const char* args : {"--headless --frames 5", "--headless --autoplay --matches 1"}) {
        SCOPED_TRACE(args);
        // Each mode gets its own data folder, so nothing the first start may have saved can
        // influence the second.
        fs::path data = run / (std::string(args).find("autoplay") != std::string::npos ? "runner" : "game");
        Exit e = Start(run / "assets", data, args);
        EXPECT_FALSE(e.signalled) << e.err;
        EXPECT_NE(e.status, 0) << e.err;
        EXPECT_NE(e.err.find("cannot start"), std::string::npos) << e.err;
        EXPECT_NE(e.err.find(name), std::string::npos) << e.err;
        if (!c.mustName.empty()) {
          // Either quote style is accepted, but the quotes are required: a bare "top" or "kind"
          // could turn up inside other words.
          EXPECT_TRUE(e.err.find("'" + c.mustName + "'") != std::string::npos ||
                      e.err.find("\"" + c.mustName + "\"") != std::string::npos)
              << e.err;
        }
        // The C++ runtime prints this word when an exception goes uncaught.
        EXPECT_EQ(e.err.find("terminate"), std::string::npos) << e.err;
      }
    }
  }
  // Each file found was already matched to its own key, so equal counts prove that no key is left
  // without a file.
  EXPECT_EQ(size_t(files), NeededFields().size()) << "a file named in NeededFields() is gone from assets/data";
}

}  // namespace
