#pragma once
// One sound as the game describes it: which clip and how to play it. The records of every sound
// the game uses are authored in assets/data/Sounds.json and looked up by name.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine { class Assets; namespace audio { class AudioSource; } }

enum class SoundType { SFX = 0, Music = 1 };

struct SoundMetaData {
  std::string name;
  SoundType type = SoundType::SFX;
  engine::audio::ClipPtr audioClip;
  bool loop = false;
  bool playRandomClip = false;
  bool playOnAwake = false;
  float m_volume = 1;
  float m_pitch = 1;
  float spatialBlend = 0;
  engine::audio::AudioSource* source = nullptr;

  float volume() const { return m_volume; }
  void volume(float v) { m_volume = std::clamp(v, 0.f, 1.f); }
  float pitch() const { return m_pitch; }
  void pitch(float v) { m_pitch = std::clamp(v, 0.1f, 3.f); }
  float SpatialBlend() const { return spatialBlend; }
  void SpatialBlend(float v) { spatialBlend = std::clamp(v, 0.f, 1.f); }

  // The authored record `entry` of Sounds.json ("sounds" table); throws engine::AssetError naming
  // the file and the entry when it is missing or malformed.
  static SoundMetaData Authored(engine::Assets& assets, const std::string& entry);
  static std::vector<std::string> AuthoredNames(engine::Assets& assets);
};

// A choice of match music offered by the settings screen.
struct BgSettingsMeta {
  SoundMetaData bgClip;
  SoundMetaData lastPlayerClip;

  static std::vector<BgSettingsMeta> Authored(engine::Assets& assets);
};
