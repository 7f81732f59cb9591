/*
 * Loads the character catalogue from JSON, checks it and answers lookups by character index.
 * Deserialize stores the text and its file name, LoadDataFromJson passes both to Parse, and the
 * result fills characterWrapper and allCharacters, which the lookups read. Parse stops at the
 * first error by throwing through Fail, with the file and place in the message. Lookups with a bad
 * index mostly throw std::out_of_range, while the price getters use -1 for some of those cases.
 */
#include "progression/CharactersData.h"

#include <set>

#include <fmt/format.h>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "progression/CharacterPortrait.h"

namespace {

using J = nlohmann::json;

// Does not return, so callers can use the checked value on the next line without an else.
[[noreturn]] void Fail(const std::string& file, const std::string& where, const std::string& what) {
  throw engine::AssetError(file + ": " + where + " " + what);
}

template <class T>
void Read(const J& j, const char* key, T& out, const std::string& file, const std::string& where) {
  // A missing key is no error: `out` keeps the default it came with. Keys that must be present
  // need their own check after the call.
  if (!j.contains(key)) return;
  if (!engine::FromJson(j.at(key), out))
    Fail(file, where, std::string("key \"") + key + "\" has the wrong type (" + engine::JsonTypeName(j.at(key)) + ")");
}

// Starts from the default look, so a "model" object may give just the keys that differ. Accessory
// and silhouette names are not checked against a list here.
CharacterModelLook ReadLook(const J& j, const std::string& file, const std::string& where) {
  CharacterModelLook l;
  if (!j.is_object()) Fail(file, where, "must be an object");
  Read(j, "body", l.body, file, where);
  Read(j, "skin", l.skin, file, where);
  Read(j, "limbs", l.limbs, file, where);
  Read(j, "accent", l.accent, file, where);
  Read(j, "accessory", l.accessory, file, where);
  Read(j, "silhouette", l.silhouette, file, where);
  Read(j, "isAdult", l.isAdult, file, where);
  Read(j, "animationStyle", l.animationStyle, file, where);
  return l;
}

UpgradePath ReadPath(const J& j, const std::string& file) {
  const std::string where = "\"upgradePath\"";
  if (!j.is_object()) Fail(file, where, "must be an object");
  UpgradePath p;
  Read(j, "levels", p.levels, file, where);
  // Also catches a missing "levels", since the field starts at 0.
  if (p.levels < 1) Fail(file, where, "key \"levels\" must be 1 or more");
  if (j.contains("limits")) {
    const J& lim = j["limits"];
    if (!lim.is_object()) Fail(file, where, "key \"limits\" must be an object");
    // Reads one stat's limit. An absent key leaves the optional empty, and CheckLimits then skips
    // that stat.
    auto one = [&](const char* key, std::optional<StatLimit>& out) {
      if (!lim.contains(key)) return;
      std::string lw = where + " limits \"" + key + "\"";
      const J& e = lim[key];
      // Both ends are required here because Read would quietly leave a missing one at 0.
      if (!e.is_object() || !e.contains("min") || !e.contains("max")) Fail(file, lw, "must be an object with min and max");
      StatLimit l;
      Read(e, "min", l.min, file, lw);
      Read(e, "max", l.max, file, lw);
      // Equal ends are allowed and pin the stat to one value.
      if (l.min > l.max) Fail(file, lw, "has min above max");
      out = l;
    };
    one("health", p.health);
    one("speed", p.speed);
    one("bombRange", p.bombRange);
    one("stamina", p.stamina);
  }
  return p;
}

void CheckLimits(const UpgradePath& path, const PowerUps& p, const std::string& file, const std::string& where) {
  auto check = [&](const std::optional<StatLimit>& l, float v, const char* key) {
    // Both ends are inclusive: with limits 3 to 6, a speed of 6 passes and 6.5 fails.
    if (l && (v < l->min || v > l->max))
      Fail(file, where,
           fmt::format("key \"{}\" is {} (outside {} to {})", key, v, l->min, l->max));
  };
  check(path.health, float(p.health), "health");
  check(path.speed, p.speed, "speed");
  check(path.bombRange, p.bombRange, "bombRange");
  check(path.stamina, p.stamina, "stamina");
}

}  // namespace

CharacterListWrapper CharactersData::Parse(const std::string& text, const std::string& file) {
  // With exceptions turned off, bad text gives a discarded value, which the next line turns into
  // an AssetError like the other failures.
  J root = J::parse(text, nullptr, false);
  if (root.is_discarded()) Fail(file, "the catalogue", "is not valid JSON");
  if (!root.is_object()) Fail(file, "the catalogue", "must be an object with the key \"characters\"");
  CharacterListWrapper w;
  if (!root.contains("characters")) Fail(file, "\"characters\"", "is missing (the list of characters)");
  const J& list = root["characters"];
  if (!list.is_array()) Fail(file, "\"characters\"", "must be a list");
  // Read before the characters, because the loop below checks each level against it wherever the
  // key stands in the file.
  if (root.contains("upgradePath")) w.upgradePath = ReadPath(root["upgradePath"], file);
  std::set<std::string> names;
  for (size_t i = 0; i < list.size(); ++i) {
    const J& c = list[i];
    // Errors up to the name give just the position, counted from 0; once the name is read it is
    // added, and later messages carry both.
    std::string where = "character " + std::to_string(i);
    if (!c.is_object()) Fail(file, where, "must be an object");
    CharacterMeta m;
    Read(c, "CharacterName", m.CharacterName, file, where);
    where += " (\"" + m.CharacterName + "\")";
    Read(c, "price", m.price, file, where);
    // -1 marks a character that is not for sale; anything lower is a typing slip.
    if (m.price < -1) Fail(file, where, "key \"price\" is " + std::to_string(m.price) + " (the lowest allowed is -1)");
    Read(c, "CharacterScale", m.CharacterScale, file, where);
    Read(c, "HealthBarYPos", m.HealthBarYPos, file, where);
    // The name is also a resource path, so it has to be there and be unique.
    if (m.CharacterName.empty()) Fail(file, where, "has no \"CharacterName\"");
    // insert reports false in `second` when the name is already in the set. CharacterPortrait also
    // caches by name, so two characters sharing one would share a portrait.
    if (!names.insert(m.CharacterName).second) Fail(file, where, "repeats the name of an earlier character");
    if (c.contains("powerUps")) {
      const J& levels = c["powerUps"];
      if (!levels.is_array()) Fail(file, where, "key \"powerUps\" must be a list");
      for (size_t k = 0; k < levels.size(); ++k) {
        std::string lw = where + " power-up level " + std::to_string(k);
        const J& l = levels[k];
        if (!l.is_object()) Fail(file, lw, "must be an object");
        PowerUps p;
        Read(l, "health", p.health, file, lw);
        Read(l, "speed", p.speed, file, lw);
        Read(l, "bombRange", p.bombRange, file, lw);
        Read(l, "stamina", p.stamina, file, lw);
        Read(l, "staminaCoolDown", p.staminaCoolDown, file, lw);
        Read(l, "upgradePrice", p.upgradePrice, file, lw);
        if (p.upgradePrice < -1)
          Fail(file, lw, "key \"upgradePrice\" is " + std::to_string(p.upgradePrice) + " (the lowest allowed is -1)");
        // Without an "upgradePath" neither the limits nor the number of levels is checked.
        if (w.upgradePath) CheckLimits(*w.upgradePath, p, file, lw);
        m.powerUps.push_back(p);
      }
    }
    // More levels than the path has are accepted, fewer are not. A character without "powerUps"
    // has 0 and fails too, since a path has at least 1.
    if (w.upgradePath && int(m.powerUps.size()) < w.upgradePath->levels)
      Fail(file, where,
           "key \"powerUps\" has " + std::to_string(m.powerUps.size()) + " levels; the upgrade path has " +
               std::to_string(w.upgradePath->levels));
    // An absent "model" leaves the default look.
    if (c.contains("model")) m.model = ReadLook(c["model"], file, where + " model");
    w.characters.push_back(std::move(m));
  }
  return w;
}

// Sets the two members that LoadDataFromJson reads, so it has to run before OnLoad. No characters
// are parsed yet.
void CharactersData::Deserialize(const engine::AssetReader& r) {
  source_ = r.file();
  // The whole file is the catalogue text; keep it as authored.
  json = r.json().dump();
}

void CharactersData::LoadDataFromJson() {
  if (json.empty()) {
    engine::Log::Error("JSON string is empty.");
    return;
  }
  // Parse builds a new wrapper, so if it throws, the assignment does not happen and the earlier
  // catalogue stays whole.
  characterWrapper = Parse(json, source_);
  // A separate copy: a change to one list does not reach the other, and the lookups use this one.
  // Replacing it invalidates references handed out earlier by the getters.
  allCharacters = characterWrapper.characters;
  engine::Log::Debug("Character data loaded successfully.");
}

const std::string& CharactersData::GetCharacterName(int characterIndex) const {
  return GetCharacterInfoWithIndex(characterIndex).CharacterName;
}

// An unknown index gives -1, the same value as a character that is not for sale, so callers cannot
// tell the two apart.
int CharactersData::GetCharacterUnlockingPrice(int characterIndex) const {
  if (characterIndex < 0 || characterIndex >= GetCharactersCount()) return -1;
  return allCharacters[size_t(characterIndex)].price;
}

// Paints the portrait on first use through CharacterPortrait's cache. A bad index throws, which is
// why AvatarData checks the range before calling.
engine::ui::SpritePtr CharactersData::GetCharacterSprite(int characterIndex) const {
  const CharacterMeta& m = GetCharacterInfoWithIndex(characterIndex);
  return CharacterPortrait::Get(m.CharacterName, m.model);
}

engine::GameObject* CharactersData::GetCharacterModelWithName(const std::string& name) const {
  return engine::Templates::Instantiate(resourcesPath + name);
}

// The shared range check behind the other index lookups that throw. The reference points into
// allCharacters and lasts until that list changes.
const CharacterMeta& CharactersData::GetCharacterInfoWithIndex(int index) const {
  if (index < 0 || index >= GetCharactersCount())
    throw std::out_of_range("character index " + std::to_string(index) + " is not in the catalogue of " +
                            std::to_string(GetCharactersCount()));
  return allCharacters[size_t(index)];
}

float CharactersData::GetHeathBarYPos(int characterIndex) const {
  return GetCharacterInfoWithIndex(characterIndex).HealthBarYPos;
}

int CharactersData::GetPowerUpgradePrice(int characterIndex, int powerUpIndex) const {
  const auto& levels = GetCharacterInfoWithIndex(characterIndex).powerUps;
  // A level past the end gives -1, while a bad character index has already thrown above.
  if (powerUpIndex < 0 || powerUpIndex >= int(levels.size())) return -1;
  return levels[size_t(powerUpIndex)].upgradePrice;
}

// Unlike the price lookup, a missing level throws here, since there is no PowerUps to refer to.
const PowerUps& CharactersData::GetPowerUp(int characterIndex, int powerUpIndex) const {
  const auto& levels = GetCharacterInfoWithIndex(characterIndex).powerUps;
  if (powerUpIndex < 0 || powerUpIndex >= int(levels.size()))
    throw std::out_of_range("power-up level " + std::to_string(powerUpIndex) + " of character " +
                            std::to_string(characterIndex) + " does not exist");
  return levels[size_t(powerUpIndex)];
}

int CharactersData::GetCharacterTotalPowers(int characterIndex) const {
  return int(GetCharacterInfoWithIndex(characterIndex).powerUps.size());
}

std::pair<std::optional<PowerUps>, std::optional<PowerUps>> CharactersData::GetMinMaxPowerUpsValues() const {
  if (allCharacters.empty() || allCharacters[0].powerUps.empty()) return {std::nullopt, std::nullopt};
  // Seeding both ends from a real level keeps the defaults of PowerUps from counting as a minimum
  // or maximum.
  const PowerUps& first = allCharacters[0].powerUps[0];
  PowerUps lo, hi;
  lo.health = hi.health = first.health;
  lo.speed = hi.speed = first.speed;
  lo.stamina = hi.stamina = first.stamina;
  lo.bombRange = hi.bombRange = first.bombRange;
  // Each stat is tracked on its own, so the result need not match a real level: levels with health
  // 100, speed 6 and health 150, speed 4 give a low of 100 and 4 and a high of 150 and 6. Cooldown
  // and upgrade price are not compared and keep their defaults.
  for (const auto& c : allCharacters)
    for (const auto& p : c.powerUps) {
      if (p.health < lo.health) lo.health = p.health;
      if (p.speed < lo.speed) lo.speed = p.speed;
      if (p.stamina < lo.stamina) lo.stamina = p.stamina;
      if (p.bombRange < lo.bombRange) lo.bombRange = p.bombRange;
      if (p.health > hi.health) hi.health = p.health;
      if (p.speed > hi.speed) hi.speed = p.speed;
      if (p.stamina > hi.stamina) hi.stamina = p.stamina;
      if (p.bombRange > hi.bombRange) hi.bombRange = p.bombRange;
    }
  return {lo, hi};
}
