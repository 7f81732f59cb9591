#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/StderrCapture.h"

namespace engine::audio {
namespace {

// The device opens once per process and stays open: runtimes come and go (tests make many).
struct Device {
  bool tried = false;
  bool open = false;
  bool closedSilent = false;  // only the dummy driver was there and nobody asked to feed it
  int rate = AudioClips::kRate;
  int channels = 0;
};
Device& device() {
  static Device d;
  return d;
}

bool IsSilentDriver() {
  const char* name = SDL_GetCurrentAudioDriver();
  return name && std::string_view(name) == "dummy";
}

bool IsSilentDriverRequested() {
  const char* hint = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  return hint && std::string_view(hint) == "dummy";
}

bool OpenDevice(int rate, int channels, bool feedSilentDriver) {
  auto& d = device();
  if (!d.tried || (d.closedSilent && feedSilentDriver)) {
    d.tried = true;
    d.closedSilent = false;
    const bool askedForSilence = IsSilentDriverRequested();
    std::string why;
    bool ok = false;
    {
      // A machine without a sound card makes ALSA print its search on stderr; the line below
      // says what happened instead.
      StderrCapture quiet("audio");
      ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudioDevice(rate, AUDIO_S16SYS, 2, 512, nullptr, 0) == 0;
      if (!ok) {
        // The default driver may be a sound server that is not running: fall back to silence.
        why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudioDevice(rate, AUDIO_S16SYS, 2, 512, nullptr, 0) == 0;
      }
    }
    if (ok && !feedSilentDriver && IsSilentDriver()) {
      // Nothing can be heard through the dummy driver: mixing for it would only cost the
      // synthesis of every clip and a mixing thread. Sources keep their timing without it.
      Mix_CloseAudio();
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      ok = false;
      d.closedSilent = true;
      d.channels = 0;
    }
    if (!why.empty())
      Log::Infof("audio: no sound device could be opened ({}), so the game plays without sound", why);
    else if (askedForSilence && d.closedSilent)
      Log::Debug("audio: the dummy driver was asked for; sources keep time without a mixer");
    d.open = ok;
    if (ok) {
      int f = 0, ch = 0;
      Uint16 fmt = 0;
      Mix_QuerySpec(&f, &fmt, &ch);
      d.rate = f;
    }
  }
  if (d.open && d.channels < channels) d.channels = Mix_AllocateChannels(channels);
  return d.open;
}

}  // namespace

// --- AudioSource ------------------------------------------------------------------------------

void AudioSource::Play() {
  auto* sys = AudioSystem::Current();
  if (!sys) {
    Log::Error("AudioSource::Play without an AudioSystem; add one with rt.AddSystem<engine::audio::AudioSystem>()");
    return;
  }
  oneShotScale_ = 1;
  if (!clip) {
    Stop();
    return;
  }
  sys->Start(*this);
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
  if (!c) return;
  auto* sys = AudioSystem::Current();
  if (!sys) return;
  ClipPtr saved = clip;
  clip = c;
  oneShotScale_ = volumeScale;
  sys->Start(*this);
  clip = saved;
}

void AudioSource::Stop() {
  if (auto* sys = AudioSystem::Current()) sys->Halt(*this);
  playing_ = false;
  paused_ = false;
  elapsed_ = 0;
}

void AudioSource::Pause() {
  if (!playing_ || paused_) return;
  if (auto* sys = AudioSystem::Current()) sys->SetPaused(*this, true);
  paused_ = true;
}

void AudioSource::UnPause() {
  if (!paused_) return;
  if (auto* sys = AudioSystem::Current()) sys->SetPaused(*this, false);
  paused_ = false;
}

AudioSource::~AudioSource() {
  if (auto* sys = AudioSystem::Current()) sys->Forget(*this);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}
void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() {
  if (auto* sys = AudioSystem::Current()) sys->Forget(*this);
}

// --- AudioSystem ------------------------------------------------------------------------------

AudioSystem::AudioSystem() : AudioSystem(Options{}) {}

AudioSystem::AudioSystem(Options o) : options_(o) {
  options_.channels = std::max(1, options_.channels);
  // A headless run has nobody to hear it: no device, no synthesis, only the timing.
  if (o.openDevice && (!Application::isHeadless || o.feedSilentDriver)) {
    mixerOpen_ = OpenDevice(o.rate, options_.channels, o.feedSilentDriver);
    deviceRate_ = device().rate;
    if (mixerOpen_ && !IsSilentDriver()) AudioClips::WarmInBackground();
  }
  channelOwner_.assign(size_t(options_.channels), nullptr);
}

AudioSystem::~AudioSystem() {
  for (auto* s : playing_) {
    s->playing_ = false;
    if (mixerOpen_ && s->channel_ >= 0) Mix_HaltChannel(s->channel_);
    s->channel_ = -1;
  }
}

AudioSystem* AudioSystem::Current() {
  auto* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<AudioSystem>() : nullptr;
}

int AudioSystem::busyChannels() const {
  int n = 0;
  for (auto* o : channelOwner_) n += o != nullptr;
  return n;
}

void AudioSystem::Start(AudioSource& s) {
  Halt(s);
  s.pitch = std::clamp(s.pitch, 0.1f, 3.f);
  s.playingClip_ = s.clip;
  s.playing_ = true;
  s.paused_ = false;
  s.elapsed_ = 0;
  s.playLength_ = s.clip->length() / s.pitch;
  if (std::find(playing_.begin(), playing_.end(), &s) == playing_.end()) playing_.push_back(&s);
  // Take a free channel of the pool; without one the source keeps time silently.
  int ch = -1;
  for (int i = 0; i < options_.channels; ++i)
    if (!channelOwner_[size_t(i)]) {
      ch = i;
      break;
    }
  s.channel_ = ch;
  if (ch < 0) return;
  channelOwner_[size_t(ch)] = &s;
  if (mixerOpen_) {
    if (Mix_Chunk* chunk = s.playingClip_->ChunkFor(deviceRate_, s.pitch)) {
      Mix_HaltChannel(ch);
      Mix_PlayChannel(ch, chunk, s.loop ? -1 : 0);
    }
  }
  Push(s);
}

void AudioSystem::Halt(AudioSource& s) {
  if (s.channel_ >= 0 && size_t(s.channel_) < channelOwner_.size() && channelOwner_[size_t(s.channel_)] == &s) {
    if (mixerOpen_) Mix_HaltChannel(s.channel_);
    channelOwner_[size_t(s.channel_)] = nullptr;
  }
  s.channel_ = -1;
  s.playing_ = false;
  s.paused_ = false;
}

void AudioSystem::SetPaused(AudioSource& s, bool paused) {
  if (!mixerOpen_ || s.channel_ < 0 || size_t(s.channel_) >= channelOwner_.size() || channelOwner_[size_t(s.channel_)] != &s)
    return;
  if (paused) Mix_Pause(s.channel_);
  else Mix_Resume(s.channel_);
}

void AudioSystem::Forget(AudioSource& s) {
  Halt(s);
  std::erase(playing_, &s);
}

AudioSystem::Ear AudioSystem::FindEar() {
  Ear e;
  if (auto* rt = Runtime::TryCurrent())
    if (auto* l = rt->FindObjectOfType<AudioListener>())
      if (l->enabled()) {
        e.position = l->transform().position();
        e.rotation = l->transform().rotation();
      }
  return e;
}

void AudioSystem::Spatialize(const AudioSource& s, Vec3 pos, float& gain, float& pan) const {
  SpatializeFor(FindEar(), s, pos, gain, pan);
}

void AudioSystem::SpatializeFor(const Ear& ear, const AudioSource& s, Vec3 pos, float& gain, float& pan) const {
  const Vec3 lp = ear.position;
  const Quat lr = ear.rotation;
  float blend = std::clamp(s.spatialBlend, 0.f, 1.f);
  Vec3 rel = glm::inverse(lr) * (pos - lp);
  float d = glm::length(rel);
  float minD = std::max(0.01f, s.minDistance);
  float maxD = std::max(minD, s.maxDistance);
  float atten = minD / std::clamp(d, minD, maxD);  // inverse-distance rolloff
  float side = d > 1e-4f ? std::clamp(rel.x / d, -1.f, 1.f) : 0.f;
  gain = std::clamp(s.volume, 0.f, 1.f) * (1 - blend + blend * atten) * (s.mute ? 0.f : 1.f) * masterVolume *
         s.oneShotScale_;
  pan = side * blend;
}

void AudioSystem::Push(AudioSource& s, const Ear* ear) {
  // Without a mixer (a headless run) nothing is heard, so there is nothing to place.
  if (!mixerOpen_ || s.channel_ < 0) return;
  SpatializeFor(ear ? *ear : FindEar(), s, s.transform().position(), s.gain_, s.pan_);
  Mix_Volume(s.channel_, int(std::lround(std::clamp(s.gain_, 0.f, 1.f) * MIX_MAX_VOLUME)));
  // Balance, re-applied every frame: the mixer drops effects when a channel stops.
  float p = s.pan_;
  Uint8 left = Uint8(std::lround(255 * std::min(1.f, 1 - p)));
  Uint8 right = Uint8(std::lround(255 * std::min(1.f, 1 + p)));
  Mix_SetPanning(s.channel_, left, right);
}

void AudioSystem::LateFrame() {
  auto* rt = Runtime::TryCurrent();
  Advance(rt ? rt->time().unscaledDeltaTime : 0.f);
}

void AudioSystem::Advance(float realDt) {
  if (playing_.empty()) return;
  // One listener for the whole frame, not a lookup per source (and none when nothing is heard).
  const Ear ear = mixerOpen_ ? FindEar() : Ear{};
  auto list = playing_;
  for (auto* s : list) {
    if (!s->playing_ || s->paused_) continue;
    s->elapsed_ += realDt;
    if (!s->loop && s->elapsed_ >= s->playLength_) {
      Halt(*s);
      s->elapsed_ = s->playLength_;
      continue;
    }
    if (s->loop && s->playLength_ > 0) s->elapsed_ = std::fmod(s->elapsed_, s->playLength_);
    Push(*s, &ear);
  }
  std::erase_if(playing_, [](AudioSource* s) { return !s->playing_; });
}

}  // namespace engine::audio
