/*
 * Turns the player's profile into compact JSON text and back, accepting damaged input. The text
 * overload of FromJson parses and hands the result to the JSON overload, which reads key by key
 * through ReadInt and ReadCharacter. A bad value doesn't stop the read: it adds a line to the
 * shared problems list and reading goes on. Only shapes and the 32-bit range are checked here;
 * negative balances or unknown characters pass through, and PlayerInventoryManager::Mend settles
 * those.
 */
#include "progression/PlayerInventory.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ojson = nlohmann::ordered_json;

// The ordered JSON type writes keys in the order they are assigned, so moving a line changes the
// stored text.
ojson CharacterJson(const InventoryCharacter& c) {
  ojson j = ojson::object();
  j["characterIndex"] = c.characterIndex;
  j["powerUpIndex"] = c.powerUpIndex;
  return j;
}

// An integer key in 32 bits. Out-of-range integers are clamped and a fractional number is cut
// toward zero (both reported); anything else keeps `out` and is reported.
void ReadInt(const nlohmann::json& j, const char* key, const std::string& where, int& out,
             std::vector<std::string>& problems) {
  if (!j.contains(key)) return;
  const auto& v = j.at(key);
  constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // Unsigned values also count as integers in this library, so they are split off first: one
    // above the int64 range would wrap if fetched as int64. For example, 3000000000 exceeds
    // 2147483647, so `out` becomes 2147483647 and the key is reported.
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > uint64_t(hi)) {
        out = std::numeric_limits<int>::max();
        problems.push_back(where + key + " is out of range");
        return;
      }
      out = int(u);
      return;
    }
    auto s = v.get<int64_t>();
    if (s < int64_t(lo) || s > int64_t(hi)) {
      out = s < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
      problems.push_back(where + key + " is out of range");
      return;
    }
    out = int(s);
    return;
  }
  if (v.is_number_float() && std::isfinite(v.get<double>())) {
    // Clamping has to come before the cast, because converting a double outside the int range is
    // undefined. So 2.9 gives 2, -2.9 gives -2 and 1e12 gives 2147483647.
    double d = std::trunc(v.get<double>());
    out = int(std::clamp(d, lo, hi));
    problems.push_back(where + key + " is not a whole number");
    return;
  }
  problems.push_back(where + key + " is not a number");
}

bool ReadCharacter(const nlohmann::json& j, const std::string& where, InventoryCharacter& out,
                   std::vector<std::string>& problems) {
  if (!j.is_object()) {
    problems.push_back(where + " is not an object");
    return false;
  }
  out = {};
  ReadInt(j, "characterIndex", where + ".", out.characterIndex, problems);
  ReadInt(j, "powerUpIndex", where + ".", out.powerUpIndex, problems);
  return true;
}

}  // namespace

std::string PlayerInventory::ToJson() const {
  ojson j = ojson::object();
  j["name"] = name;
  j["coins"] = coins;
  j["gems"] = gems;
  j["trophies"] = trophies;
  j["selectedCharacter"] = CharacterJson(selectedCharacter);
  ojson list = ojson::array();
  for (auto& c : characters) list.push_back(CharacterJson(c));
  j["characters"] = std::move(list);
  j["ability"] = int(ability);
  // A name typed on a device can hold broken UTF-8; it must never stop the profile from saving.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

PlayerInventory PlayerInventory::FromJson(const std::string& text, ReadResult* result) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded() || !j.is_object()) {
    if (result) {
      result->valid = false;
      result->problems = {j.is_discarded() ? "the text is not valid JSON" : "the text is not a JSON object"};
    }
    return {};
  }
  return FromJson(j, result);
}

PlayerInventory PlayerInventory::FromJson(const nlohmann::json& j, ReadResult* result) {
  ReadResult local;
  ReadResult& r = result ? *result : local;
  // Clears whatever an earlier read left in a result the caller reuses.
  r = {};
  PlayerInventory p;
  if (!j.is_object()) {
    r.problems.push_back("the profile is not a JSON object");
    return p;
  }
  // Valid only means the top level is an object; problems may still be added below.
  r.valid = true;
  auto& problems = r.problems;
  if (j.contains("name")) {
    if (j["name"].is_string()) p.name = j["name"].get<std::string>();
    else problems.push_back("name is not a text");
  }
  ReadInt(j, "coins", "", p.coins, problems);
  ReadInt(j, "gems", "", p.gems, problems);
  ReadInt(j, "trophies", "", p.trophies, problems);
  if (j.contains("selectedCharacter")) ReadCharacter(j["selectedCharacter"], "selectedCharacter", p.selectedCharacter, problems);
  if (j.contains("characters")) {
    const auto& list = j["characters"];
    if (!list.is_array()) {
      problems.push_back("characters is not a list");
    } else {
      for (size_t i = 0; i < list.size(); ++i) {
        InventoryCharacter c;
        // An entry that isn't an object is dropped, while one with missing keys stays with default
        // values. Reports use the stored position, such as "characters[2].powerUpIndex is not a
        // number".
        if (ReadCharacter(list[i], "characters[" + std::to_string(i) + "]", c, problems)) p.characters.push_back(c);
      }
    }
  }
  int ability = 0;
  ReadInt(j, "ability", "", ability, problems);
  p.ability = AbilityType(ability);
  return p;
}
