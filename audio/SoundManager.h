#pragma once
// The one place that plays audio: a fixed pool of 15 sources, source 0 the music channel. A
// source is busy while its object is active; playing activates it, a timed release or
// StopSingleSound deactivates it. Two persisted switches gate music and effects.
#include <array>
#include <memory>

#include "audio/SoundMetaData.h"
#include "architecture/db/DBBool.h"
#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine { class Runtime; }

class SoundManager : public engine::Component {
 public:
  static constexpr int kPoolSize = 15;
  static SoundManager* Instance;

  std::shared_ptr<BaseArchitecture::Variables::DBBool> music;
  std::shared_ptr<BaseArchitecture::Variables::DBBool> sfx;
  SoundMetaData buttonClickSound;
  SoundMetaData defautBgSfx;
  SoundMetaData gamePlayBG;
  SoundMetaData lastPlayerBgSfx;
  bool isLastPlayer = false;
  std::array<engine::Ref<engine::audio::AudioSource>, kPoolSize> AudioSourcRaw;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void PlaySound(const SoundMetaData& soundData, engine::Vec3 position);
  void PlaySound(const SoundMetaData& soundData);
  void ButtonClickSound();
  void PlayMusic();
  void GamePlayMusic();
  void PlayLastPlayerMusic(bool lastPlayer);
  void SetBgMusic(const BgSettingsMeta& soundMeta);
  void StopMusic();
  void MusicVolumeAdjust(float volume);
  void StopSound();
  void StopSingleSound(const SoundMetaData& soundData);

  // The scene object with its pool, switches and authored sounds, as the first scene holds it.
  static engine::GameObject* Create(engine::Runtime& rt);

 private:
  void Play(const SoundMetaData& soundData, engine::Vec3 position, bool useMusicSwitch);
  void ConfigureAudioSource(engine::audio::AudioSource& source, const SoundMetaData& data, engine::Vec3 position);
  void ResetAudioSource(engine::audio::AudioSource& audioSource);
  engine::Routine ResetAvailability(engine::Ref<engine::audio::AudioSource> playingAudiosource, float delay);
  bool On(const std::shared_ptr<BaseArchitecture::Variables::DBBool>& sw) const { return sw && sw->Value; }
};
