/*
 * Checks the sound manager's fixed pool of audio sources, where source 0 is kept for music and the
 * others serve effects. The fixture creates the manager without an audio device; the tests then
 * set its two switches, start sounds and read the pool directly. An active game object marks a
 * source as taken, so the helpers count active objects, not audible ones. One-shots give their
 * source back after the clip's length in game time, while loops hold theirs until they are
 * stopped.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "audio/SoundManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using engine::audio::AudioSource;

namespace {

class SoundManagerTest : public ::testing::Test {
 protected:
  // The audio system is added before the manager whose sources play through it. The assertion ends
  // a failed set-up here, before a test can use a null manager.
  void SetUp() override {
    engine::audio::AudioSystem::Options o;
    o.openDevice = false;
    rt.AddSystem<engine::audio::AudioSystem>(o);
    SoundManager::Create(rt);
    sm = SoundManager::Instance;
    ASSERT_NE(sm, nullptr);
  }
  // Writes the stored values directly, which starts or stops nothing by itself. A test that turns
  // music on later still has to call PlayMusic or SetBgMusic.
  void Switches(bool music, bool sfx) {
    sm->music->Value = music;
    sm->sfx->Value = sfx;
  }
  AudioSource& Src(int i) { return *sm->AudioSourcRaw[size_t(i)].get(); }
  int Busy() {
    int n = 0;
    for (int i = 0; i < SoundManager::kPoolSize; ++i) n += Src(i).gameObject().activeSelf();
    return n;
  }
  // Counts sources that are taken and hold this sound's clip. One that was silenced but not yet
  // released still counts.
  int Playing(const SoundMetaData& s) {
    int n = 0;
    for (int i = 0; i < SoundManager::kPoolSize; ++i)
      n += Src(i).gameObject().activeSelf() && Src(i).clip == s.audioClip;
    return n;
  }
  SoundMetaData Sound(const std::string& name) { return SoundMetaData::Authored(rt.assets(), name); }

  engine::Runtime rt;
  // Borrowed: the runtime owns the manager, and the fixture only keeps the pointer.
  SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, FirstFrameStartsMenuMusicOnTheMusicChannel) {
  Switches(true, true);
  // Menu music starts in the manager's first frame, not when it is created.
  rt.RunFrames(1);
  EXPECT_TRUE(Src(0).gameObject().activeSelf());
  EXPECT_EQ(Src(0).clip, sm->defautBgSfx.audioClip);
  EXPECT_TRUE(Src(0).isPlaying());
  EXPECT_TRUE(Src(0).loop);
}

TEST_F(SoundManagerTest, EachPlayPathTestsItsOwnSwitch) {
  struct Case { bool music, sfx; int atPoint, click, flat; };
  // The position overload and the button click follow the sfx switch, while the overload without a
  // position follows the music switch. With music on and sfx off, only the last one plays, hence
  // 0, 0, 1.
  for (auto c : {Case{true, true, 1, 1, 1}, Case{true, false, 0, 0, 1}, Case{false, true, 1, 1, 0}, Case{false, false, 0, 0, 0}}) {
    // Frees every source, so the counts of one case don't run into the next.
    for (int i = 0; i < SoundManager::kPoolSize; ++i) Src(i).gameObject().SetActive(false);
    Switches(c.music, c.sfx);
    auto boom = Sound("Explosion");
    sm->PlaySound(boom, {1, 2, 3});
    EXPECT_EQ(Playing(boom), c.atPoint) << c.music << c.sfx;
    sm->ButtonClickSound();
    EXPECT_EQ(Playing(sm->buttonClickSound), c.click) << c.music << c.sfx;
    auto win = Sound("Win");
    sm->PlaySound(win);
    EXPECT_EQ(Playing(win), c.flat) << c.music << c.sfx;
  }
}

TEST_F(SoundManagerTest, AFifteenthEffectIsDroppedAndNothingIsInterrupted) {
  Switches(false, true);  // even with music off, source 0 is kept for it
  rt.RunFrames(1);
  auto boom = Sound("Explosion");
  // The pool holds 15 sources and source 0 is held back, so 14 effects fill it. Each takes the
  // lowest free source, so effect i lands on source i and source 7 sits at x = 7.
  for (int i = 1; i < 15; ++i) sm->PlaySound(boom, {float(i), 0, 0});
  EXPECT_EQ(Busy(), 14);
  EXPECT_FALSE(Src(0).gameObject().activeSelf());
  rt.RunFrames(2);
  // If the extra sound took over a source, its time would start again and its position would move
  // to the origin; source 7 is the sample for both.
  float before = Src(7).time();
  auto coin = Sound("CoinTick");
  sm->PlaySound(coin, {0, 0, 0});
  EXPECT_EQ(Playing(coin), 0);
  EXPECT_EQ(Playing(boom), 14);
  EXPECT_GE(Src(7).time(), before);
  EXPECT_EQ(Src(7).transform().position().x, 7);
}

TEST_F(SoundManagerTest, OneShotsFreeTheirSourceAfterTheClipLengthInGameTime) {
  Switches(false, true);
  rt.RunFrames(1);
  auto throwSound = Sound("Throw");
  // At this pitch the sound itself is over after half the clip's length, well before its source is
  // released.
  throwSound.pitch(2);  // the release waits the clip's own length whatever the pitch
  float length = throwSound.audioClip->length();
  engine::Time::SetTimeScale(0.5f);
  sm->PlaySound(throwSound, {0, 0, 0});
  // At half speed the clip's length takes length * 2 * 60 frames. The first check comes 3 frames
  // before that point and the second 3 frames after it.
  rt.RunFrames(int(length * 2 * 60) - 3);
  EXPECT_EQ(Playing(throwSound), 1);
  rt.RunFrames(6);
  EXPECT_EQ(Playing(throwSound), 0);
  engine::Time::SetTimeScale(1);
}

TEST_F(SoundManagerTest, LoopingEffectsHoldTheirSourceAndStopSoundOnlySilencesOneShots) {
  Switches(true, true);
  rt.RunFrames(1);  // menu music on source 0
  auto hum = Sound("StingerHum");
  auto boom = Sound("Explosion");
  // The two hums take sources 1 and 2 and the explosion source 3; the indices below rely on this
  // order.
  sm->PlaySound(hum, {0, 0, 0});
  sm->PlaySound(hum, {5, 0, 0});
  sm->PlaySound(boom, {0, 0, 0});
  sm->StopSound();
  EXPECT_FLOAT_EQ(Src(0).volume, sm->defautBgSfx.m_volume);  // music loops: untouched
  // StopSound passes over looping sources and sets the volume of the others to zero. It releases
  // nothing, so a silenced one-shot keeps its source until its time is up.
  for (int i = 1; i <= 2; ++i) EXPECT_FLOAT_EQ(Src(i).volume, hum.m_volume);
  EXPECT_FLOAT_EQ(Src(3).volume, 0);
  EXPECT_EQ(Playing(boom), 1);  // silenced, still busy until its length passed
  rt.RunFrames(int(boom.audioClip->length() * 60) + 3);
  EXPECT_EQ(Playing(boom), 0);
  rt.RunFrames(600);
  EXPECT_EQ(Playing(hum), 2);
  sm->StopSingleSound(hum);  // frees every source playing it
  EXPECT_EQ(Playing(hum), 0);
  EXPECT_EQ(Src(1).clip, nullptr);
  // Source 1 has just been freed and is the lowest free one, so the explosion lands there. Each
  // play must set the volume again, because a source may still carry one from earlier use.
  sm->PlaySound(boom, {0, 0, 0});
  EXPECT_FLOAT_EQ(Src(1).volume, boom.m_volume);  // the next sound brings its own volume
}

TEST_F(SoundManagerTest, StoppedMusicChannelStaysActiveSoEffectsNeverTakeIt) {
  Switches(true, true);
  rt.RunFrames(1);
  sm->MusicVolumeAdjust(0.3f);
  EXPECT_FLOAT_EQ(Src(0).volume, 0.3f);
  sm->StopMusic();
  // An inactive source counts as free, so the stopped music source stays active with no clip.
  // Otherwise the next effect could take source 0.
  EXPECT_TRUE(Src(0).gameObject().activeSelf());
  EXPECT_FALSE(Src(0).isPlaying());
  EXPECT_EQ(Src(0).clip, nullptr);
  EXPECT_FLOAT_EQ(Src(0).volume, 1);
  EXPECT_TRUE(Src(0).playOnAwake);
  sm->PlaySound(Sound("Pickup"), {0, 0, 0});
  EXPECT_EQ(Src(0).clip, nullptr);
  EXPECT_TRUE(Src(1).gameObject().activeSelf());
}

TEST_F(SoundManagerTest, MusicSwitchedOnLaterKeepsItsChannelWhileEffectsComeAndGo) {
  Switches(false, true);
  rt.RunFrames(1);
  auto boom = Sound("Explosion");
  auto win = Sound("Win");
  sm->PlaySound(boom, {0, 0, 0});
  sm->music->Value = true;
  // Source 1 is taken by the explosion, so this goes to another effect source. Source 0 stays out
  // of reach although the music switch decides whether the sound plays.
  sm->PlaySound(win);  // a flat one-shot under the music switch is an effect too
  EXPECT_FALSE(Src(0).gameObject().activeSelf());
  sm->PlayMusic();
  EXPECT_EQ(Src(0).clip, sm->defautBgSfx.audioClip);
  // Every release of the effects comes due; the music plays on.
  rt.RunFrames(int(std::max(boom.audioClip->length(), win.audioClip->length()) * 60) + 10);
  // Both one-shots have now run past their length. A release aimed at the wrong source would have
  // stopped the music as well.
  EXPECT_EQ(Playing(boom) + Playing(win), 0);
  EXPECT_TRUE(Src(0).gameObject().activeSelf());
  EXPECT_TRUE(Src(0).isPlaying());
  EXPECT_EQ(Src(0).clip, sm->defautBgSfx.audioClip);
}

TEST_F(SoundManagerTest, FinalPhaseFlagIsKeptWithMusicOffAndUsedByTheNextChoice) {
  Switches(false, true);
  rt.RunFrames(1);
  sm->PlayLastPlayerMusic(true);
  EXPECT_TRUE(sm->isLastPlayer);
  EXPECT_FALSE(Src(0).gameObject().activeSelf());
  auto choices = BgSettingsMeta::Authored(rt.assets());
  ASSERT_GE(choices.size(), 2u);
  sm->SetBgMusic(choices[1]);  // music still off: only stored
  EXPECT_FALSE(Src(0).gameObject().activeSelf());
  sm->music->Value = true;
  sm->SetBgMusic(choices[1]);
  // The final-phase flag was set while music was off, yet it decides which of the choice's two
  // clips is played now.
  EXPECT_EQ(Src(0).clip, choices[1].lastPlayerClip.audioClip);
  // Clearing the flag while music is on swaps the clip at once, within the same choice.
  sm->PlayLastPlayerMusic(false);
  EXPECT_EQ(Src(0).clip, choices[1].bgClip.audioClip);
  EXPECT_FLOAT_EQ(Src(0).pitch, choices[1].bgClip.m_pitch);
}

TEST_F(SoundManagerTest, ASecondManagerRemovesItselfAndTheFirstServesOn) {
  auto* first = SoundManager::Instance;
  SoundManager::Create(rt);
  // The second manager needs a frame to remove itself, so the count is taken after it.
  rt.RunFrames(1);
  EXPECT_EQ(SoundManager::Instance, first);
  auto managers = rt.FindObjectsOfType<SoundManager>(true);
  ASSERT_EQ(managers.size(), 1u);
  EXPECT_EQ(managers[0], first);
}

TEST(SoundMetaDataTest, AuthoredSoundsUseRealClipsAndClampTheirValues) {
  engine::Runtime rt;
  auto names = SoundMetaData::AuthoredNames(rt.assets());
  EXPECT_GE(names.size(), 20u);
  for (auto& n : names) {
    auto s = SoundMetaData::Authored(rt.assets(), n);
    ASSERT_TRUE(s.audioClip) << n;
    // An unknown clip name still yields a playable clip, so the null check alone would let a
    // misspelt name through.
    EXPECT_NE(s.audioClip->name(), "fallback") << n;
    EXPECT_GT(s.audioClip->length(), 0) << n;
  }
  EXPECT_THROW(SoundMetaData::Authored(rt.assets(), "NoSuchSound"), engine::AssetError);
  SoundMetaData s;
  // Values out of range are clamped, not refused: volume 2 becomes 1 and blend -1 becomes 0. Pitch
  // 0 becomes 0.1, since at zero speed a clip would never end.
  s.volume(2);
  s.pitch(0);
  s.SpatialBlend(-1);
  EXPECT_EQ(s.volume(), 1);
  EXPECT_FLOAT_EQ(s.pitch(), 0.1f);
  EXPECT_EQ(s.SpatialBlend(), 0);
}

}  // namespace
