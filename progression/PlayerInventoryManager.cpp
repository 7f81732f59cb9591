#include "progression/PlayerInventoryManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/storage/Prefs.h"
#include "preferences/PreferenceHandler.h"
#include "progression/CharactersData.h"
#include "services/AnalyticsHandler.h"

namespace {

constexpr int kLastAbility = int(AbilityType::PullNearbyBombs);

void ReadCharacter(const engine::AssetReader& r, const char* field, InventoryCharacter& out) {
  if (!r.Has(field)) return;
  auto c = r.Child(r.json().at(field), field);
  if (!c.json().is_object()) r.Fail(field, "must be an object with characterIndex and powerUpIndex");
  c.Read("characterIndex", out.characterIndex);
  c.Read("powerUpIndex", out.powerUpIndex);
}

}  // namespace

PlayerInventoryManager::~PlayerInventoryManager() {
  // The last save when the asset goes away; only when something changed since, and only into a
  // store that is still open (never one opened just for this).
  if (!engine::Prefs::IsOpen()) return;
  PlayerInventory copy = playerInventory;
  copy.selectedCharacter = Selected();
  if (!lastSaved_.empty() && copy.ToJson() != lastSaved_) SaveProgress();
}

void PlayerInventoryManager::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("playerInventory")) r.Fail("playerInventory", "is missing (the starting profile)");
  PlayerInventory::ReadResult res;
  starting_ = PlayerInventory::FromJson(r.json().at("playerInventory"), &res);
  if (!res.valid) r.Fail("playerInventory", "must be an object");
  if (!res.problems.empty()) r.Fail("playerInventory", res.problems.front());
  if (starting_.characters.empty()) r.Fail("playerInventory", "must own at least one character");
  playerInventory = starting_;
  ReadCharacter(r, "characterUnlockedByRAD", characterUnlockedByRAD);
  updateCurrency = r.Ref<BaseArchitecture::Events::GameEvent>("updateCurrency");
  characterData = r.Ref<CharactersData>("characterData");
}

const InventoryCharacter& PlayerInventoryManager::Selected() const {
  if (selectedLink_ == kRadRecord) return characterUnlockedByRAD;
  if (selectedLink_ >= 0 && size_t(selectedLink_) < playerInventory.characters.size())
    return playerInventory.characters[size_t(selectedLink_)];
  return playerInventory.selectedCharacter;
}

void PlayerInventoryManager::SelectOwned(size_t i) {
  selectedLink_ = int(i);
  playerInventory.selectedCharacter = playerInventory.characters[i];
}

void PlayerInventoryManager::StartFresh() {
  playerInventory = starting_;
  if (playerInventory.characters.empty()) playerInventory.characters.push_back({0, 0});
  SelectOwned(0);
}

void PlayerInventoryManager::LoadProgress() {
  if (LoadLong()) return;
  std::string stored = PreferenceHandler::PlayerProgress.Get();
  if (stored.empty()) {
    // A profile kept as something other than a text (a BLOB) reads as absent; the fresh profile
    // saved below would replace it, so it is mended from its bytes like a text.
    if (const std::string* raw = engine::Prefs::Store().Unreadable(PreferenceHandler::PlayerProgress.key)) {
      Mend(*raw, "it was not stored as a text");
      return;
    }
    StartFresh();
    SaveProgress();
    return;
  }
  Mend(stored);
}

namespace {
// Cuts `s` to `limit` UTF-8 code points; false when it was short enough.
bool CutToCodePoints(std::string& s, size_t limit) {
  size_t points = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) continue;
    if (points++ == limit) {
      s.resize(i);
      return true;
    }
  }
  return false;
}
}  // namespace

namespace {
// Copies JSON text, cutting every string to at most kKeepBytes bytes (never inside an escape or a
// UTF-8 sequence) as it passes, so a profile holding a huge text is read in little memory.
class StringCutter {
 public:
  static constexpr size_t kKeepBytes = 4096;

  // False once the copy outgrows `limit`: then it isn't worth reading this way.
  bool Feed(std::string_view piece, size_t limit) {
    for (char c : piece) Put(c);
    return out.size() <= limit;
  }

  // Counts the last string when the text ends right after it.
  void Finish() { Settle(false); }

  std::string out;
  std::map<std::string, size_t> cut;  // bytes of each cut text, by the key it stood under

 private:
  // Whether the string that just ended was a key is known at the next character outside it.
  void Settle(bool isKey) {
    if (!settling_) return;
    settling_ = false;
    if (isKey) {
      key_ = out.substr(start_, end_ - start_);
    } else if (lastCut_) {
      size_t& n = cut[key_];
      n = std::max(n, lastBytes_);
    }
  }

  void Put(char c) {
    if (!inString_) {
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') Settle(c == ':');
      out += c;
      if (c == '"') {
        start_ = out.size();
        inString_ = true;
        bytes_ = kept_ = 0;
        dropping_ = glue_ = false;
        escape_ = 0;
      }
      return;
    }
    if (escape_ == 0 && c == '"') {
      settling_ = true;
      lastCut_ = dropping_;
      lastBytes_ = bytes_;
      end_ = out.size();
      out += c;
      inString_ = false;
      return;
    }
    ++bytes_;
    // A high surrogate escape and the low one after it stand or fall together.
    bool boundary = escape_ == 0 && (static_cast<unsigned char>(c) & 0xC0) != 0x80 && !glue_;
    if (boundary && kept_ >= kKeepBytes) dropping_ = true;
    glue_ = false;
    if (escape_ == 0) {
      if (c == '\\') escape_ = -1;
    } else if (escape_ == -1) {
      escape_ = c == 'u' ? 4 : 0;
      hex_.clear();
    } else {
      hex_ += c;
      if (--escape_ == 0) {
        unsigned v = unsigned(std::strtoul(hex_.c_str(), nullptr, 16));
        glue_ = v >= 0xD800 && v <= 0xDBFF;
      }
    }
    if (!dropping_) {
      out += c;
      ++kept_;
    }
  }

  bool inString_ = false, dropping_ = false, glue_ = false;
  bool settling_ = false, lastCut_ = false;
  size_t start_ = 0, end_ = 0, lastBytes_ = 0;
  std::string key_;
  int escape_ = 0;  // -1 right after a backslash, else the \u digits still to come
  std::string hex_;
  size_t bytes_ = 0, kept_ = 0;
};
}  // namespace

// A profile the store read cut (it was longer than a stored text may be) is read whole from the
// file that keeps it, every text cut as it passes: a huge name must not cost the rest.
bool PlayerInventoryManager::LoadLong() {
  auto& store = engine::Prefs::Store();
  const std::string key = PreferenceHandler::PlayerProgress.key;
  if (!store.IsCut(key)) return false;
  StringCutter cutter;
  bool read = store.ReadWholeText(
      key, [&](std::string_view piece) { return cutter.Feed(piece, engine::PrefStore::kMaxTextBytes); });
  if (!read) return false;
  cutter.Finish();
  LongRead how{cutter.cut, store.wholeTextFile()};
  Mend(cutter.out, nullptr, &how);
  return true;
}

void PlayerInventoryManager::Mend(const std::string& stored, const char* unusable, const LongRead* longRead) {
  lastBackupKey_.clear();
  // The whole text stays in the store's file copy; a backup key would only hold it cut.
  auto keep = [&] {
    if (longRead) return fmt::format("it stays whole in '{}'", longRead->whole.string());
    KeepCopy(stored);
    return fmt::format("kept it under \"{}\"", lastBackupKey_);
  };
  PlayerInventory::ReadResult res;
  PlayerInventory p = PlayerInventory::FromJson(stored, &res);
  if (!res.valid) {
    std::string kept = keep();
    engine::Log::Errorf("[PlayerProgress] the stored profile could not be read ({}{}); {} and started from the "
                        "starting profile",
                        unusable ? std::string(unusable) + "; " : std::string(),
                        res.problems.empty() ? "unknown" : res.problems.front(), kept);
    StartFresh();
    SaveProgress();
    return;
  }
  std::vector<std::string> problems = res.problems;
  if (longRead)
    for (auto& [key, bytes] : longRead->cut)
      if (key != "name")
        problems.push_back(fmt::format("the text under \"{}\" held {} bytes; it was read cut to {}", key, bytes,
                                       StringCutter::kKeepBytes));
  size_t nameBytes = p.name.size();
  if (longRead && longRead->cut.count("name")) nameBytes = longRead->cut.at("name");
  if (size_t bytes = nameBytes; CutToCodePoints(p.name, PlayerInventory::kMaxNameLength))
    problems.push_back(fmt::format("the name was longer than {} characters ({} bytes); it was cut",
                                   PlayerInventory::kMaxNameLength, bytes));
  auto clampBalance = [&](int& v, const char* what) {
    if (v < 0) {
      problems.push_back(std::string(what) + " was " + std::to_string(v));
      v = 0;
    }
  };
  clampBalance(p.coins, "coins");
  clampBalance(p.gems, "gems");
  clampBalance(p.trophies, "trophies");
  if (int(p.ability) < 0 || int(p.ability) > kLastAbility) {
    problems.push_back("ability " + std::to_string(int(p.ability)) + " does not exist");
    p.ability = AbilityType::None;
  }

  const CharactersData* cat = characterData.get();
  auto known = [&](int idx) { return !cat || (idx >= 0 && idx < cat->GetCharactersCount()); };
  auto lastLevel = [&](int idx) { return cat ? cat->GetCharacterTotalPowers(idx) - 1 : std::numeric_limits<int>::max(); };

  // Owned characters: unknown ones cannot be played (the copy keeps them), levels are held to
  // the catalogue, and a character listed twice keeps its higher level.
  std::vector<InventoryCharacter> owned;
  std::map<int, size_t> at;
  for (size_t i = 0; i < p.characters.size(); ++i) {
    InventoryCharacter c = p.characters[i];
    if (!known(c.characterIndex)) {
      problems.push_back("owned character " + std::to_string(c.characterIndex) + " is not in the catalogue");
      continue;
    }
    int top = std::max(0, lastLevel(c.characterIndex));
    if (c.powerUpIndex < 0 || c.powerUpIndex > top) {
      problems.push_back("character " + std::to_string(c.characterIndex) + " had power-up level " +
                         std::to_string(c.powerUpIndex));
      c.powerUpIndex = std::clamp(c.powerUpIndex, 0, top);
    }
    auto it = at.find(c.characterIndex);
    if (it != at.end()) {
      problems.push_back("character " + std::to_string(c.characterIndex) + " was listed twice");
      owned[it->second].powerUpIndex = std::max(owned[it->second].powerUpIndex, c.powerUpIndex);
      continue;
    }
    at[c.characterIndex] = owned.size();
    owned.push_back(c);
  }
  if (owned.empty()) {
    problems.push_back("no playable character was owned");
    owned.push_back(starting_.characters.empty() ? InventoryCharacter(0, 0) : starting_.characters.front());
  }
  p.characters = owned;

  bool revertedRad = false;
  auto sel = at.find(p.selectedCharacter.characterIndex);
  if (sel != at.end() && owned[sel->second].characterIndex == p.selectedCharacter.characterIndex) {
    if (p.selectedCharacter.powerUpIndex != owned[sel->second].powerUpIndex) {
      problems.push_back("the selected character's level differed from the owned one");
      p.selectedCharacter = owned[sel->second];
    }
  } else if (known(p.selectedCharacter.characterIndex)) {
    // A character that is selected but not owned was a rewarded-ad unlock the app never ended.
    revertedRad = true;
    p.selectedCharacter = owned.front();
  } else {
    problems.push_back("selected character " + std::to_string(p.selectedCharacter.characterIndex) +
                       " is not in the catalogue");
    p.selectedCharacter = owned.front();
  }

  playerInventory = p;
  selectedLink_ = kOwnRecord;
  if (revertedRad)
    engine::Log::Info("[PlayerProgress] the selected character was a rewarded-ad unlock left from the last run; "
                      "selected the first owned character");
  if (!problems.empty() || unusable || longRead) {
    std::string kept = keep();
    std::string list = unusable ? unusable : "";
    for (auto& s : problems) list += (list.empty() ? "" : "; ") + s;
    if (list.empty()) list = "it was longer than a stored text may be";
    engine::Log::Errorf("[PlayerProgress] the stored profile held values that cannot be used ({}); {} and loaded the "
                        "nearest valid profile",
                        list, kept);
  }
  // A profile read whole is written back at once: the store holds it cut until then.
  if (revertedRad || !problems.empty() || unusable || longRead) SaveProgress();
  else lastSaved_ = playerInventory.ToJson();
}

void PlayerInventoryManager::KeepCopy(const std::string& stored) {
  // Never overwrite an earlier copy of something else: the player may need both.
  std::string key = kBackupKey;
  for (int n = 2; PreferenceHandler::HasKey(key) && PreferenceHandler::GetString(key) != stored; ++n)
    key = std::string(kBackupKey) + std::to_string(n);
  PreferenceHandler::SetString(key, stored);
  PreferenceHandler::SavePrefs();
  lastBackupKey_ = key;
}

void PlayerInventoryManager::SaveProgress() {
  playerInventory.selectedCharacter = Selected();
  lastSaved_ = playerInventory.ToJson();
  PreferenceHandler::PlayerProgress = lastSaved_;
  // Balances and owned characters are what a crash must not take away; a commit is microseconds.
  PreferenceHandler::SavePrefs();
}

void PlayerInventoryManager::UpdateCoins(int quantity, CurrencyPlacement placement) {
  AnimateCoins(quantity);
  LogResourceEvent(CurrencyType::Coins, quantity, placement);
}

void PlayerInventoryManager::UpdateGems(int quantity, CurrencyPlacement placement) {
  AnimateGems(quantity);
  LogResourceEvent(CurrencyType::Gems, quantity, placement);
}

namespace {
// Adds without wrapping past the 32-bit range, and never below zero.
int AddClamped(int balance, int quantity) {
  int64_t v = int64_t(balance) + int64_t(quantity);
  return int(std::clamp<int64_t>(v, 0, std::numeric_limits<int>::max()));
}
}  // namespace

void PlayerInventoryManager::AnimateCoins(int quantity) {
  playerInventory.coins = AddClamped(playerInventory.coins, quantity);
  if (updateCurrency) updateCurrency->Invoke();
  SaveProgress();
}

void PlayerInventoryManager::AnimateGems(int quantity) {
  playerInventory.gems = AddClamped(playerInventory.gems, quantity);
  if (updateCurrency) updateCurrency->Invoke();
  SaveProgress();
}

void PlayerInventoryManager::SetCurrency(CurrencyType type, int amount) {
  if (type == CurrencyType::Coins) playerInventory.coins = amount;
  else playerInventory.gems = amount;
  if (updateCurrency) updateCurrency->Invoke();
  SaveProgress();
}

void PlayerInventoryManager::LogResourceEvent(CurrencyType type, int quantity, CurrencyPlacement placement) {
  ResourceFlowType flow = quantity >= 1 ? ResourceFlowType::Source : ResourceFlowType::Sink;
  float amount = std::abs(float(quantity));
  AnalyticsHandler::LogResourceEvent(flow, ToString(type), amount, ToString(placement), ToString(type));
}

void PlayerInventoryManager::UpdateTrophies(int quantity) {
  int64_t v = int64_t(playerInventory.trophies) + quantity;
  playerInventory.trophies = int(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  SaveProgress();
}

void PlayerInventoryManager::UpdateName(const std::string& name) {
  playerInventory.name = name;
  SaveProgress();
}

void PlayerInventoryManager::UpdateCurrentCharacter(int characterIndex) {
  auto& list = playerInventory.characters;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].characterIndex == characterIndex) {
      SelectOwned(i);
      SaveProgress();
      return;
    }
  if (characterIndex == characterUnlockedByRAD.characterIndex) {
    selectedLink_ = kRadRecord;
    playerInventory.selectedCharacter = characterUnlockedByRAD;
  }
  SaveProgress();
}

bool PlayerInventoryManager::IsCharacterPurchased(int characterIndex) const {
  return GetSpecificCharacter(characterIndex).has_value();
}

std::optional<InventoryCharacter> PlayerInventoryManager::GetSpecificCharacter(int characterIndex) const {
  for (auto& c : playerInventory.characters)
    if (c.characterIndex == characterIndex) return c;
  return std::nullopt;
}

int PlayerInventoryManager::GetSpecificCharacterPowerUpIndex(int characterIndex) const {
  auto c = GetSpecificCharacter(characterIndex);
  return c ? c->powerUpIndex : 0;
}

void PlayerInventoryManager::UpdatePowerIndex(int characterIndex) {
  for (auto& c : playerInventory.characters)
    if (c.characterIndex == characterIndex) {
      ++c.powerUpIndex;
      break;
    }
  SaveProgress();
}

void PlayerInventoryManager::UpdateCharactersInventory(int characterIndex) {
  if (!IsCharacterPurchased(characterIndex)) playerInventory.characters.emplace_back(characterIndex, 0);
  SaveProgress();
}

void PlayerInventoryManager::LockCharacterByRAD() {
  if (characterUnlockedByRAD.characterIndex >= 0 && IsCharacterSelected(characterUnlockedByRAD.characterIndex)) {
    UpdateCurrentCharacter(playerInventory.characters.at(0).characterIndex);
    engine::Log::Debug("Character Updated to 1st");
  }
  characterUnlockedByRAD.characterIndex = -1;
}

bool PlayerInventoryManager::Purchase(CurrencyType currency, int price, const std::function<void()>& change) {
  int& balance = currency == CurrencyType::Coins ? playerInventory.coins : playerInventory.gems;
  if (price < 0 || balance < price) return false;
  const PlayerInventory before = playerInventory;
  const int link = selectedLink_;
  balance -= price;
  if (change) change();
  playerInventory.selectedCharacter = Selected();
  const std::string next = playerInventory.ToJson();
  PreferenceHandler::PlayerProgress = next;
  if (!PreferenceHandler::SavePrefs()) {
    // The store keeps pending values for its next flush: it must hold the old profile again.
    playerInventory = before;
    selectedLink_ = link;
    PreferenceHandler::PlayerProgress = lastSaved_.empty() ? playerInventory.ToJson() : lastSaved_;
    engine::Log::Error("[PlayerProgress] a purchase could not be saved; it was not made");
    return false;
  }
  lastSaved_ = next;
  if (updateCurrency) updateCurrency->Invoke();
  return true;
}
