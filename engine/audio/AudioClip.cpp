/*
 * Synthesizes the game's sounds in code and prepares them as SDL_mixer chunks. A maker fills a
 * float stereo `Buf` with tones and filtered noise, and `Finish` levels it into 16-bit samples. A
 * maker runs twice: a dry run when `AudioClips::Get` creates the clip, to learn its length, and a
 * real run the first time `samples()` is called. `ChunkFor` then caches one chunk per device rate
 * and pitch, resampling where needed. The game thread and the warming thread may both ask for
 * clips, so the name cache is locked, rendering goes through a once flag and the dry-run state is
 * per thread.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include <SDL2/SDL_mixer.h>

#include "engine/core/Compat.h"
#include "engine/core/Log.h"

namespace engine::audio {

// Takes finished samples, interleaved left and right, so the frame count is half the vector's
// size. That count has to be read before `pcm_` takes the vector, which ties it to the order in
// which the members are declared.
AudioClip::AudioClip(std::string name, int sampleRate, std::vector<int16_t> stereo)
    : name_(std::move(name)), rate_(sampleRate), frames_(stereo.size() / 2), pcm_(std::move(stereo)) {
  length_ = float(frames_) / float(rate_);
  // Spends the once flag on an empty function. `samples()` then goes straight to `pcm_` instead of
  // calling `render_`, which is empty for such a clip.
  std::call_once(once_, [] {});
  ready_ = true;
}

// Only stores the render function. The length comes from the declared frame count, so a source can
// be timed without the samples existing.
AudioClip::AudioClip(std::string name, int sampleRate, size_t frames, std::function<std::vector<int16_t>()> render)
    : name_(std::move(name)), rate_(sampleRate), frames_(frames), render_(std::move(render)) {
  length_ = float(frames_) / float(rate_);
}

// `SDL_free` releases just the chunk header and does not stop a channel, so the chunk must no
// longer be playing by the time its clip is destroyed.
AudioClip::~AudioClip() {
  // QuickLoad chunks do not own their samples; the mixer may already be closed at exit.
  for (auto& [k, v] : variants_)
    if (v.chunk) SDL_free(v.chunk);
}

// The first caller renders, and others arriving meanwhile block until it is done. Later calls only
// read `pcm_`, which does not change again, so the returned reference stays good for the clip's
// lifetime.
const std::vector<int16_t>& AudioClip::samples() const {
  std::call_once(once_, [this] {
    std::vector<int16_t> pcm = render_();
    // The function is not needed after this run, so whatever it captured is released.
    render_ = nullptr;
    if (pcm.size() != frames_ * 2) {
      // Timing was promised from the declared length: keep to it.
      Log::Errorf("audio clip '{}' rendered {} frames, not the {} it declared", name_, pcm.size() / 2, frames_);
      // Cuts a long render or pads a short one with silence. `ChunkFor` indexes the samples by
      // `frames()`, so a shorter buffer would be read past its end.
      pcm.resize(frames_ * 2, 0);
    }
    pcm_ = std::move(pcm);
    ready_ = true;
  });
  return pcm_;
}

// Unlike `samples()`, this does not set off a render.
bool AudioClip::rendered() const { return ready_; }

// Renders the clip if needed. The result is 0 for an empty clip, and a sample of -32768 gives
// slightly more than 1.
float AudioClip::Peak() const {
  int m = 0;
  for (int16_t s : samples()) m = std::max(m, std::abs(int(s)));
  return float(m) / 32767.f;
}

// Takes both channels together as one run of samples. The empty case returns early because the
// mean would divide by zero.
float AudioClip::Rms() const {
  const auto& pcm = samples();
  if (pcm.empty()) return 0;
  double acc = 0;
  for (int16_t s : pcm) acc += double(s) * double(s);
  return float(std::sqrt(acc / double(pcm.size())) / 32767.0);
}

// Returns null while no mixer is open. Otherwise the clip keeps ownership of the chunk, and
// callers asking for the same rate and rounded pitch share it.
Mix_Chunk* AudioClip::ChunkFor(int deviceRate, float pitch) {
  int query = 0;
  if (!Mix_QuerySpec(&query, nullptr, nullptr)) return nullptr;
  pitch = std::clamp(pitch, 0.1f, 3.f);
  int hundredths = int(std::lround(pitch * 100));
  // Pitch is rounded to hundredths, 10 to 300 after the clamp, so it fits below the factor of 1000
  // and two rates cannot collide. A 44100 Hz device at pitch 1.25 gives 44100125.
  int key = deviceRate * 1000 + hundredths;
  // Fetched before the lock is taken, so a slow first render does not hold `variantsMutex_`.
  const std::vector<int16_t>& src = samples();
  std::lock_guard lock(variantsMutex_);
  // Creates an empty entry on first use. A null chunk means it is still to be built, so a failed
  // load is tried again on the next call.
  auto& v = variants_[key];
  if (v.chunk) return v.chunk;
  static const int16_t kSilence[4] = {0, 0, 0, 0};
  const int16_t* data = src.data();
  size_t count = src.size();
  if (hundredths != 100 || deviceRate != rate_) {
    // Resample: pitch and device rate both change the step through the source.
    double step = double(rate_) / double(deviceRate) * (hundredths / 100.0);
    size_t inFrames = frames();
    // With equal rates, pitch 2 gives a step of 2 and turns 1000 frames into 500, while pitch 0.5
    // turns them into 2000. Rounding down keeps the last read position inside the source.
    size_t outFrames = size_t(double(inFrames) / step);
    v.pcm.resize(outFrames * 2);
    for (size_t i = 0; i < outFrames; ++i) {
      double at = double(i) * step;
      size_t a = size_t(at);
      // The last source frame has no successor, so it is blended with itself. An empty clip has no
      // output frames and does not get here, where `inFrames - 1` would wrap around.
      size_t b = std::min(inFrames - 1, a + 1);
      double f = at - double(a);
      for (int c = 0; c < 2; ++c)
        v.pcm[i * 2 + c] = int16_t(double(src[a * 2 + c]) * (1 - f) + double(src[b * 2 + c]) * f);
    }
    data = v.pcm.data();
    count = v.pcm.size();
  }
  // At the clip's own rate and pitch the chunk plays the clip's samples, which live as long as it.
  if (count == 0) {
    // An empty clip still gets a chunk, made of two silent stereo frames. The array is static
    // because the chunk keeps pointing at it.
    data = kSilence;
    count = 4;
  }
  // The mixer keeps this pointer without copying, so the buffer must stay put while the chunk
  // exists. The length is in bytes. Nothing is converted either: the samples match because
  // `OpenDevice` opens the device as 16-bit stereo.
  v.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<int16_t*>(data)), Uint32(count * sizeof(int16_t)));
  return v.chunk;
}

// --- synthesis ------------------------------------------------------------------------------
namespace {

constexpr float kPi = 3.14159265358979f;

// A dry run walks a maker without rendering: it only learns how many frames the clip will have,
// so a clip's length is known before (or without) its samples.
thread_local bool tDryRun = false;
// Written by `Finish`, read by `DryFrames`. Both dry-run variables are per thread, so measuring a
// clip on one thread cannot silence a render under way on another.
thread_local size_t tDryFrames = 0;

// Mixing buffer whose sums may go beyond 1, since `Finish` scales them at the end. The dry flag is
// picked up at construction; a dry buffer knows its size `n` but has no storage in `l` and `r`.
struct Buf {
  int rate = AudioClips::kRate;
  std::vector<float> l, r;
  bool wrap = false;  // music loops fold their tails back to the start
  bool dry = tDryRun;
  size_t n = 0;
  explicit Buf(float seconds, bool loop = false) : wrap(loop) {
    n = size_t(seconds * float(rate));
    if (dry) return;
    l.assign(n, 0);
    r.assign(n, 0);
  }
  size_t size() const { return n; }
  void Add(long i, float v, float pan) {
    // Equal-power pan, pan in [-1, 1].
    float a = (pan + 1) * kPi / 4;
    // The factor, about the square root of 2, makes the centre neutral: pan 0 gives both sides a
    // gain of 1, and pan -1 gives 1.4142 on the left and 0 on the right.
    AddGains(i, v, std::cos(a) * 1.4142f, std::sin(a) * 1.4142f);
  }
  // With the pan gains worked out once per tone rather than per sample.
  void AddGains(long i, float v, float gl, float gr) {
    // Must not be reached in a dry run, where `n` is set but `l` and `r` are empty. `AddTone` and
    // `AddNoise` return early for that reason.
    if (i < 0) return;
    size_t idx = size_t(i);
    // Past the end, a one-shot drops the sample and a loop folds it back: in a 1000-frame loop,
    // index 1030 lands on 30.
    if (idx >= size()) {
      if (!wrap) return;
      idx %= size();
    }
    l[idx] += v * gl;
    r[idx] += v * gr;
  }
};

enum class Wave { Sine, Triangle, Saw, Square, SoftSquare };

// Volume curve with times in seconds: a linear rise to 1, a linear fall to `sustain`, then a
// release that starts when `held` runs out. A zero attack or decay is harmless, because its branch
// is then not taken and nothing is divided by it.
struct Env {
  float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
  float At(float t, float held) const {
    if (t < 0) return 0;
    float v;
    if (t < attack)
      v = t / attack;
    else if (t < attack + decay)
      v = 1 - (1 - sustain) * (t - attack) / decay;
    else
      v = sustain;
    if (t > held) {
      // Works out the level at the moment of release, so a note let go during its attack or decay
      // does not jump to `sustain`. `Kick` holds 0.02 s with attack 0.001, decay 0.05 and sustain
      // 0.6, so it releases from 1 - 0.4 * 0.019 / 0.05 = 0.848. Halfway through the release a
      // quarter of that is left.
      float lvl = held < attack ? held / attack : (held < attack + decay ? 1 - (1 - sustain) * (held - attack) / decay : sustain);
      float rt = (t - held) / std::max(1e-4f, release);
      v = rt >= 1 ? 0 : lvl * (1 - rt) * (1 - rt);
    }
    return v;
  }
};

// One cycle of the smooth waves, read with linear interpolation: synthesizing the music at
// start-up calls these millions of times.
struct WaveTables {
  // The tables have one entry more than this, repeating the start of the cycle, so `Read` can
  // interpolate from the last step without wrapping.
  static constexpr int kSize = 4096;
  float sine[kSize + 1], soft[kSize + 1];
  WaveTables() {
    for (int i = 0; i <= kSize; ++i) {
      float s = std::sin(2 * kPi * float(i) / kSize);
      sine[i] = s;
      // The tanh flattens the sine's tops towards a square wave. The peak is tanh(3) * 0.8, about
      // 0.8.
      soft[i] = std::tanh(3 * s) * 0.8f;
    }
  }
  // `p` must be at least 0 and below 1. At exactly 1 the index would be `kSize` and `t[i + 1]`
  // would lie outside the table.
  static float Read(const float* t, float p) {
    float x = p * kSize;
    int i = int(x);
    float f = x - float(i);
    return t[i] + (t[i + 1] - t[i]) * f;
  }
};
const WaveTables& Tables() {
  // Built on first use. Initialization of a local static is thread-safe, so two threads may start
  // rendering at once.
  static const WaveTables t;
  return t;
}

// Only the fractional part of the phase counts, so callers can let it grow without wrapping it.
float Osc(Wave w, float phase) {
  float p = phase - std::floor(phase);
  switch (w) {
    case Wave::Sine: return WaveTables::Read(Tables().sine, p);
    // Starts at its top: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1.
    case Wave::Triangle: return 4 * std::abs(p - 0.5f) - 1;
    case Wave::Saw: return 2 * p - 1;
    case Wave::Square: return p < 0.5f ? 1.f : -1.f;
    case Wave::SoftSquare: return WaveTables::Read(Tables().soft, p);
  }
  return 0;
}

// Equal temperament with note 69 at 440 Hz. Twelve notes double the frequency, so 81 gives 880 and
// 57 gives 220.
float NoteHz(int midi) { return 440.f * std::pow(2.f, float(midi - 69) / 12.f); }

// One note, with times in seconds from the start of the clip. The makers fill it with designated
// initializers, which must follow the declaration order, so reordering fields breaks them.
struct Tone {
  float start = 0, held = 0.2f;
  float freq = 440, freqEnd = -1;  // exponential glide to freqEnd over `held`
  float amp = 0.3f;
  Wave wave = Wave::Sine;
  Env env;
  float pan = 0;
  // `vibrato` is a fraction of the frequency: 0.01 swings the pitch 1% up and down, `vibratoHz`
  // times a second.
  float vibrato = 0, vibratoHz = 5;
  float lowpass = 0;  // one-pole cutoff in Hz, 0 = off
  float detune = 0;   // second voice, cents
};

// Each sample passes from the oscillator through the optional second voice, the lowpass, the
// envelope and the pan gains, and is added to what the buffer already holds. The tone lasts `held`
// plus the release.
void AddTone(Buf& b, const Tone& t) {
  if (b.dry) return;
  float total = t.held + t.env.release;
  long s0 = long(t.start * float(b.rate));
  long n = long(total * float(b.rate));
  double phase = 0, phase2 = 0;
  float lp = 0;
  // Without a cutoff alpha is 1, so the filter passes its input through unchanged.
  float alpha = t.lowpass > 0 ? 1 - std::exp(-2 * kPi * t.lowpass / float(b.rate)) : 1.f;
  // 1200 cents make an octave, so a detune of 6 multiplies the frequency by about 1.0035.
  float dcent = std::pow(2.f, t.detune / 1200.f);
  float a = (t.pan + 1) * kPi / 4;
  const float gl = std::cos(a) * 1.4142f, gr = std::sin(a) * 1.4142f;
  // The glide is exponential: one constant factor per sample until `held`.
  const long glideSamples = long(std::max(1e-3f, t.held) * float(b.rate));
  // Equal factors per sample make the pitch fall evenly to the ear. A glide from 150 to 45 Hz
  // passes about 82 Hz at its midpoint, not 97.5.
  const double glideStep = t.freqEnd > 0 ? std::pow(double(t.freqEnd) / t.freq, 1.0 / double(glideSamples)) : 1.0;
  double glideF = t.freq;
  for (long i = 0; i < n; ++i) {
    float tt = float(i) / float(b.rate);
    float f = float(glideF);
    // The glide ends with `held`, so the release rings on at the final pitch.
    if (t.freqEnd > 0 && i < glideSamples) glideF *= glideStep;
    if (t.vibrato > 0) {
      float vp = t.vibratoHz * tt;
      f *= 1 + t.vibrato * WaveTables::Read(Tables().sine, vp - std::floor(vp));
    }
    // The phase is accumulated rather than computed from the time, so glide and vibrato bend the
    // wave without jumps.
    phase += f / float(b.rate);
    float v = Osc(t.wave, float(phase));
    if (t.detune != 0) {
      phase2 += f * dcent / float(b.rate);
      // Averaging keeps the pair no louder than a single voice.
      v = 0.5f * (v + Osc(t.wave, float(phase2)));
    }
    lp += alpha * (v - lp);
    b.AddGains(s0 + i, lp * t.amp * t.env.At(tt, t.held), gl, gr);
  }
}

// Xorshift generator giving values from -1 to 1. The state must not be 0, since it would then stay
// 0. A given seed repeats the same noise, so a clip renders alike on each run.
struct Noise {
  uint32_t s = 0x12345678;
  float Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return float(s) / 2147483648.f - 1.f;
  }
};

// Filtered noise burst: lowpass then optional highpass (both one-pole), cutoff may glide.
void AddNoise(Buf& b, float start, float held, float amp, Env env, float lpFrom, float lpTo, float hp, float pan,
              uint32_t seed = 1) {
  if (b.dry) return;
  Noise nz;
  // Separate seeds give overlapping bursts different noise, so they do not add up as copies of one
  // signal. Seed 0 keeps the default state.
  nz.s ^= seed * 2654435761u;
  float total = held + env.release;
  long s0 = long(start * float(b.rate));
  long n = long(total * float(b.rate));
  float lp = 0, hpState = 0, prev = 0;
  for (long i = 0; i < n; ++i) {
    float tt = float(i) / float(b.rate);
    // The cutoff glides over the whole burst, release included, unlike a tone's pitch. Both ends
    // must be above 0 because their ratio is raised to a power. From 5000 to 220 Hz the midpoint
    // is about 1049.
    float cutoff = lpFrom * std::pow(lpTo / lpFrom, std::min(1.f, tt / std::max(1e-3f, total)));
    float alpha = 1 - std::exp(-2 * kPi * cutoff / float(b.rate));
    lp += alpha * (nz.Next() - lp);
    float v = lp;
    if (hp > 0) {
      // The highpass feeds on the change between successive inputs, so a steady level dies away.
      float a = 1 / (1 + 2 * kPi * hp / float(b.rate));
      hpState = a * (hpState + v - prev);
      prev = v;
      v = hpState;
    }
    b.Add(s0 + i, v * amp * env.At(tt, held), pan);
  }
}

// A sine dropping quickly from 150 to 45 Hz gives the body, and a noise burst of a few
// milliseconds gives the click.
void Kick(Buf& b, float t, float amp = 0.8f) {
  AddTone(b, {.start = t, .held = 0.02f, .freq = 150, .freqEnd = 45, .amp = amp, .wave = Wave::Sine,
              .env = {0.001f, 0.05f, 0.6f, 0.22f}});
  AddNoise(b, t, 0.004f, amp * 0.3f, {0.0005f, 0.003f, 0.5f, 0.01f}, 4000, 2000, 0, 0);
}
void Snare(Buf& b, float t, float amp = 0.45f) {
  // The seed comes from the hit's time, so hits at different times differ while the song still
  // renders the same way each time. `t` must not be negative.
  AddNoise(b, t, 0.03f, amp, {0.001f, 0.03f, 0.4f, 0.14f}, 7000, 3000, 700, 0.05f, uint32_t(t * 1000));
  AddTone(b, {.start = t, .held = 0.02f, .freq = 220, .freqEnd = 170, .amp = amp * 0.5f, .wave = Wave::Triangle,
              .env = {0.001f, 0.04f, 0.3f, 0.06f}});
}
// An open hat differs only in its longer hold and release.
void Hat(Buf& b, float t, float amp = 0.12f, bool open = false) {
  AddNoise(b, t, open ? 0.08f : 0.01f, amp, {0.001f, 0.01f, 0.5f, open ? 0.12f : 0.04f}, 12000, 9000, 6000, 0.25f,
           uint32_t(t * 977));
}

// Scales the loudest sample to `targetPeak`, so the amplitudes in a maker matter only relative to
// one another. The tanh then rounds off the peaks: 0.8 comes out as about 0.664, or roughly 21250
// as a 16-bit value.
std::vector<int16_t> Finish(const Buf& b, float targetPeak = 0.8f) {
  if (b.dry) {
    // A dry run hands over only the frame count. The empty result is not used as samples.
    tDryFrames = b.size();
    return {};
  }
  // Starts just above 0 so that a silent buffer does not divide by zero.
  float peak = 1e-6f;
  for (size_t i = 0; i < b.size(); ++i) peak = std::max({peak, std::abs(b.l[i]), std::abs(b.r[i])});
  float g = targetPeak / peak;
  std::vector<int16_t> out(b.size() * 2);
  // A few milliseconds of fade at both ends of one-shots keep clicks away.
  size_t fade = b.wrap ? 0 : std::min(b.size() / 4, size_t(b.rate / 400));
  for (size_t i = 0; i < b.size(); ++i) {
    float f = 1;
    if (fade) {
      // Loops skip the fade, since dipping to silence at both ends would be heard at each repeat.
      if (i < fade) f = float(i) / float(fade);
      if (b.size() - 1 - i < fade) f = std::min(f, float(b.size() - 1 - i) / float(fade));
    }
    out[i * 2] = int16_t(std::clamp(std::tanh(b.l[i] * g) * f, -1.f, 1.f) * 32000.f);
    out[i * 2 + 1] = int16_t(std::clamp(std::tanh(b.r[i] * g) * f, -1.f, 1.f) * 32000.f);
  }
  return out;
}

// Soft plucked note with a little detune, the workhorse of the jingles.
Tone Pluck(float start, int midi, float held, float amp, float pan = 0) {
  // The decay scales with `held`, so short and long notes alike have settled at the sustain level
  // before release.
  return {.start = start, .held = held, .freq = NoteHz(midi), .amp = amp, .wave = Wave::Triangle,
          .env = {0.004f, held * 0.6f, 0.35f, 0.18f}, .pan = pan, .lowpass = 5000, .detune = 6};
}
// The decay lasts as long as the note, so it is still fading when the 0.35 s release begins.
Tone Bell(float start, int midi, float held, float amp, float pan = 0) {
  return {.start = start, .held = held, .freq = NoteHz(midi), .amp = amp, .wave = Wave::Sine,
          .env = {0.002f, held, 0.2f, 0.35f}, .pan = pan};
}

// --- one-shots ---------------------------------------------------------------------------------

std::vector<int16_t> MakeClick() {
  Buf b(0.09f);
  AddTone(b, {.start = 0, .held = 0.015f, .freq = 1800, .freqEnd = 1100, .amp = 0.5f, .wave = Wave::Sine,
              .env = {0.001f, 0.02f, 0.3f, 0.05f}});
  AddNoise(b, 0, 0.004f, 0.25f, {0.0005f, 0.004f, 0.3f, 0.01f}, 9000, 6000, 2000, 0);
  return Finish(b, 0.6f);
}
std::vector<int16_t> MakeThrow() {
  Buf b(0.35f);
  AddNoise(b, 0, 0.22f, 0.7f, {0.06f, 0.1f, 0.5f, 0.1f}, 600, 3500, 200, 0);
  AddTone(b, {.start = 0.02f, .held = 0.18f, .freq = 300, .freqEnd = 600, .amp = 0.12f, .wave = Wave::Sine,
              .env = {0.05f, 0.1f, 0.5f, 0.08f}});
  return Finish(b, 0.6f);
}
std::vector<int16_t> MakeExplosion() {
  Buf b(1.4f);
  AddTone(b, {.start = 0, .held = 0.1f, .freq = 110, .freqEnd = 32, .amp = 1.0f, .wave = Wave::Sine,
              .env = {0.002f, 0.2f, 0.6f, 0.7f}});
  AddNoise(b, 0, 0.25f, 0.9f, {0.002f, 0.3f, 0.4f, 0.9f}, 5000, 220, 0, 0, 7);
  // Two quieter bursts, panned to opposite sides with their own seeds and start times, spread the
  // sound across the stereo field.
  AddNoise(b, 0.05f, 0.2f, 0.35f, {0.01f, 0.3f, 0.3f, 0.8f}, 1200, 150, 0, -0.3f, 9);
  AddNoise(b, 0.08f, 0.2f, 0.35f, {0.01f, 0.3f, 0.3f, 0.8f}, 1200, 150, 0, 0.3f, 11);
  return Finish(b, 0.9f);
}
std::vector<int16_t> MakeIce() {
  Buf b(1.0f);
  int notes[] = {88, 95, 91, 100, 96};
  for (int i = 0; i < 5; ++i) AddTone(b, Bell(0.03f * float(i), notes[i], 0.25f, 0.25f, (i % 2 ? 0.4f : -0.4f)));
  AddNoise(b, 0, 0.08f, 0.35f, {0.001f, 0.05f, 0.3f, 0.35f}, 12000, 6000, 3000, 0);
  return Finish(b, 0.7f);
}
std::vector<int16_t> MakeStingerHum() {
  Buf b(2.0f, true);  // seamless loop: whole cycles of every partial over 2 s
  // The tone spans the whole loop, and sustain 1 with a near-instant attack and release holds its
  // level flat up to the seam.
  AddTone(b, {.start = 0, .held = 2.0f, .freq = 110, .amp = 0.4f, .wave = Wave::Saw, .env = {0.0001f, 0.001f, 1, 0.0001f},
              .vibrato = 0.01f, .vibratoHz = 6, .lowpass = 900, .detune = 14});
  AddTone(b, {.start = 0, .held = 2.0f, .freq = 220, .amp = 0.15f, .wave = Wave::SoftSquare,
              .env = {0.0001f, 0.001f, 1, 0.0001f}, .vibrato = 0.012f, .vibratoHz = 11, .lowpass = 1500});
  return Finish(b, 0.55f);
}
// A sharp electric crack with a falling buzz: the stinger's own voice, not a second explosion.
std::vector<int16_t> MakeStingerBlast() {
  Buf b(1.0f);
  AddNoise(b, 0, 0.05f, 0.9f, {0.0005f, 0.04f, 0.3f, 0.2f}, 11000, 2500, 1500, 0, 13);
  AddTone(b, {.start = 0, .held = 0.25f, .freq = 440, .freqEnd = 70, .amp = 0.55f, .wave = Wave::Saw,
              .env = {0.001f, 0.15f, 0.5f, 0.4f}, .vibrato = 0.03f, .vibratoHz = 30, .lowpass = 2400, .detune = 25});
  AddTone(b, {.start = 0, .held = 0.12f, .freq = 140, .freqEnd = 40, .amp = 0.7f, .wave = Wave::Sine,
              .env = {0.002f, 0.1f, 0.5f, 0.45f}});
  AddNoise(b, 0.03f, 0.18f, 0.4f, {0.005f, 0.2f, 0.3f, 0.5f}, 3000, 300, 0, 0, 17);
  return Finish(b, 0.85f);
}
std::vector<int16_t> MakePickup() {
  Buf b(0.45f);
  int notes[] = {72, 76, 79, 84};
  for (int i = 0; i < 4; ++i) AddTone(b, Pluck(0.055f * float(i), notes[i], 0.09f, 0.35f, -0.2f + 0.13f * float(i)));
  return Finish(b, 0.65f);
}
std::vector<int16_t> MakeHeal() {
  Buf b(1.1f);
  int chord[] = {65, 69, 72, 77};
  for (int i = 0; i < 4; ++i)
    AddTone(b, {.start = 0.07f * float(i), .held = 0.5f, .freq = NoteHz(chord[i]), .amp = 0.2f, .wave = Wave::Sine,
                .env = {0.08f, 0.2f, 0.6f, 0.35f}, .pan = -0.3f + 0.2f * float(i), .vibrato = 0.004f, .vibratoHz = 5});
  AddNoise(b, 0, 0.6f, 0.05f, {0.2f, 0.2f, 0.5f, 0.3f}, 9000, 12000, 5000, 0);
  return Finish(b, 0.6f);
}
std::vector<int16_t> MakeDeath() {
  Buf b(1.2f);
  // Each note also slides to 0.97 of its frequency, about half a semitone down.
  int notes[] = {67, 63, 60, 55};
  for (int i = 0; i < 4; ++i)
    AddTone(b, {.start = 0.16f * float(i), .held = 0.16f, .freq = NoteHz(notes[i]), .freqEnd = NoteHz(notes[i]) * 0.97f,
                .amp = 0.35f, .wave = Wave::Triangle, .env = {0.005f, 0.1f, 0.6f, 0.25f}, .lowpass = 2500, .detune = 10});
  AddNoise(b, 0, 0.08f, 0.2f, {0.002f, 0.05f, 0.3f, 0.2f}, 3000, 500, 0, 0);
  return Finish(b, 0.7f);
}
std::vector<int16_t> MakeBullet() {
  Buf b(0.3f);
  AddNoise(b, 0, 0.03f, 0.8f, {0.0005f, 0.03f, 0.3f, 0.15f}, 9000, 900, 300, 0);
  AddTone(b, {.start = 0, .held = 0.05f, .freq = 900, .freqEnd = 200, .amp = 0.3f, .wave = Wave::Square,
              .env = {0.001f, 0.04f, 0.3f, 0.08f}, .lowpass = 3000});
  return Finish(b, 0.7f);
}
std::vector<int16_t> MakeStatueTurn() {
  Buf b(0.9f);
  AddNoise(b, 0, 0.6f, 0.5f, {0.1f, 0.2f, 0.7f, 0.2f}, 350, 500, 60, 0);
  for (int i = 0; i < 6; ++i) AddNoise(b, 0.1f * float(i), 0.01f, 0.25f, {0.001f, 0.01f, 0.3f, 0.05f}, 2500, 1500, 400, 0, uint32_t(i));
  AddTone(b, {.start = 0, .held = 0.6f, .freq = 55, .freqEnd = 62, .amp = 0.3f, .wave = Wave::Saw,
              .env = {0.1f, 0.2f, 0.7f, 0.2f}, .lowpass = 300});
  return Finish(b, 0.6f);
}
// The go signal sounds four notes at once as a long chord. The plain count is one short note with
// a faint octave above it.
std::vector<int16_t> MakeCountdown(bool go) {
  Buf b(go ? 0.9f : 0.45f);
  if (go) {
    for (int m : {72, 76, 79, 84}) AddTone(b, Bell(0, m, 0.5f, 0.22f));
  } else {
    AddTone(b, Bell(0, 72, 0.2f, 0.4f));
    AddTone(b, Bell(0, 84, 0.1f, 0.12f));
  }
  return Finish(b, 0.65f);
}
std::vector<int16_t> MakeCoinTick() {
  // The bells ring longer than this buffer. `AddGains` drops what lies past the end and the fade
  // in `Finish` closes the cut.
  Buf b(0.22f);
  AddTone(b, Bell(0, 88, 0.04f, 0.35f));
  AddTone(b, Bell(0.035f, 93, 0.06f, 0.3f));
  return Finish(b, 0.55f);
}
std::vector<int16_t> MakeGemTick() {
  Buf b(0.3f);
  AddTone(b, {.start = 0, .held = 0.08f, .freq = NoteHz(96), .amp = 0.3f, .wave = Wave::Sine,
              .env = {0.001f, 0.08f, 0.3f, 0.18f}, .vibrato = 0.01f, .vibratoHz = 18});
  AddTone(b, Bell(0.02f, 103, 0.06f, 0.15f, 0.3f));
  return Finish(b, 0.55f);
}
std::vector<int16_t> MakeWin() {
  Buf b(2.0f);
  int mel[] = {72, 76, 79, 84, 79, 84, 88};
  float times[] = {0, 0.12f, 0.24f, 0.36f, 0.6f, 0.72f, 0.84f};
  // `mel` and `times` are read in step and need the same length. The last note is held longer and
  // starts at 0.84 s, together with the chord, the second kick and the open hat.
  for (int i = 0; i < 7; ++i) AddTone(b, Pluck(times[i], mel[i], i == 6 ? 0.7f : 0.1f, 0.3f));
  for (int m : {60, 64, 67}) AddTone(b, {.start = 0.84f, .held = 0.7f, .freq = NoteHz(m), .amp = 0.15f,
                                           .wave = Wave::Triangle, .env = {0.02f, 0.3f, 0.6f, 0.4f}, .lowpass = 2500, .detune = 8});
  Kick(b, 0, 0.5f);
  Kick(b, 0.84f, 0.6f);
  Hat(b, 0.84f, 0.12f, true);
  return Finish(b, 0.75f);
}
std::vector<int16_t> MakeFail() {
  Buf b(1.8f);
  int mel[] = {67, 66, 65, 64};
  for (int i = 0; i < 4; ++i)
    AddTone(b, {.start = 0.25f * float(i), .held = i == 3 ? 0.7f : 0.2f, .freq = NoteHz(mel[i]), .amp = 0.3f,
                .wave = Wave::Triangle, .env = {0.01f, 0.1f, 0.7f, 0.3f}, .vibrato = i == 3 ? 0.008f : 0, .lowpass = 2200, .detune = 8});
  // The chord enters at 0.75 s, exactly when the fourth and longest melody note starts.
  for (int m : {52, 55, 58}) AddTone(b, {.start = 0.75f, .held = 0.7f, .freq = NoteHz(m), .amp = 0.12f, .wave = Wave::Sine,
                                           .env = {0.05f, 0.3f, 0.6f, 0.4f}});
  return Finish(b, 0.7f);
}
std::vector<int16_t> MakeFootstep() {
  Buf b(0.14f);
  AddNoise(b, 0, 0.02f, 0.6f, {0.001f, 0.03f, 0.3f, 0.08f}, 1800, 400, 80, 0);
  AddTone(b, {.start = 0, .held = 0.02f, .freq = 90, .freqEnd = 60, .amp = 0.3f, .env = {0.001f, 0.03f, 0.3f, 0.05f}});
  return Finish(b, 0.45f);
}
std::vector<int16_t> MakeLand() {
  Buf b(0.3f);
  AddNoise(b, 0, 0.04f, 0.7f, {0.001f, 0.06f, 0.3f, 0.15f}, 1500, 250, 50, 0);
  AddTone(b, {.start = 0, .held = 0.04f, .freq = 80, .freqEnd = 45, .amp = 0.5f, .env = {0.001f, 0.05f, 0.4f, 0.12f}});
  return Finish(b, 0.55f);
}
std::vector<int16_t> MakeFallback() {
  Buf b(0.12f);
  AddTone(b, Bell(0, 81, 0.04f, 0.3f));
  return Finish(b, 0.4f);
}

// --- music loops -------------------------------------------------------------------------------

struct Song {
  float bpm;
  // Reused in turn when there are more bars than chords, so four chords fill eight bars twice.
  // Neither the list nor a chord may be empty: their sizes are divisors, and the first note sets
  // the bass.
  std::vector<std::vector<int>> chords;  // one chord per bar, MIDI notes
  int bars;
  int drumStyle;  // 0 soft, 1 driving, 2 intense
  float leadAmp;
};

// Lays pad, bass, arpeggio and drums over each bar of four beats. At 100 bpm a beat is 0.6 s and a
// bar 2.4 s, so eight bars last 19.2 s. The buffer wraps, so notes ringing past the end sound over
// the start.
std::vector<int16_t> MakeMusic(const Song& s) {
  float beat = 60.f / s.bpm;
  float bar = beat * 4;
  Buf b(bar * float(s.bars), true);
  for (int i = 0; i < s.bars; ++i) {
    const auto& ch = s.chords[size_t(i) % s.chords.size()];
    float t0 = bar * float(i);
    // Pad: the chord held over the bar, soft attack, filtered.
    for (size_t k = 0; k < ch.size(); ++k)
      AddTone(b, {.start = t0, .held = bar * 0.95f, .freq = NoteHz(ch[k]), .amp = 0.08f, .wave = Wave::Saw,
                  .env = {0.25f, 0.5f, 0.7f, 0.3f}, .pan = -0.4f + 0.4f * float(k), .lowpass = 900, .detune = 9});
    // Bass: root on the beats (eighths when driving).
    int root = ch[0] - 12;
    int steps = s.drumStyle == 0 ? 4 : 8;
    for (int q = 0; q < steps; ++q) {
      float t = t0 + float(q) * bar / float(steps);
      // In the driving styles the fourth and eighth steps jump a fifth (7 semitones) above the
      // root.
      int note = (s.drumStyle > 0 && q % 4 == 3) ? root + 7 : root;
      AddTone(b, {.start = t, .held = bar / float(steps) * 0.7f, .freq = NoteHz(note), .amp = 0.22f,
                  .wave = Wave::Triangle, .env = {0.005f, 0.08f, 0.6f, 0.05f}, .lowpass = 700});
    }
    // Arpeggio on sixteenths or eighths, up and down the chord an octave higher.
    int arpSteps = s.drumStyle == 2 ? 16 : 8;
    int pattern[] = {0, 1, 2, 1, 0, 2, 1, 2, 0, 1, 2, 3, 2, 1, 0, 1};
    for (int q = 0; q < arpSteps; ++q) {
      // The remainder keeps the pattern inside the chord: with three notes, its entry 3 becomes 0,
      // the root.
      int idx = pattern[q % 16] % int(ch.size());
      float t = t0 + float(q) * bar / float(arpSteps);
      AddTone(b, Pluck(t, ch[size_t(idx)] + 12, bar / float(arpSteps) * 0.5f, s.leadAmp, (q % 2 ? 0.35f : -0.35f)));
    }
    // Drums.
    for (int q = 0; q < 4; ++q) {
      float t = t0 + float(q) * beat;
      // The soft style kicks on beats one and three. The others kick on each beat and add a snare
      // on two and four, and style 2 also fills the remaining sixteenths with hats.
      if (s.drumStyle == 0) {
        if (q == 0 || q == 2) Kick(b, t, 0.45f);
        Hat(b, t + beat / 2, 0.06f);
      } else {
        Kick(b, t, s.drumStyle == 2 ? 0.75f : 0.65f);
        if (q == 1 || q == 3) Snare(b, t, s.drumStyle == 2 ? 0.45f : 0.38f);
        Hat(b, t + beat / 2, 0.09f, q == 3);
        if (s.drumStyle == 2) {
          Hat(b, t + beat / 4, 0.05f);
          Hat(b, t + beat * 3 / 4, 0.05f);
        }
      }
    }
  }
  return Finish(b, 0.7f);
}

// C: C E G, G: G B D, Am: A C E, F: F A C ...
std::vector<int16_t> MakeMenuMusic() {
  return MakeMusic({100, {{60, 64, 67, 71}, {55, 59, 62, 66}, {57, 60, 64, 67}, {53, 57, 60, 64}}, 8, 0, 0.07f});
}
std::vector<int16_t> MakeMatchMusic() {
  return MakeMusic({124, {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}}, 8, 1, 0.08f});
}
std::vector<int16_t> MakeFinalMusic() {
  return MakeMusic({140, {{50, 53, 57}, {46, 50, 53}, {48, 52, 55}, {45, 49, 52}}, 8, 2, 0.09f});
}

using Maker = std::function<std::vector<int16_t>()>;
// The one list of clip names. Its order is the order of `Names`, and a lookup takes the first
// match, so names should stay unique.
const std::vector<std::pair<std::string, Maker>>& Table() {
  static const std::vector<std::pair<std::string, Maker>> t = {
      {"ui_click", MakeClick},
      {"throw", MakeThrow},
      {"explosion", MakeExplosion},
      {"ice", MakeIce},
      {"stinger_hum", MakeStingerHum},
      {"stinger_blast", MakeStingerBlast},
      {"pickup", MakePickup},
      {"heal", MakeHeal},
      {"death", MakeDeath},
      {"bullet", MakeBullet},
      {"statue_turn", MakeStatueTurn},
      {"countdown", [] { return MakeCountdown(false); }},
      {"countdown_go", [] { return MakeCountdown(true); }},
      {"coin_tick", MakeCoinTick},
      {"gem_tick", MakeGemTick},
      {"win", MakeWin},
      {"fail", MakeFail},
      {"footstep", MakeFootstep},
      {"land", MakeLand},
      {"music_menu", MakeMenuMusic},
      {"music_match", MakeMatchMusic},
      {"music_final", MakeFinalMusic},
  };
  return t;
}

// Runs a maker with the flag set, so buffers get no storage, tones and noise return at once and
// `Finish` reports the size. The flag must be cleared again, or later renders on this thread would
// come out empty.
size_t DryFrames(const Maker& make) {
  tDryRun = true;
  tDryFrames = 0;
  make();
  tDryRun = false;
  return tDryFrames;
}

// Costs only the dry run; the maker is kept in the clip for the real render.
ClipPtr MakeClip(const std::string& name, const Maker& make) {
  return std::make_shared<AudioClip>(name, AudioClips::kRate, DryFrames(make), make);
}

struct Cache {
  // Guards `clips`, `reported` and `fallback`, which the warming thread also reaches through
  // `Get`.
  std::mutex m;
  std::map<std::string, ClipPtr> clips;
  std::set<std::string> reported;
  ClipPtr fallback;
  std::once_flag warmOnce;
  // Last, so it stops and joins before the clips it renders go away at exit.
  compat::jthread warm;
};
Cache& cache() {
  Table();  // built first so it outlives the cache and its warming thread at exit
  static Cache c;
  return c;
}
}  // namespace

// Returns one shared clip per name. An unknown name gets the fallback clip and is logged only the
// first time.
ClipPtr AudioClips::Get(const std::string& name) {
  auto& c = cache();
  std::lock_guard lock(c.m);
  if (auto it = c.clips.find(name); it != c.clips.end()) return it->second;
  for (auto& [n, make] : Table())
    if (n == name) {
      // Only the cheap dry run happens under the lock. The samples are rendered later, outside it.
      auto clip = MakeClip(name, make);
      c.clips[name] = clip;
      return clip;
    }
  if (c.reported.insert(name).second) Log::Warningf("audio clip '{}' does not exist; playing the fallback tick", name);
  if (!c.fallback) c.fallback = MakeClip("fallback", MakeFallback);
  return c.fallback;
}

void AudioClips::WarmInBackground() {
  if (!compat::kThreads) return;  // each clip is rendered when first played instead
  auto& c = cache();
  // Later calls do nothing, so several audio systems in one process share a single warming thread.
  std::call_once(c.warmOnce, [&c] {
    std::vector<std::string> order = Names();
    // Music starts with a scene, so it goes first.
    std::stable_partition(order.begin(), order.end(), [](const std::string& n) { return n.rfind("music_", 0) == 0; });
    // The thread takes its own copy of the list, because `order` is gone once this function
    // returns. A stop is noticed only between clips, so joining may wait for the one being
    // rendered.
    c.warm = compat::jthread([order](compat::stop_token stop) {
      for (auto& n : order) {
        if (stop.stop_requested()) return;
        // If the game plays the same clip meanwhile, the once flag in `samples()` makes one side
        // wait instead of rendering twice.
        Get(n)->samples();
      }
    });
  });
}

// Looks in the table and not in the cache, so a clip that has never been requested still counts
// and the fallback does not.
bool AudioClips::Has(const std::string& name) {
  for (auto& [n, m] : Table())
    if (n == name) return true;
  return false;
}

std::vector<std::string> AudioClips::Names() {
  std::vector<std::string> v;
  for (auto& [n, m] : Table()) v.push_back(n);
  return v;
}

}  // namespace engine::audio
