#pragma once
// The one place that plays audio: a fixed pool of 15 sources, source 0 the music channel and
// the other 14 for effects. A source is busy while its object is active; playing activates it, a timed release or
// StopSingleSound deactivates it. Two persisted switches gate music and effects.
#include <array>
#include <memory>
#include <vector>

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
  // A paused match holds its effects where they are (the music plays on); sounds started while
  // paused, such as the menu's clicks, play normally. Resume takes the held ones on; Drop ends
  // them for good, for a match that is left while paused.
  void PauseEffects();
  void ResumeEffects();
  void DropPausedEffects();

  // The scene object with its pool, switches and authored sounds, as the first scene holds it.
  static engine::GameObject* Create(engine::Runtime& rt);

 private:
  std::vector<engine::Ref<engine::audio::AudioSource>> pausedEffects_;
  void Play(const SoundMetaData& soundData, engine::Vec3 position, bool useMusicSwitch);
  void ConfigureAudioSource(engine::audio::AudioSource& source, const SoundMetaData& data, engine::Vec3 position);
  void ResetAudioSource(engine::audio::AudioSource& audioSource);
  engine::Routine ResetAvailability(engine::Ref<engine::audio::AudioSource> playingAudiosource, float delay);
  bool On(const std::shared_ptr<BaseArchitecture::Variables::DBBool>& sw) const { return sw && sw->Value; }
};
