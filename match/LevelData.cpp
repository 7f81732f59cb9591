/*
 * Loads the level table and answers questions about single levels. Deserialize first reads the
 * rows into a local table, then checks that table against the arena file, the brain table and the
 * bomb catalogue, and stores it at the very end. GetBotCount and GetBombsCount go through GetLevel
 * and so share its clamping of level numbers. CheckFits repeats the arena rules for point counts
 * handed in by the caller, returning a message where the loader calls Fail.
 */
#include "match/LevelData.h"

#include <filesystem>
#include <set>

#include "engine/core/Log.h"

namespace {

// Lets the loader ask whether an optional table is there before opening it: "AiBrains" is looked
// up as data/AiBrains.json under the asset root.
bool DataFileExists(engine::Assets& assets, const std::string& name) {
  return std::filesystem::exists(assets.root() / "data" / (name + ".json"));
}

// The list `field` of a table file: at the top, or inside its one entry.
const nlohmann::json* FindList(const nlohmann::json& file, const char* field) {
  // A list at the top wins over a nested one, and nesting is searched one level deep. The result
  // points into file, so it is good only while file lives.
  if (!file.is_object()) return nullptr;
  if (file.contains(field) && file.at(field).is_array()) return &file.at(field);
  for (auto& [k, v] : file.items())
    if (v.is_object() && v.contains(field) && v.at(field).is_array()) return &v.at(field);
  return nullptr;
}

// A missing list counts as 0, so an arena file without "bombSpawns" fails the minimum check below
// instead of passing unnoticed.
size_t CountList(const nlohmann::json& file, const char* field) {
  auto* l = FindList(file, field);
  return l ? l->size() : 0;
}

}  // namespace

// Numbers must be integers from 1 to 3 and names must match exactly: 2 and "Stinger" are accepted,
// while 2.0, "2" and "stinger" are not. On failure out keeps its old value.
bool ParseBombType(const nlohmann::json& j, BombTypes& out) {
  if (j.is_number_integer()) {
    int v = 0;
    if (!engine::FromJson(j, v) || v < 1 || v > 3) return false;
    out = BombTypes(v);
    return true;
  }
  if (j.is_string()) {
    auto s = j.get<std::string>();
    for (BombTypes t : {BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice})
      if (s == BombTypeName(t)) {
        out = t;
        return true;
      }
  }
  return false;
}

const char* BombTypeName(BombTypes t) {
  switch (t) {
    case BombTypes::Regular: return "Regular";
    case BombTypes::Stinger: return "Stinger";
    case BombTypes::Ice: return "Ice";
  }
  return "?";
}

void LevelData::Deserialize(const engine::AssetReader& r) {
  r.Read("arenaLayout", arenaLayout);
  // The lines below index levelInfo as an array, so they count on Fail not returning.
  if (!r.Has("levelInfo") || !r.json().at("levelInfo").is_array()) r.Fail("levelInfo", "must be a list of levels");
  const auto& rows = r.json().at("levelInfo");

  std::vector<LevelInformation> table;
  // Runs parallel to table: readers[i] belongs to table[i], so the checks made after this loop can
  // still report the level at fault. Push to both or to neither.
  std::vector<engine::AssetReader> readers;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Messages carry both the array index and the level number, so rows[0] is reported as
    // "levelInfo[0] (level 1)".
    auto lr = r.Child(rows[i], "levelInfo[" + std::to_string(i) + "] (level " + std::to_string(i + 1) + ")");
    if (!rows[i].is_object()) lr.Fail("", "must be an object");
    LevelInformation info;
    lr.Read("level", info.level);
    lr.Read("arena", info.arena);
    lr.Require("TypeOfAiToSpawn", info.TypeOfAiToSpawn);
    lr.Read("noOfBotsWithAbilites", info.noOfBotsWithAbilites);
    {
      if (!lr.Has("bombSpawningData")) lr.Fail("bombSpawningData", "is missing");
      const auto& bombs = lr.json().at("bombSpawningData");
      if (!bombs.is_array()) lr.Fail("bombSpawningData", "must be a list");
      for (size_t b = 0; b < bombs.size(); ++b) {
        auto br = lr.Child(bombs[b], "bombSpawningData[" + std::to_string(b) + "]");
        BombSpawningData d;
        if (!br.Has("bombType") || !ParseBombType(br.json().at("bombType"), d.bombType))
          br.Fail("bombType", "must be a bomb kind: 1/\"Regular\", 2/\"Stinger\" or 3/\"Ice\"");
        br.Require("quantity", d.quantity);
        if (d.quantity < 0) br.Fail("quantity", "must not be negative");
        info.bombSpawningData.push_back(d);
      }
    }
    // The number of bots is the length of the brain list, so with three entries
    // noOfBotsWithAbilites may be 0 to 3.
    int bots = int(info.TypeOfAiToSpawn.size());
    if (info.noOfBotsWithAbilites < 0 || info.noOfBotsWithAbilites > bots)
      lr.Fail("noOfBotsWithAbilites", "is " + std::to_string(info.noOfBotsWithAbilites) +
                                          "; it must lie between 0 and the level's " + std::to_string(bots) + " bots");
    table.push_back(std::move(info));
    readers.push_back(lr);
  }

  if (table.size() < size_t(kMinimumLevels))
    r.Fail("levelInfo", "holds " + std::to_string(table.size()) + " levels; at least " +
                            std::to_string(kMinimumLevels) + " are needed because the level advance wraps back to level 8");

  // The arena the table is played in.
  if (!arenaLayout.empty()) {
    // An empty arenaLayout skips this whole block; CheckFits can apply the same limits later, once
    // the point counts are known.
    const auto& arena = r.assets().File(arenaLayout);
    int points = int(CountList(arena, "bombSpawns"));
    int botPoints = int(CountList(arena, "botSpawns"));
    if (points < kMinimumSpawnPoints)
      r.Fail("arenaLayout", "names arena '" + arenaLayout + "' with " + std::to_string(points) +
                                " bomb spawn points; at least " + std::to_string(kMinimumSpawnPoints) + " are needed");
    for (size_t i = 0; i < table.size(); ++i) {
      // Quantities are summed over the bomb kinds: 10 Regular and 7 Ice make 17, which is refused
      // in an arena with 16 points.
      if (table[i].TotalBombs() > points)
        readers[i].Fail("bombSpawningData", "lays out " + std::to_string(table[i].TotalBombs()) +
                                                " bombs but arena '" + arenaLayout + "' has only " +
                                                std::to_string(points) + " bomb spawn points");
      if (int(table[i].TypeOfAiToSpawn.size()) > botPoints)
        readers[i].Fail("TypeOfAiToSpawn", "spawns " + std::to_string(table[i].TypeOfAiToSpawn.size()) +
                                               " bots but arena '" + arenaLayout + "' has only " +
                                               std::to_string(botPoints) + " bot spawn points");
    }
  }

  // Brain indices, against the brain table when there is one.
  int brains = -1;
  // Without the file brains stays at -1, which turns off the upper limit below; negative indices
  // are still refused. With 5 brains, indices 0 to 4 pass and 5 fails.
  if (DataFileExists(r.assets(), "AiBrains")) brains = int(CountList(r.assets().File("AiBrains"), "allBrains"));
  for (size_t i = 0; i < table.size(); ++i)
    for (size_t b = 0; b < table[i].TypeOfAiToSpawn.size(); ++b) {
      int idx = table[i].TypeOfAiToSpawn[b];
      if (idx < 0 || (brains >= 0 && idx >= brains))
        readers[i].Fail("TypeOfAiToSpawn", "entry " + std::to_string(b) + " names brain " + std::to_string(idx) +
                                               (brains >= 0 ? ", but AiBrains.json holds brains 0 to " + std::to_string(brains - 1)
                                                            : ", but brain indices start at 0"));
    }

  // Bomb kinds, against the bomb catalogue when there is one.
  if (DataFileExists(r.assets(), "Bombs")) {
    // Catalogue entries without a readable bombType are skipped. If the file has no "allbombs"
    // list the set stays empty, and a level listing any bomb entry is refused.
    std::set<BombTypes> kinds;
    if (auto* all = FindList(r.assets().File("Bombs"), "allbombs"))
      for (auto& b : *all) {
        BombTypes t;
        if (b.is_object() && b.contains("bombType") && ParseBombType(b.at("bombType"), t)) kinds.insert(t);
      }
    for (size_t i = 0; i < table.size(); ++i)
      for (auto& d : table[i].bombSpawningData)
        if (!kinds.count(d.bombType))
          readers[i].Fail("bombSpawningData", std::string("lays out ") + BombTypeName(d.bombType) +
                                                  " bombs, a kind missing from the bomb catalogue Bombs.json");
  }

  // Assigned after the last check, so a refused table does not replace the rows already held.
  levelInfo = std::move(table);
}

// The pointer refers into levelInfo, so don't keep it across another Deserialize.
const LevelInformation* LevelData::GetLevel(int levelNo) const {
  // Must come before the range checks, because front() and back() are undefined on an empty
  // vector.
  if (levelInfo.empty()) {
    engine::Log::Errorf("[LevelData] level {} asked of an empty level table '{}'", levelNo, path);
    return nullptr;
  }
  int n = int(levelInfo.size());
  if (levelNo > n) {
    engine::Log::Warningf("[LevelData] level {} is beyond the {} levels of the table; playing level {}", levelNo, n, n);
    return &levelInfo.back();
  }
  if (levelNo < 1) {
    engine::Log::Warningf("[LevelData] level {} is below 1; playing level 1", levelNo);
    return &levelInfo.front();
  }
  // Here levelNo lies between 1 and n. In a table of 10, level 3 gives index 2, while 12 was sent
  // to the last row and 0 to the first.
  return &levelInfo[size_t(levelNo - 1)];
}

int LevelData::GetBotCount(int levelNo) const {
  auto* l = GetLevel(levelNo);
  return l ? int(l->TypeOfAiToSpawn.size()) : 0;
}

std::vector<BombSpawningData> LevelData::GetBombsCount(int levelNo) const {
  auto* l = GetLevel(levelNo);
  return l ? l->bombSpawningData : std::vector<BombSpawningData>{};
}

// Levels are tried in order, bombs before bots, and the first mismatch is returned. The level
// number in the message comes from the row's position, not from its level field.
std::string LevelData::CheckFits(int bombSpawnPoints, int botSpawnPoints) const {
  if (bombSpawnPoints < kMinimumSpawnPoints)
    return "the arena has " + std::to_string(bombSpawnPoints) + " bomb spawn points; at least " +
           std::to_string(kMinimumSpawnPoints) + " are needed";
  for (size_t i = 0; i < levelInfo.size(); ++i) {
    if (levelInfo[i].TotalBombs() > bombSpawnPoints)
      return "level " + std::to_string(i + 1) + " lays out " + std::to_string(levelInfo[i].TotalBombs()) +
             " bombs but the arena has " + std::to_string(bombSpawnPoints) + " bomb spawn points";
    if (int(levelInfo[i].TypeOfAiToSpawn.size()) > botSpawnPoints)
      return "level " + std::to_string(i + 1) + " spawns " + std::to_string(levelInfo[i].TypeOfAiToSpawn.size()) +
             " bots but the arena has " + std::to_string(botSpawnPoints) + " bot spawn points";
  }
  return {};
}
