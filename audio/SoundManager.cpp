/*
 * Plays effects and music through a fixed pool of sources owned by one lasting instance. An effect
 * takes the first source from index 1 whose object is inactive, and deactivating that object is
 * what frees it again. Music calls reconfigure source 0 in place, so a new track replaces the old
 * one. The switches are read when a sound starts; flipping one does not by itself stop what
 * already plays.
 */
#include "audio/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using engine::audio::AudioSource;

SoundManager* SoundManager::Instance = nullptr;

void SoundManager::Awake() {
  // A second manager destroys its own object and leaves Instance alone. The checks in OnDestroy
  // and Start keep it from clearing the pointer or starting music.
  if (Instance && Instance != this) {
    runtime().Destroy(&gameObject());
    return;
  }
  Instance = this;
  runtime().DontDestroyOnLoad(&gameObject());
}

void SoundManager::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void SoundManager::Start() {
  if (Instance != this) return;
  if (On(music)) PlayMusic();
}

void SoundManager::PlaySound(const SoundMetaData& soundData, engine::Vec3 position) { Play(soundData, position, false); }
// Without a position the sound plays at the origin and is gated by the music switch, not by sfx.
void SoundManager::PlaySound(const SoundMetaData& soundData) { Play(soundData, engine::Vec3(0), true); }
void SoundManager::ButtonClickSound() { PlaySound(buttonClickSound, transform().position()); }

void SoundManager::Play(const SoundMetaData& soundData, engine::Vec3 position, bool useMusicSwitch) {
  bool on = On(useMusicSwitch ? music : sfx);
  if (!on) return;
  // Source 0 is the music's alone, also while music is off: an effect parked there would stop
  // music switched on later when its release comes due.
  for (size_t i = 1; i < AudioSourcRaw.size(); ++i) {
    AudioSource* s = AudioSourcRaw[i].get();
    if (!s || s->gameObject().activeSelf()) continue;
    ConfigureAudioSource(*s, soundData, position);
    if (soundData.loop) return;  // busy until StopSingleSound frees it
    float length = soundData.audioClip ? soundData.audioClip->length() : 0.f;
    // Without a clip the length is 0, so the source is freed after a zero-second wait.
    StartCoroutine(ResetAvailability(s, length));
    return;
  }
  // Every source busy: the sound is dropped.
}

void SoundManager::ConfigureAudioSource(AudioSource& source, const SoundMetaData& data, engine::Vec3 position) {
  source.transform().SetPosition(position);
  source.loop = data.loop;
  source.spatialBlend = data.spatialBlend;
  source.clip = data.audioClip;
  source.volume = data.m_volume;
  source.pitch = data.m_pitch;
  source.playOnAwake = data.playOnAwake;
  // Besides letting the source play, the active object marks it as taken in the search in Play.
  source.gameObject().SetActive(true);
  source.Play();
}

// Clears what the last sound configured but leaves the object's active state as it was, so this
// alone does not free an effect source.
void SoundManager::ResetAudioSource(AudioSource& s) {
  s.Stop();
  s.transform().SetPosition(engine::Vec3(0));
  s.clip = nullptr;
  s.playOnAwake = true;
  s.loop = false;
  s.priority = 128;
  s.volume = 1;
  s.pitch = 1;
  s.spatialBlend = 0;
}

// Takes a Ref rather than a pointer because the source may be gone once the wait ends.
engine::Routine SoundManager::ResetAvailability(engine::Ref<AudioSource> playingAudiosource, float delay) {
  co_await engine::WaitForSeconds{delay};
  if (auto* s = playingAudiosource.get()) s->gameObject().SetActive(false);
}

void SoundManager::PlayMusic() {
  if (On(music))
    if (auto* s = AudioSourcRaw[0].get()) ConfigureAudioSource(*s, defautBgSfx, engine::Vec3(0));
}

void SoundManager::GamePlayMusic() {
  if (On(music))
    if (auto* s = AudioSourcRaw[0].get()) ConfigureAudioSource(*s, gamePlayBG, engine::Vec3(0));
}

void SoundManager::PlayLastPlayerMusic(bool lastPlayer) {
  // Remembered even with music off, so a later SetBgMusic picks the matching track of the new
  // pair.
  isLastPlayer = lastPlayer;
  if (!On(music)) return;
  if (auto* s = AudioSourcRaw[0].get()) ConfigureAudioSource(*s, lastPlayer ? lastPlayerBgSfx : gamePlayBG, engine::Vec3(0));
}

void SoundManager::SetBgMusic(const BgSettingsMeta& soundMeta) {
  gamePlayBG = soundMeta.bgClip;
  lastPlayerBgSfx = soundMeta.lastPlayerClip;
  PlayLastPlayerMusic(isLastPlayer);
}

void SoundManager::StopMusic() {
  if (auto* s = AudioSourcRaw[0].get()) ResetAudioSource(*s);
}

void SoundManager::MusicVolumeAdjust(float volume) {
  if (auto* s = AudioSourcRaw[0].get()) s->volume = volume;
}

// Mutes non-looping sources without stopping them. They are still released on time, and
// ConfigureAudioSource sets the volume anew at the next use.
void SoundManager::StopSound() {
  for (auto& ref : AudioSourcRaw)
    if (auto* s = ref.get(); s && !s->loop) s->volume = 0;
}

void SoundManager::StopSingleSound(const SoundMetaData& soundData) {
  // Without this check a null clip would match the sources that have none. Matching is by clip, so
  // every source holding it is freed, source 0 included.
  if (!soundData.audioClip) return;
  for (auto& ref : AudioSourcRaw)
    if (auto* s = ref.get(); s && s->clip == soundData.audioClip) {
      s->clip = nullptr;
      s->gameObject().SetActive(false);
    }
}

// Only sources playing right now are recorded, so a second call does not record those already
// paused again.
void SoundManager::PauseEffects() {
  for (size_t i = 1; i < AudioSourcRaw.size(); ++i)
    if (auto* s = AudioSourcRaw[i].get(); s && s->isPlaying() && !s->isPaused()) {
      s->Pause();
      pausedEffects_.emplace_back(s);
    }
}

void SoundManager::ResumeEffects() {
  for (auto& ref : pausedEffects_)
    if (auto* s = ref.get()) s->UnPause();
  pausedEffects_.clear();
}

// Sources that are no longer paused are skipped, so a sound that has since started on one of them
// is not stopped.
void SoundManager::DropPausedEffects() {
  for (auto& ref : pausedEffects_)
    if (auto* s = ref.get(); s && s->isPaused()) {
      s->Stop();
      // A one-shot keeps its source until its release comes due, so that release cannot cut a
      // sound that took the source meanwhile; a loop has no release and is freed here.
      if (s->loop) s->gameObject().SetActive(false);
    }
  pausedEffects_.clear();
}

engine::GameObject* SoundManager::Create(engine::Runtime& rt) {
  using BaseArchitecture::Variables::DBBool;
  engine::ConstructionScope scope(rt);
  auto* go = rt.CreateObject("SoundManager");
  auto* m = go->AddComponent<SoundManager>();
  m->music = rt.assets().Get<DBBool>("PersistedVariables/music");
  m->sfx = rt.assets().Get<DBBool>("PersistedVariables/sfx");
  auto& a = rt.assets();
  m->buttonClickSound = SoundMetaData::Authored(a, "ButtonClick");
  m->defautBgSfx = SoundMetaData::Authored(a, "MenuMusic");
  m->gamePlayBG = SoundMetaData::Authored(a, "MatchMusic");
  m->lastPlayerBgSfx = SoundMetaData::Authored(a, "FinalMusic");
  for (int i = 0; i < kPoolSize; ++i) {
    // Index 0 becomes MusicSource and index 3 AudioSource3. Children start inactive, which is how
    // an effect source shows it is free.
    auto* child = rt.CreateObject(i == 0 ? "MusicSource" : "AudioSource" + std::to_string(i), &go->transform());
    m->AudioSourcRaw[size_t(i)] = child->AddComponent<AudioSource>();
    child->SetActive(false);
  }
  return go;
}
