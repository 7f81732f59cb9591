#pragma once
// Audio sources and the mixer behind them (SDL2_mixer channels).
//
// A source's busy state follows the runtime's clock, not the sound card: it plays for the clip's
// length divided by its pitch in real (unscaled) time, so headless runs free sources on the same
// frame every time. The mixer, when it opened, only produces the sound, and clips are only
// synthesized when a mixer that can be heard needs them.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine::audio {

class AudioSystem;

// Hears the sources; the first enabled one wins. Without one the listener sits at the origin
// looking along +Z.
class AudioListener : public Component {};

class AudioSource : public Component {
 public:
  ClipPtr clip;
  float volume = 1;        // 0..1
  float pitch = 1;         // 0.1..3; changes speed and length
  bool loop = false;
  float spatialBlend = 0;  // 0 flat, 1 fully positional
  bool playOnAwake = false;
  bool mute = false;
  int priority = 128;
  float minDistance = 1;   // full volume inside
  float maxDistance = 40;  // attenuation stops growing beyond

  ~AudioSource() override;
  void Play();
  void PlayOneShot(const ClipPtr& c, float volumeScale = 1);  // plays c on this source
  void Stop();
  // Holds the sound where it is (it stays playing and keeps its channel) until UnPause.
  void Pause();
  void UnPause();
  bool isPaused() const { return paused_; }
  bool isPlaying() const { return playing_; }
  float time() const { return elapsed_; }  // seconds into the clip (pitch applied)
  int channel() const { return channel_; }  // -1 when the mixer gave none

  // What the last update sent to the mixer (for tests and debug views); without a mixer or a
  // channel nothing is sent and these keep their last values.
  float appliedGain() const { return gain_; }
  float appliedPan() const { return pan_; }  // -1 left .. 1 right

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  bool playing_ = false;
  bool paused_ = false;
  float elapsed_ = 0;
  float playLength_ = 0;
  int channel_ = -1;
  float gain_ = 0, pan_ = 0;
  float oneShotScale_ = 1;
  ClipPtr playingClip_;
};

class AudioSystem : public System {
 public:
  struct Options {
    int channels = 32;  // the mixer's fixed pool
    int rate = AudioClips::kRate;
    bool openDevice = true;  // false: stay silent, timing only (also so when the app is headless)
    // The dummy driver plays nothing, so by default it counts as no device; true mixes for it
    // anyway, headless or not (for exercising the mixer path).
    bool feedSilentDriver = false;
  };
  AudioSystem();
  explicit AudioSystem(Options o);
  ~AudioSystem() override;

  static AudioSystem* Current();

  void LateFrame() override;  // advances sources on the runtime's real-time clock

  bool mixerOpen() const { return mixerOpen_; }
  int channelCount() const { return options_.channels; }
  int busyChannels() const;
  float masterVolume = 1;

  // Computes gain and pan for a source at `pos` (exposed for tests).
  void Spatialize(const AudioSource& s, Vec3 pos, float& gain, float& pan) const;

  // Internal, for AudioSource.
  void Start(AudioSource& s);
  void Halt(AudioSource& s);
  void SetPaused(AudioSource& s, bool paused);
  void Forget(AudioSource& s);

 private:
  struct Ear {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
  };
  static Ear FindEar();  // the enabled listener's pose, else the origin
  void SpatializeFor(const Ear& ear, const AudioSource& s, Vec3 pos, float& gain, float& pan) const;
  void Advance(float realDt);
  void Push(AudioSource& s, const Ear* ear = nullptr);

  Options options_;
  bool mixerOpen_ = false;
  int deviceRate_ = AudioClips::kRate;
  std::vector<AudioSource*> playing_;
  std::vector<AudioSource*> channelOwner_;
};

}  // namespace engine::audio
