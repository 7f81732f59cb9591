#pragma once
// Sound clips: PCM synthesized in code, rendered only when something needs the samples (the
// mixer or a caller of samples()); the length is known up front, so silent runs keep exact
// timing without rendering anything.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<int16_t> stereo);
  // Rendered on first need; `render` must produce exactly `frames` stereo frames.
  AudioClip(std::string name, int sampleRate, size_t frames, std::function<std::vector<int16_t>()> render);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds at pitch 1
  int sampleRate() const { return rate_; }
  size_t frames() const { return frames_; }
  const std::vector<int16_t>& samples() const;  // interleaved stereo; renders if needed
  bool rendered() const;
  float Peak() const;  // 0..1
  float Rms() const;   // 0..1

  // The mixer's chunk for a device rate and a pitch (resampled and cached); null if the mixer
  // is not open.
  Mix_Chunk* ChunkFor(int deviceRate, float pitch);

 private:
  std::string name_;
  int rate_;
  size_t frames_;
  float length_;
  mutable std::once_flag once_;
  mutable std::function<std::vector<int16_t>()> render_;
  mutable std::vector<int16_t> pcm_;
  mutable std::atomic<bool> ready_{false};
  struct Variant {
    std::vector<int16_t> pcm;  // empty when the chunk plays pcm_ itself
    Mix_Chunk* chunk = nullptr;
  };
  std::mutex variantsMutex_;
  std::map<int, Variant> variants_;  // key: device rate * 1000 + pitch in hundredths
};

using ClipPtr = std::shared_ptr<AudioClip>;

// The game's clips by name, created on first request (length only; samples on first need). An
// unknown name is reported once and answered with a short, soft fallback tick so the caller still
// hears something.
class AudioClips {
 public:
  static ClipPtr Get(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  // Renders every clip on a background thread (music first), so a mixer that opened does not
  // wait for synthesis when a sound first plays. Safe to call more than once.
  static void WarmInBackground();
  static constexpr int kRate = 48000;
};

}  // namespace engine::audio
