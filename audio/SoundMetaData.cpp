/*
 * Turns the records of the sounds file into playable descriptions. A lookup by name finds the
 * entry in its table and Read converts it, resolving the clip name to a clip. Music choices are
 * pairs of such names, resolved through the same lookup. Bad input ends in an error that carries
 * the file and entry, not in a silent default.
 */
#include "audio/SoundMetaData.h"

#include "engine/core/Assets.h"
#include "engine/core/Json.h"

namespace {
SoundMetaData Read(const engine::AssetReader& r) {
  SoundMetaData s;
  r.Require("name", s.name);
  // The type may be left out and then means SFX; any other word than the two below is rejected.
  std::string type = "SFX", clip;
  r.Read("type", type);
  if (type == "SFX") s.type = SoundType::SFX;
  else if (type == "Music") s.type = SoundType::Music;
  else r.Fail("type", "must be SFX or Music, not '" + type + "'");
  r.Require("clip", clip);
  if (!engine::audio::AudioClips::Has(clip)) r.Fail("clip", "names no synthesized clip ('" + clip + "')");
  s.audioClip = engine::audio::AudioClips::Get(clip);
  r.Read("loop", s.loop);
  r.Read("playRandomClip", s.playRandomClip);
  r.Read("playOnAwake", s.playOnAwake);
  float v = 1, p = 1, b = 0;
  r.Read("volume", v);
  r.Read("pitch", p);
  r.Read("spatialBlend", b);
  // The setters clamp instead of rejecting: an authored volume of 1.5 becomes 1 and a pitch of 0
  // becomes 0.1.
  s.volume(v);
  s.pitch(p);
  s.SpatialBlend(b);
  return s;
}

std::string FileName(engine::Assets& assets) { return (assets.root() / "data" / "Sounds.json").string(); }

const nlohmann::json& Table(engine::Assets& assets, const char* key) {
  const auto& f = assets.File("Sounds");
  if (!f.contains(key)) throw engine::AssetError(FileName(assets) + ": \"" + key + "\" is missing");
  return f.at(key);
}
}  // namespace

SoundMetaData SoundMetaData::Authored(engine::Assets& assets, const std::string& entry) {
  const auto& t = Table(assets, "sounds");
  if (!t.is_object() || !t.contains(entry)) throw engine::AssetError(FileName(assets) + ": no sound named '" + entry + "'");
  return Read(engine::AssetReader(assets, t.at(entry), FileName(assets), entry));
}

std::vector<std::string> SoundMetaData::AuthoredNames(engine::Assets& assets) {
  std::vector<std::string> out;
  for (auto& [k, v] : Table(assets, "sounds").items()) out.push_back(k);
  return out;
}

std::vector<BgSettingsMeta> BgSettingsMeta::Authored(engine::Assets& assets) {
  const auto& t = Table(assets, "bgSettings");
  if (!t.is_array()) throw engine::AssetError(FileName(assets) + ": \"bgSettings\" must be an array");
  std::vector<BgSettingsMeta> out;
  for (size_t i = 0; i < t.size(); ++i) {
    // The index goes into the entry label, so an error in the third choice is reported under
    // bgSettings[2].
    engine::AssetReader r(assets, t[i], FileName(assets), "bgSettings[" + std::to_string(i) + "]");
    std::string bg, last;
    r.Require("bgClip", bg);
    r.Require("lastPlayerClip", last);
    // Both names must exist in the "sounds" table; one bad name throws, and the caller gets no
    // partial list.
    out.push_back({SoundMetaData::Authored(assets, bg), SoundMetaData::Authored(assets, last)});
  }
  return out;
}
