/*
 * Reads the bomb catalogue from JSON and finds entries by kind. Deserialize checks and collects
 * the entries one by one, then Validate uses Find to insist that each kind is present. KindName
 * supplies the spelling for both parsing and error messages.
 */
#include "bombs/BombData.h"

using engine::AssetError;

const char* BombData::KindName(BombTypes kind) {
  switch (kind) {
    case BombTypes::Regular: return "Regular";
    case BombTypes::Stinger: return "Stinger";
    case BombTypes::Ice: return "Ice";
  }
  return "?";
}

bool BombData::ParseKind(const nlohmann::json& j, BombTypes& out) {
  if (j.is_number_integer()) {
    int v = 0;
    // The range is checked before the cast, which would accept other numbers too: 3 passes, 4 is
    // refused.
    if (!engine::FromJson(j, v) || v < 1 || v > 3) return false;
    out = BombTypes(v);
    return true;
  }
  if (j.is_string()) {
    // Names must match exactly, including case: "Ice" is accepted, "ice" is not.
    for (BombTypes k : {BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice})
      if (j.get<std::string>() == KindName(k)) {
        out = k;
        return true;
      }
  }
  // Fractions, booleans and null end here, with out left untouched.
  return false;
}

void BombData::Deserialize(const engine::AssetReader& r) {
  if (!r.Has("allbombs") || !r.json().at("allbombs").is_array()) r.Fail("allbombs", "must be a list of bombs");
  const auto& list = r.json().at("allbombs");
  // Filled apart from allbombs, so an entry that is rejected midway leaves the current list as it
  // was.
  std::vector<Bomb> out;
  for (size_t i = 0; i < list.size(); ++i) {
    engine::AssetReader e = r.Child(list[i], "allbombs[" + std::to_string(i) + "]");
    if (!list[i].is_object()) e.Fail("allbombs[" + std::to_string(i) + "]", "must be an object");
    Bomb b;
    if (!e.Has("bombType")) e.Fail("bombType", "is missing");
    if (!ParseKind(list[i].at("bombType"), b.bombType))
      e.Fail("bombType", "must be Regular, Stinger or Ice (1, 2 or 3)");
    e.Require("collectableMesh", b.collectableMesh);
    e.Require("throwableMesh", b.throwableMesh);
    if (b.collectableMesh.empty()) e.Fail("collectableMesh", "is empty");
    if (b.throwableMesh.empty()) e.Fail("throwableMesh", "is empty");
    out.push_back(std::move(b));
  }
  allbombs = std::move(out);
  // Runs after the move because Find searches the member list.
  Validate(r.file());
}

void BombData::Validate(const std::string& file) const {
  for (BombTypes k : {BombTypes::Regular, BombTypes::Stinger, BombTypes::Ice})
    if (!Find(k))
      throw AssetError(file + ": the bomb catalogue has no " + KindName(k) + " bomb (kind " +
                       std::to_string(int(k)) + "); every kind needs an entry");
}

const Bomb* BombData::Find(BombTypes kind) const {
  for (auto& b : allbombs)
    if (b.bombType == kind) return &b;
  return nullptr;
}
