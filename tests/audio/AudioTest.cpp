/*
 * Checks when a sound counts as playing, how a limited set of channels is shared out, how position
 * shapes gain and pan, and whether the built-in clips can be heard. The fixture adds an audio
 * system with eight channels, and playback time moves on as the runtime steps. A source without a
 * channel still keeps time, so isPlaying tells nothing about whether it is mixed.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;
using namespace engine::audio;

namespace {
struct AudioFixture : ::testing::Test {
  Runtime rt;
  AudioSystem* sys = rt.AddSystem<AudioSystem>(AudioSystem::Options{8});
  AudioSource* Source(const std::string& clip, float pitch = 1, bool loop = false) {
    auto* go = rt.CreateObject("Source");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = AudioClips::Get(clip);
    s->pitch = pitch;
    s->loop = loop;
    return s;
  }
};
}  // namespace

TEST_F(AudioFixture, SourceBecomesFreeAfterItsClipLength) {
  const float dt = 1.f / 60.f;
  struct Case {
    const char* clip;
    float pitch;
  };
  for (Case c : {Case{"ui_click", 1}, Case{"explosion", 1}, Case{"explosion", 2}, Case{"coin_tick", 0.5f}}) {
    auto* s = Source(c.clip, c.pitch);
    // Pitch scales the speed of playback: at 2 a clip takes half its length, at 0.5 twice its
    // length.
    float expect = s->clip->length() / c.pitch;
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    int frames = 0;
    // The cap of 2000 frames keeps a source that never ends from hanging the test.
    while (s->isPlaying() && frames < 2000) {
      rt.Step(dt);
      ++frames;
    }
    // The end is noticed only on a step, so the measured time may be off by up to one frame.
    EXPECT_NEAR(frames * dt, expect, dt + 1e-4f) << c.clip << " at pitch " << c.pitch;
  }
  // Game-time scaling does not stretch sound.
  rt.time().timeScale = 0.25f;
  auto* s = Source("pickup");
  s->Play();
  float len = s->clip->length();
  rt.RunFrames(int(std::ceil(len / dt)) + 1, dt);
  // If the time scale of 0.25 applied to sound, only about a quarter of the clip would have played
  // by now.
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioFixture, LoopsStayBusyUntilStoppedAndDeactivationFrees) {
  auto* hum = Source("stinger_hum", 1, true);
  hum->Play();
  rt.RunFrames(600);
  EXPECT_TRUE(hum->isPlaying());
  hum->Stop();
  EXPECT_FALSE(hum->isPlaying());

  auto* music = Source("music_menu", 1, true);
  music->Play();
  rt.RunFrames(2);
  // The channel is given back at once; no step is needed before the checks below.
  music->gameObject().SetActive(false);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(sys->busyChannels(), 0);

  // Play on awake when the object becomes active.
  auto* onAwake = Source("heal");
  // Deactivated before the flag is set, so it is the later activation that starts the sound.
  onAwake->gameObject().SetActive(false);
  onAwake->playOnAwake = true;
  onAwake->gameObject().SetActive(true);
  EXPECT_TRUE(onAwake->isPlaying());
}

TEST_F(AudioFixture, PoolExhaustionKeepsTimingWithoutAChannel) {
  std::vector<AudioSource*> all;
  for (int i = 0; i < 10; ++i) {
    all.push_back(Source("win"));
    all.back()->Play();
  }
  // Ten sources ask for eight channels. The last two get none, report channel -1 and still run for
  // the clip's length.
  EXPECT_EQ(sys->busyChannels(), 8);
  EXPECT_EQ(all[9]->channel(), -1);
  EXPECT_TRUE(all[9]->isPlaying());
  // The conversion to int cuts off a part frame, and the two extra frames make up for it.
  rt.RunFrames(int(all[0]->clip->length() * 60) + 2);
  for (auto* s : all) EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(sys->busyChannels(), 0);
}

TEST_F(AudioFixture, SpatialBlendPansAndAttenuates) {
  auto* listener = rt.CreateObject("Listener")->AddComponent<AudioListener>();
  (void)listener;
  auto* s = Source("bullet");
  s->spatialBlend = 1;
  s->minDistance = 1;
  s->maxDistance = 50;
  float gain, pan;
  sys->Spatialize(*s, {5, 0, 0}, gain, pan);
  EXPECT_GT(pan, 0.9f);
  // Beyond minDistance the gain falls as minDistance / distance, here 1 / 5 = 0.2.
  EXPECT_NEAR(gain, 0.2f, 1e-4f);
  sys->Spatialize(*s, {-1, 0, 0.5f}, gain, pan);
  EXPECT_LT(pan, -0.5f);
  s->spatialBlend = 0;
  sys->Spatialize(*s, {30, 0, 0}, gain, pan);
  EXPECT_FLOAT_EQ(pan, 0);
  EXPECT_FLOAT_EQ(gain, 1);
  s->spatialBlend = 0.5f;
  sys->Spatialize(*s, {10, 0, 0}, gain, pan);
  // Half flat and half spatial: 0.5 * 1 + 0.5 * (1 / 10) = 0.55.
  EXPECT_NEAR(gain, 0.55f, 1e-4f);
}

TEST(AudioClips, EveryClipIsAudibleAndClean) {
  for (auto& name : AudioClips::Names()) {
    auto c = AudioClips::Get(name);
    ASSERT_TRUE(c) << name;
    EXPECT_GT(c->length(), 0.05f) << name;
    EXPECT_GT(c->Rms(), 0.02f) << name;   // not silent
    EXPECT_LT(c->Peak(), 0.99f) << name;  // no hard clipping
  }
  EXPECT_GT(AudioClips::Get("music_match")->length(), 10.f);
  EXPECT_GT(AudioClips::Get("music_final")->length(), 8.f);
  EXPECT_EQ(AudioClips::Get("explosion"), AudioClips::Get("explosion"));  // cached

  LogCapture log;
  auto f1 = AudioClips::Get("no_such_clip");
  auto f2 = AudioClips::Get("no_such_clip");
  EXPECT_TRUE(f1 && f1->length() > 0);
  // Two lookups of an unknown name leave one log entry, and both callers get a clip they can play.
  EXPECT_EQ(log.Count("no_such_clip"), 1u);
}

TEST_F(AudioFixture, APausedSourceHoldsItsPlaceAndItsChannelUntilUnpaused) {
  const float dt = 1.f / 60.f;
  auto* s = Source("explosion");
  s->Play();
  rt.RunFrames(10, dt);
  const float at = s->time();
  const int channel = s->channel();
  s->Pause();
  // A clock that kept running through the pause would reach the end of the clip here and free the
  // source.
  rt.RunFrames(int(s->clip->length() / dt) + 30, dt);  // longer than the whole clip
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->time(), at);
  EXPECT_EQ(s->channel(), channel);
  s->UnPause();
  rt.RunFrames(5, dt);
  EXPECT_NEAR(s->time(), at + 5 * dt, 1e-4f);
  // Playing again starts afresh and unpaused.
  s->Pause();
  // Called without UnPause, so Play itself has to clear the pause and go back to the start.
  s->Play();
  EXPECT_FALSE(s->isPaused());
  EXPECT_FLOAT_EQ(s->time(), 0);
}
