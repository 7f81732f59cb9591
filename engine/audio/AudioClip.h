#pragma once
// Sound clips: PCM synthesized in code at first use, kept for the whole run.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace engine::audio {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, std::vector<int16_t> stereo);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  float length() const { return length_; }  // seconds at pitch 1
  int sampleRate() const { return rate_; }
  size_t frames() const { return pcm_.size() / 2; }
  const std::vector<int16_t>& samples() const { return pcm_; }  // interleaved stereo
  float Peak() const;  // 0..1
  float Rms() const;   // 0..1

  // The mixer's chunk for a device rate and a pitch (resampled and cached); null if the mixer
  // is not open.
  Mix_Chunk* ChunkFor(int deviceRate, float pitch);

 private:
  std::string name_;
  int rate_;
  std::vector<int16_t> pcm_;
  float length_;
  struct Variant {
    std::vector<int16_t> pcm;
    Mix_Chunk* chunk = nullptr;
  };
  std::map<int, Variant> variants_;  // key: device rate * 1000 + pitch in hundredths
};

using ClipPtr = std::shared_ptr<AudioClip>;

// The game's clips by name, synthesized on first request. An unknown name is reported once and
// answered with a short, soft fallback tick so the caller still hears something.
class AudioClips {
 public:
  static ClipPtr Get(const std::string& name);
  static bool Has(const std::string& name);
  static std::vector<std::string> Names();
  static constexpr int kRate = 48000;
};

}  // namespace engine::audio
