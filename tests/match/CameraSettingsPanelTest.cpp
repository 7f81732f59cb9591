/*
 * Puts a camera settings panel beside a one-state camera rig and checks that the sliders, the
 * camera and the stored preferences agree. A preference store is opened first and the Rig after
 * it, because the rig's constructor runs a frame in which saved values reach the view. The tests
 * then move sliders or call panel methods, and read the outcome from the follow state, the Camera
 * and PreferenceHandler's static values. Those statics are shared, so the scoped store is declared
 * before the rig and outlives it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "camera/BaseCameraState.h"
#include "camera/SmoothCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/storage/Prefs.h"
#include "engine/ui/Ui.h"
#include "match/CameraSettingsPanel.h"
#include "preferences/PreferenceHandler.h"
#include "tests/storage/TempDir.h"

using namespace engine;

namespace {

// The non-zero numbers make a view overwritten with zeros show up. The x position is 0, the same
// value CameraXPos holds again after a reset.
const Vec3 kAuthoredPos{0, 1.4f, -3.6f}, kAuthoredLook{20, 0, 0};

// A match camera rig with one follow state, and the camera panel placed beside it.
struct Rig {
  Runtime rt;
  std::shared_ptr<FollowCamera> state = std::make_shared<FollowCamera>();
  Camera* cam = nullptr;
  Settings* panel = nullptr;
  // The state gets its authored numbers before the panel is added, and the one frame at the end
  // lets the components start before a test looks at them.
  Rig() {
    state->posOffset = kAuthoredPos;
    state->lookOffset = kAuthoredLook;
    state->targetFOV = 55;
    GameObject* rig = rt.CreateObject("Rig");
    auto* smooth = rig->AddComponent<SmoothCamera>();
    // The rig holds no player, so the camera must not go looking for one.
    smooth->autoFindPlayer = false;
    // The camera shares this state object with the Rig, so a change made by the panel can be read
    // straight from `state`.
    smooth->cameraStates = {{state}};
    GameObject* camGo = rt.CreateObject("Camera");
    camGo->transform().SetParent(&rig->transform(), false);
    cam = camGo->AddComponent<Camera>();
    panel = AddCameraSettingsPanel(rt, nullptr);
    rt.RunFrames(1);
  }
  // Reaches the slider widget behind a binder. A value set here starts at the widget and has to
  // find its own way to the camera and the preferences.
  ui::Slider* S(Ref<SliderBinder>& b) { return b.get()->GetSlider(); }
};

TEST(CameraSettingsPanel, AFreshProfileKeepsTheAuthoredViewAndTheSlidersShowIt) {
  ScopedPrefStore prefs;
  Rig r;
  EXPECT_FALSE(r.panel->shown()) << "hidden until a tester opens it";
  EXPECT_EQ(r.state->posOffset, kAuthoredPos);
  EXPECT_EQ(r.state->lookOffset, kAuthoredLook);
  EXPECT_FLOAT_EQ(r.state->targetFOV, 55);
  EXPECT_FLOAT_EQ(r.S(r.panel->Yposition)->value(), kAuthoredPos.y);
  EXPECT_FLOAT_EQ(r.S(r.panel->Xrotation)->value(), kAuthoredLook.x);
  EXPECT_FLOAT_EQ(r.S(r.panel->Fov)->value(), 55);
  EXPECT_FALSE(PreferenceHandler::HasKey("CameraYPos")) << "starting saves nothing";
  r.panel->SettingsClicked();
  EXPECT_TRUE(r.panel->shown());
  // The slider label and heading are read after a frame has run with the panel shown.
  r.rt.RunFrames(1);
  EXPECT_EQ(r.panel->Yposition.get()->sliderText, "1.4") << "the binder labels its slider";
  EXPECT_EQ(r.panel->Yposition.get()->sliderHeading, "Y position");
}

// Every slider a tester moves acts on the camera, is saved, and is back in the next match.
TEST(CameraSettingsPanel, MovedSlidersActAreSavedAndComeBackInTheNextMatch) {
  testutil::TempDir dir;
  {
    ScopedPrefStore prefs(PrefStore::Open(dir.path()));
    Rig r;
    r.S(r.panel->Xposition)->SetValue(1.5f);
    r.S(r.panel->Zposition)->SetValue(-7);
    r.S(r.panel->Yrotation)->SetValue(30);
    r.S(r.panel->Fov)->SetValue(70);
    r.S(r.panel->zClampXAxisSlider)->SetValue(-16);
    // Moving x and z leaves y alone: (0, 1.4, -3.6) becomes (1.5, 1.4, -7).
    EXPECT_EQ(r.state->posOffset, Vec3(1.5f, kAuthoredPos.y, -7));
    EXPECT_FLOAT_EQ(r.state->lookOffset.y, 30);
    EXPECT_FLOAT_EQ(r.state->targetFOV, 70);
    EXPECT_FLOAT_EQ(r.state->zClamp.x, -16);
    EXPECT_FLOAT_EQ(PreferenceHandler::CameraXPos, 1.5f);
    EXPECT_FLOAT_EQ(PreferenceHandler::CameraFov, 70);
    EXPECT_FLOAT_EQ(PreferenceHandler::ZClampXAxis, -16);
    EXPECT_FALSE(PreferenceHandler::HasKey("CameraYPos")) << "an untouched slider saves nothing";
    // The values must be on disk before this block closes its store, since the next block opens
    // the same folder.
    ASSERT_TRUE(PreferenceHandler::SavePrefs());
  }
  {
    // A new store and a new rig share nothing with the first block but the folder, so the values
    // below come from what was saved.
    ScopedPrefStore prefs(PrefStore::Open(dir.path()));
    Rig r;
    EXPECT_EQ(r.state->posOffset, Vec3(1.5f, kAuthoredPos.y, -7)) << "the saved view is the view";
    EXPECT_FLOAT_EQ(r.state->lookOffset.y, 30);
    EXPECT_FLOAT_EQ(r.state->targetFOV, 70);
    EXPECT_FLOAT_EQ(r.state->zClamp.x, -16);
    EXPECT_FLOAT_EQ(r.S(r.panel->Xposition)->value(), 1.5f);
    EXPECT_FLOAT_EQ(r.S(r.panel->Fov)->value(), 70);
    // A reset goes back to the authored view and saves that.
    r.panel->Reset();
    EXPECT_EQ(r.state->posOffset, kAuthoredPos);
    EXPECT_FLOAT_EQ(r.state->targetFOV, 55);
    EXPECT_FLOAT_EQ(PreferenceHandler::CameraXPos, 0);
  }
}

TEST(CameraSettingsPanel, OrthographicSizeIsAtLeastOneAndTheSwitchFlipsTheLens) {
  ScopedPrefStore prefs;
  Rig r;
  r.S(r.panel->OrthoHeight)->SetValue(0.5f);
  // 0.5 is raised to 1, and the slider itself, the preference and the camera must all show the
  // raised value.
  EXPECT_FLOAT_EQ(r.S(r.panel->OrthoHeight)->value(), 1);
  EXPECT_FLOAT_EQ(PreferenceHandler::CameraOrthoHeight, 1);
  EXPECT_FLOAT_EQ(r.cam->orthographicSize, 1);
  // The size is set while the lens is still in perspective and has to be 9 once SetCamera switches
  // to orthographic.
  r.S(r.panel->OrthoHeight)->SetValue(9);
  r.panel->SetCamera();
  EXPECT_TRUE(r.cam->orthographic);
  EXPECT_TRUE(r.panel->IsCameraOrtho);
  EXPECT_FLOAT_EQ(r.cam->orthographicSize, 9);
  EXPECT_FALSE(PreferenceHandler::HasKey("IsCameraOrtho")) << "the remote setting is not the panel's to write";
  r.panel->SetCamera();
  EXPECT_FALSE(r.cam->orthographic);
}

TEST(CameraSettingsPanel, MusicArrowsWrapBothWaysAndAResetLeavesTheSavedChoice) {
  ScopedPrefStore prefs;
  Rig r;
  // The first authored entry is copied below as the pattern for three test entries, so the list
  // must not be empty.
  ASSERT_GE(r.panel->bgClips.size(), 1u) << "the authored music choices";
  BgSettingsMeta a = r.panel->bgClips[0], b = a, c = a;
  a.bgClip.name = "First";
  b.bgClip.name = "Second";
  c.bgClip.name = "Third";
  // Without audio clips the three entries differ by name alone, and the stepping still has to
  // work.
  a.bgClip.audioClip = b.bgClip.audioClip = c.bgClip.audioClip = nullptr;
  r.panel->bgClips = {a, b, c};
  // A step back from index 0 wraps to the last entry, 2; the step forward from 2 below wraps to 0.
  r.panel->PlayNewBg(false);
  EXPECT_EQ(r.panel->currentIndex, 2);
  EXPECT_EQ(r.panel->bgName, "Third");
  EXPECT_EQ(int(PreferenceHandler::CurrentSoundIndex), 2);
  EXPECT_EQ(PreferenceHandler::CurrentSoundName.Get(), "Third");
  r.panel->PlayNewBg(true);
  EXPECT_EQ(r.panel->currentIndex, 0);
  // This moves on to index 1 and saves it, so the reset that follows can be told apart from the
  // saved choice: music 0 plays, 1 stays stored.
  r.panel->PlayNewBg(true);
  r.panel->Reset();
  EXPECT_EQ(r.panel->bgName, "First") << "the default music plays";
  EXPECT_EQ(int(PreferenceHandler::CurrentSoundIndex), 1) << "the saved choice stays";
  // With nothing to step through, the arrow must log a line instead of working out an index in an
  // empty list.
  r.panel->bgClips.clear();
  LogCapture log;
  r.panel->PlayNewBg(true);
  EXPECT_TRUE(log.Contains("No background clips available."));
}

// A saved choice outside the list (music removed since) is named and the match keeps its own.
TEST(CameraSettingsPanel, ASavedMusicChoiceOutsideTheListIsIgnoredWithALine) {
  ScopedPrefStore prefs;
  // The choice is stored and the log capture opened before the rig exists, because the warning is
  // given while the rig starts.
  PreferenceHandler::CurrentSoundIndex = 40;
  LogCapture log;
  Rig r;
  EXPECT_TRUE(log.Contains("saved music choice 40", LogLevel::Warning));
}

}  // namespace
