/*
 * Runs the start-up pass over the game's data as a table of named steps, each of which loads one
 * or more assets or runs a check of its own. Simple tables are only requested from the assets by
 * type, while camera states, sounds, input, ads and remote configuration have helpers that go
 * further. The first failure ends the pass: an AssetError travels on unchanged, and any other
 * standard exception is turned into one that carries the step's file name. PreloadOrExplain
 * catches the result and turns it into a message and a yes or no for the caller.
 */
#include "app/AssetPreload.h"

#include <SDL.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <map>

#include "abilities/AbilitiesMeta.h"
#include "abilities/BotAbilitiesSO.h"
#include "abilities/DeflectBombs.h"
#include "abilities/PullNearbyBombs.h"
#include "architecture/db/DBBool.h"
#include "architecture/db/DBFloat.h"
#include "architecture/db/DBInt.h"
#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "architecture/variables/Int.h"
#include "audio/SoundMetaData.h"
#include "bombs/BombData.h"
#include "bots/AiBrain.h"
#include "camera/BaseCameraState.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputMap.h"
#include "engine/window/Window.h"
#include "frontend/CharacterRewardUiHandler.h"
#include "frontend/RateUs.h"
#include "frontend/SettingsHandler.h"
#include "frontend/ShopOffers.h"
#include "match/BombsInfoGraphics.h"
#include "match/LevelData.h"
#include "match/TuningPanel.h"
#include "progression/CharactersData.h"
#include "progression/DailyGiftLadder.h"
#include "progression/DailyGiftMeta.h"
#include "progression/MatchMakingHandler.h"
#include "progression/PlayerCardsSO.h"
#include "progression/PlayerInventoryManager.h"
#include "onboarding/OnBoardingLayout.h"
#include "scenes/arena/Arena.h"
#include "services/AdsSettings.h"
#include "services/AnalyticsService.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::AssetError;
namespace BV = BaseArchitecture::Variables;
namespace BE = BaseArchitecture::Events;

// Only builds the path, so "InputMap" becomes data/InputMap.json under the assets root; whether
// the file exists is for the reader to find out.
fs::path DataFile(engine::Assets& assets, const std::string& name) { return assets.root() / "data" / (name + ".json"); }

// The variables and events the game's screens bind by path, each as the kind it is read as
// (a path loaded as another kind would be refused when the screen asks for it).
void LoadSharedVariables(engine::Assets& a) {
  for (const char* p : {"PersistedVariables/currentLevel", "PersistedVariables/onBoardingLevel"}) a.Get<BV::DBInt>(p);
  for (const char* p : {"PersistedVariables/music", "PersistedVariables/sfx"}) a.Get<BV::DBBool>(p);
  a.Get<BV::DBFloat>("PersistedVariables/senstivityValue");
  // Variables/characterReward is not in this list, because the CharacterReward step loads it
  // together with its event.
  for (const char* p : {"Variables/playerRank", "Variables/cacheAbilityCurrency", "Variables/currencyToOpen"})
    a.Get<BV::Int>(p);
  for (const char* p : {"Events/OnGameStart", "Events/updateCurrency", "Events/onMenuTutorial", "Events/OnMenuDisable",
                        "Events/destroyAbilitiesUi", "Events/fadeoutAbility", "Events/fadeoutLooseIt",
                        "Events/onPlayerNameShow", "Events/menuPanelDestroy"})
    a.Get<BE::GameEvent>(p);
  for (const char* p : {"Events/menuCharacterToggle", "Events/onMainMenuActive", "Events/onPlayerFireBtnStatus"})
    a.Get<BE::GameEventWithBool>(p);
}

void LoadCameraStates(engine::Assets& a) {
  const auto& f = a.File("CameraStates");
  // Checked before the loop because items() also accepts an array, whose indexes would then pass
  // for state names.
  if (!f.is_object()) throw AssetError(DataFile(a, "CameraStates").string() + ": must hold an object of camera states");
  // Loads each entry that is an object and passes over other values.
  for (auto& [entry, v] : f.items())
    if (v.is_object()) BaseCameraState::Load(a, "CameraStates/" + entry);
  // The match camera asks for these two by name, so an otherwise sound file without one of them is
  // still refused.
  for (const char* used : {"MatchFollow", "MatchOrtho"})
    if (!f.contains(used))
      throw AssetError(DataFile(a, "CameraStates").string() + ": no entry '" + used + "' (the match camera uses it)");
}

void LoadSounds(engine::Assets& a) {
  // The names come from the data itself, so a newly authored sound is covered without a change
  // here.
  for (const auto& name : SoundMetaData::AuthoredNames(a)) SoundMetaData::Authored(a, name);
  BgSettingsMeta::Authored(a);
}

// The file as JSON, with the place of a syntax error.
nlohmann::json ParseFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw AssetError(p.string() + ": no such data file");
  // With exceptions turned off, a syntax error yields a discarded value instead of a throw.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    // The failed parse may leave the stream in an error state, in which seekg would do nothing, so
    // the state is cleared before rewinding.
    in.clear();
    in.seekg(0);
    try {
      nlohmann::json again = nlohmann::json::parse(in);  // throws, with where it went wrong
    } catch (const nlohmann::json::exception& e) {
      throw AssetError(p.string() + ": " + engine::DescribeJsonError(e));
    }
    // Reached only if the second parse succeeds after all; the discarded value from the first must
    // not be returned.
    throw AssetError(p.string() + ": not valid JSON");
  }
  return j;
}

void CheckInputMap(engine::Assets& a) {
  fs::path p = DataFile(a, "InputMap");
  engine::InputMap map;
  try {
    // ParseFile's errors already carry the path and pass through the first catch as they are.
    // Other exceptions, such as those from reading the map's fields, get the path added in the
    // second.
    map = engine::InputMap::FromJson(ParseFile(p));
  } catch (const AssetError&) {
    throw;
  } catch (const std::exception& e) {
    throw AssetError(p.string() + ": " + e.what());
  }
  auto has = [](const std::vector<engine::InputMap::Entry>& list, const std::string& name) {
    for (auto& e : list)
      if (e.name == name) return true;
    return false;
  };
  // Only the presence of each name is checked here. An axis or button that the game starts to read
  // should be added to these lists, so that a file without it stops the start.
  for (const char* axis : {"Horizontal", "Vertical", "LookX", "LookY"})
    if (!has(map.axes(), axis))
      throw AssetError(p.string() + ": entry 'axes': field '" + axis + "' is missing (the game reads that axis)");
  for (const char* button : {"Fire", "Sprint", "Jump", "Pause", "Submit"})
    if (!has(map.buttons(), button))
      throw AssetError(p.string() + ": entry 'buttons': field '" + button + "' is missing (the game reads that button)");
}

void CheckAdsSettings(engine::Assets& a) {
  fs::path p = DataFile(a, "Ads");
  // A scratch object: the settings are applied only to see whether they are accepted, then
  // dropped.
  services::AdsSettings s;
  std::string error;
  if (!s.Apply(ParseFile(p), error)) throw AssetError(p.string() + ": " + error);
}

// The remote configuration's authored file holds the value every remote key has until the
// service delivers one.
void CheckRemoteConfig(engine::Assets& a) {
  fs::path p = DataFile(a, "RemoteConfig");
  (void)ParseFile(p);  // a syntax error with its place
  std::map<std::string, std::string> values;
  std::string error;
  // Reads the file a second time, now as key and text pairs. Its error is passed on without the
  // path being put in front.
  if (!services::ReadRemoteConfigFile(p.string(), values, error)) throw AssetError(error);
  for (const char* key : {"AdsDelay", "IsCameraOrtho"}) {
    auto it = values.find(key);
    if (it == values.end()) throw AssetError(p.string() + ": field '" + key + "' is missing (its value until the service sends one)");
    const std::string& v = it->second;
    long long n = 0;
    // from_chars stops at the first character that doesn't fit, so success alone isn't enough:
    // "12" and "-3" pass, "12s" and "1.5" leave a rest and are refused. A number too large for
    // long long is refused through ec.
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (v.empty() || ec != std::errc() || end != v.data() + v.size())
      throw AssetError(p.string() + ": field '" + key + "' must be a whole number, not \"" + v + "\"");
  }
}

}  // namespace

// Steps run from the top of the table down and the first fault ends the pass, so later files go
// unchecked until that one is mended. A new data file needs a row here to be covered.
void PreloadAuthoredData(engine::Runtime& rt) {
  engine::Assets& a = rt.assets();
  // Each step names the file it reads; failures other than AssetError (a loader's own slip)
  // still get that name.
  struct Step {
    // The name without its extension; ".json" is added when an error message is built.
    const char* file;
    std::function<void()> load;
  };
  const Step steps[] = {
      {"PersistedVariables, Variables, Events", [&] { LoadSharedVariables(a); }},
      {"Characters", [&] { a.Get<CharactersData>("Characters"); }},
      {"StartingProfile", [&] { a.Get<PlayerInventoryManager>("StartingProfile"); }},
      {"AiBrains", [&] { a.Get<AiBrains>("AiBrains"); }},
      {"Bombs", [&] { a.Get<BombData>("Bombs"); }},
      {"Levels", [&] {
         // The arena layout is named inside Levels, so it can be loaded only after that table. An
         // empty name means there is no extra layout to load.
         auto levels = a.Get<LevelData>("Levels");
         if (!levels->arenaLayout.empty()) a.Get<scenes::ArenaLayout>(levels->arenaLayout);
       }},
      {"Arena", [&] { a.Get<scenes::ArenaLayout>("Arena"); }},
      {"OnBoarding", [&] { a.Get<scenes::ArenaLayout>(a.Get<OnBoardingLayout>(OnBoardingLayout::kPath)->arena); }},
      {"AbilitiesMeta", [&] { a.Get<AbilitiesMeta>("AbilitiesMeta"); }},
      {"AbilitiesSOs/DeflectBomb", [&] { a.Get<DeflectBombSO>(DeflectBombSO::kPath); }},
      {"AbilitiesSOs/PullNearbyBombs", [&] { a.Get<PullNearbyBombsSO>(PullNearbyBombsSO::kPath); }},
      {"BotAbilities", [&] { a.Get<BotAbilitiesSO>(BotAbilitiesSO::kPath); }},
      {"BombsInfoGraphics", [&] { a.Get<BombsInfoGraphics>("BombsInfoGraphics"); }},
      {"MatchMaking", [&] { a.Get<MatchMakingSettings>("MatchMaking"); }},
      {"PlayerCards", [&] { a.Get<PlayerCardsSO>("PlayerCards"); }},
      {"GameSettings", [&] { a.Get<GameSettingsSO>("GameSettings"); }},
      {"SettingsLinks", [&] { a.Get<SettingsLinks>("SettingsLinks"); }},
      {"CharacterReward", [&] {
         a.Get<CharacterRewardOffer>("CharacterReward");
         // This variable and event are loaded along with the offer, so a fault in any of the three
         // surfaces in this step.
         a.Get<BV::Int>("Variables/characterReward");
         a.Get<BE::GameEventWithInt>("Events/updateCurrentCharacter");
       }},
      {"RateUs", [&] { a.Get<RateUsSettings>("RateUs"); }},
      {"CameraStates", [&] { LoadCameraStates(a); }},
      {"Sounds", [&] { LoadSounds(a); }},
      {"InputMap", [&] { CheckInputMap(a); }},
      {"Ads", [&] { CheckAdsSettings(a); }},
      {"RemoteConfig", [&] { CheckRemoteConfig(a); }},
      {"Shop", [&] { a.Get<ShopOffers>("Shop"); }},
      {"DailyGiftRewards", [&] { a.Get<DailyGiftRewards>("DailyGiftRewards"); }},
      {"DailyGiftMeta", [&] { a.Get<DailyGiftMeta>("DailyGiftMeta"); }},
  };
  for (const Step& s : steps) {
    try {
      s.load();
    } catch (const AssetError&) {
      // This clause has to stand before the general one, or a message that already names its file
      // would get a second name in front.
      throw;
    } catch (const std::exception& e) {
      // A plain exception from the Bombs step, for example, comes out as "Bombs.json: " followed
      // by its own text.
      throw AssetError(std::string(s.file) + ".json: " + e.what());
    }
  }
}

bool PreloadOrExplain(engine::Runtime& rt, bool windowed) {
  // Declared outside the try because the text is used after the handler has ended, when the
  // exception is gone.
  std::string message;
  try {
    PreloadAuthoredData(rt);
    return true;
  } catch (const std::exception& e) {
    message = e.what();
  }
  // Written in both modes and before the dialog, so the reason is on record even if no dialog can
  // be shown.
  std::fprintf(stderr, "cannot start: a game data file is broken: %s\n", message.c_str());
  std::string detail;
  // The display is probed only when a window was wanted. The dialog waits for someone to close it,
  // so it opens only where the display is visible.
  if (windowed && engine::ProbeDisplay(&detail) == engine::DisplayKind::Visible) {
    std::string text = "A game data file is broken, so the game cannot start.\n\n" + message;
    // SDL answers 0 on success. A failed dialog adds a line to stderr and changes nothing else:
    // the function still returns false.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Blastara cannot start", text.c_str(), nullptr) != 0)
      std::fprintf(stderr, "(no dialog: %s)\n", SDL_GetError());
  }
  return false;
}

}  // namespace app
