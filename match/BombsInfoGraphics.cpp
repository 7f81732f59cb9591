/*
 * Keeps the list of bomb kinds that are introduced by an info graphic and decides which graphic to
 * show before a level. Deserialize fills levelBombs from the asset and copies it to authored_;
 * LoadLevelBombsData, run from OnLoad, then replaces levelBombs with the stored record or starts a
 * fresh one. CheckAndShowInfoGraphics sets a shown flag, saves through ToJson and returns the
 * template name that Resolve picks. The asset has to be read before the record is loaded, because
 * a fresh start and Resolve both draw on the authored entries.
 */
#include "match/BombsInfoGraphics.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "match/LevelData.h"
#include "preferences/PreferenceHandler.h"

void BombsInfoGraphics::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("levelBombs")) return;
  const auto& list = r.json().at("levelBombs");
  if (!list.is_array()) r.Fail("levelBombs", "must be a list");
  levelBombs.clear();
  for (size_t i = 0; i < list.size(); ++i) {
    auto er = r.Child(list[i], "levelBombs[" + std::to_string(i) + "]");
    NewBombInLevel e;
    if (!list[i].is_object() || !list[i].contains("bombType") || !ParseBombType(list[i].at("bombType"), e.bombType))
      er.Fail("bombType", "must be a bomb kind");
    er.Read("isUnlocked", e.isUnlocked);
    er.Require("bombInfoGraphics", e.bombInfoGraphics);
    levelBombs.push_back(e);
  }
  // LoadLevelBombsData may overwrite levelBombs, so this copy is where the authored templates
  // survive.
  authored_ = levelBombs;
}

std::string BombsInfoGraphics::ToJson(const NewBombsInLevelWrapper& w) {
  // Keys in the record's own order.
  nlohmann::ordered_json bombs = nlohmann::ordered_json::array();
  for (const auto& b : w.bombs) {
    nlohmann::ordered_json e;
    // The kind is stored as its enum number, so renumbering BombTypes would change what existing
    // records mean.
    e["bombType"] = int(b.bombType);
    e["isUnlocked"] = b.isUnlocked;
    e["bombInfoGraphics"] = b.bombInfoGraphics;
    bombs.push_back(std::move(e));
  }
  nlohmann::ordered_json root;
  root["bombs"] = std::move(bombs);
  return root.dump();
}

bool BombsInfoGraphics::FromJson(const std::string& text, NewBombsInLevelWrapper& out, std::string& error) {
  // The false argument makes the parser return a discarded value for bad text instead of throwing.
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded()) {
    error = "not valid JSON";
    return false;
  }
  // After a failure further down, out holds the entries read before the bad one, so callers should
  // use it only on true.
  out.bombs.clear();
  // A record without its list reads as an empty list.
  if (j.is_null() || (j.is_object() && (!j.contains("bombs") || j.at("bombs").is_null()))) return true;
  if (!j.is_object() || !j.at("bombs").is_array()) {
    error = "\"bombs\" is not a list";
    return false;
  }
  const auto& list = j.at("bombs");
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    NewBombInLevel b;
    // at() throws on a missing key, so the object and key checks have to come before it.
    if (!e.is_object() || !e.contains("bombType") || !ParseBombType(e.at("bombType"), b.bombType)) {
      error = "entry " + std::to_string(i) + " has no valid \"bombType\"";
      return false;
    }
    if (e.contains("isUnlocked") && !engine::FromJson(e.at("isUnlocked"), b.isUnlocked)) {
      error = "entry " + std::to_string(i) + " has a \"isUnlocked\" that is not true or false";
      return false;
    }
    if (e.contains("bombInfoGraphics") && !e.at("bombInfoGraphics").is_null() &&
        !engine::FromJson(e.at("bombInfoGraphics"), b.bombInfoGraphics)) {
      error = "entry " + std::to_string(i) + " has a \"bombInfoGraphics\" that is not a template name";
      return false;
    }
    out.bombs.push_back(b);
  }
  return true;
}

void BombsInfoGraphics::LoadLevelBombsData() {
  const std::string stored = PreferenceHandler::NewBombsInLevel;
  if (!stored.empty()) {
    NewBombsInLevelWrapper w;
    std::string error;
    if (FromJson(stored, w, error)) {
      levelBombs = std::move(w.bombs);
      return;
    }
    // Keep what could not be read, then start over as on a first run.
    PreferenceHandler::SetString(kUnreadableCopyKey, stored);
    engine::Log::Errorf("[BombsInfoGraphics] the preference \"{}\" is unreadable ({}); kept a copy under \"{}\" and "
                        "reset the shown bomb kinds",
                        PreferenceHandler::NewBombsInLevel.key, error, kUnreadableCopyKey);
    levelBombs = authored_;
  }
  for (auto& b : levelBombs) b.isUnlocked = false;
  SaveProgress();
}

void BombsInfoGraphics::SaveProgress() {
  PreferenceHandler::NewBombsInLevel = ToJson(NewBombsInLevelWrapper{levelBombs});
  PreferenceHandler::SavePrefs();
}

std::string BombsInfoGraphics::Resolve(const NewBombInLevel& entry) const {
  if (engine::Templates::Has(entry.bombInfoGraphics)) return entry.bombInfoGraphics;
  for (const auto& a : authored_)
    if (a.bombType == entry.bombType && engine::Templates::Has(a.bombInfoGraphics)) return a.bombInfoGraphics;
  // With neither template present, the entry's own name goes back unchanged.
  return entry.bombInfoGraphics;
}

std::string BombsInfoGraphics::CheckAndShowInfoGraphics(const std::vector<BombSpawningData>& bombSpawningDatas) {
  for (const auto& data : bombSpawningDatas) {
    // For Regular, Stinger, Ice with Stinger already shown: Regular is skipped here, Stinger finds
    // no unshown entry, and Ice is flagged and returned.
    if (data.bombType != BombTypes::Stinger && data.bombType != BombTypes::Ice) continue;
    for (auto& b : levelBombs) {
      if (b.bombType != data.bombType || b.isUnlocked) continue;
      b.isUnlocked = true;
      // Stored at once: a run that ends before the next check must not show it again.
      SaveProgress();
      return Resolve(b);
    }
  }
  SaveProgress();
  return {};
}
