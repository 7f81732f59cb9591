#include <gtest/gtest.h>

#include <cmath>

#include "architecture/variables/Bool.h"
#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "frontend/Toast.h"
#include "frontend/UiBehaviours.h"
#include "scenes/PlatformSystems.h"

using namespace engine;

namespace {

constexpr float kDt = 1.f / 60.f;

class UiBehavioursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes::EnsurePlatformSystems(rt);
    rt.GetSystem<ui::UiSystem>()->SetScreenSize({1280, 720});
  }
  // Runs until `seconds` of game time have passed since the test's clock started.
  void RunTo(float seconds) {
    while (clock + kDt / 2 < seconds) {
      rt.Step(kDt);
      clock += kDt;
    }
  }
  ui::Canvas* MakeCanvas() {
    GameObject* go = ui::CreateUiObject(rt, "Canvas");
    auto* c = go->AddComponent<ui::Canvas>();
    c->referenceResolution = {1280, 720};
    c->matchWidthOrHeight = 1;
    ui::GetRect(go)->Stretch();
    return c;
  }
  Runtime rt;
  float clock = 0;
};

// The toast line is fully shown a second after its message and gone two and a half seconds after
// it; a second message starts the line over, and a line cut off with its screen comes back hidden.
TEST_F(UiBehavioursTest, ToastShowsForItsTimesAndRestartsOnANewMessage) {
  ui::Canvas* canvas = MakeCanvas();
  GameObject* go = ui::CreateUiObject(rt, "Toast", &canvas->transform());
  auto* label = go->AddComponent<ui::Text>();
  label->color.a = 0;
  go->AddComponent<Toast>()->NoAdsText = label;
  GameObject* otherGo = ui::CreateUiObject(rt, "Hidden", &canvas->transform());
  auto* other = otherGo->AddComponent<ui::Text>();
  otherGo->AddComponent<Toast>()->NoAdsText = other;
  otherGo->SetActive(false);
  rt.Step(kDt);

  Toast::Show("Ad Not Available");
  clock = 0;
  EXPECT_EQ(label->text, "Ad Not Available");
  EXPECT_TRUE(other->text.empty()) << "an inactive toast does not listen";
  RunTo(0.5f);
  EXPECT_GT(label->color.a, 0.3f);
  EXPECT_LT(label->color.a, 0.95f) << "still fading in";
  RunTo(1.02f);
  EXPECT_GT(label->color.a, 0.99f) << "fully shown after a second";
  RunTo(2.45f);
  EXPECT_GT(label->color.a, 0.99f) << "held";
  RunTo(2.55f);
  EXPECT_EQ(label->color.a, 0.f) << "gone 2.5 s after the message";

  Toast::Show("Not Enough Coins");
  clock = 0;
  RunTo(2.f);
  Toast::Show("Not Enough Gems");
  clock = 0;
  EXPECT_EQ(label->text, "Not Enough Gems");
  RunTo(2.45f);
  EXPECT_GT(label->color.a, 0.99f) << "the second message has its own time";
  RunTo(2.55f);
  EXPECT_EQ(label->color.a, 0.f);

  Toast::Show("Ad Not Available");
  RunTo(clock + 0.5f);
  go->SetActive(false);
  EXPECT_EQ(label->color.a, 0.f);
  go->SetActive(true);
  RunTo(clock + 3.f);
  EXPECT_EQ(label->color.a, 0.f) << "no half-shown line left behind";
}

// A panel fading out with the default timings waits a second, fades over two and is invisible
// and switched off three seconds after it starts; a panel fading in ends fully shown and stays.
TEST_F(UiBehavioursTest, PanelFadesAfterItsDelayAndAFadedOutPanelSwitchesOff) {
  ui::Canvas* canvas = MakeCanvas();
  auto make = [&](bool fadingIn, float alpha) {
    GameObject* go = ui::CreateUiObject(rt, fadingIn ? "In" : "Out", &canvas->transform());
    auto* img = go->AddComponent<ui::Image>();
    img->color.a = alpha;
    auto* fade = go->AddComponent<FadeOutPanel>();
    fade->targetImage = img;
    fade->isFadingIn = fadingIn;
    return img;
  };
  ui::Image* out = make(false, 0.8f);
  ui::Image* in = make(true, 0.2f);
  RunTo(0.95f);
  EXPECT_FLOAT_EQ(out->color.a, 0.8f) << "nothing during the delay";
  EXPECT_FLOAT_EQ(in->color.a, 0.2f);
  RunTo(2.f);
  EXPECT_NEAR(out->color.a, 0.4f, 0.03f) << "halfway";
  EXPECT_NEAR(in->color.a, 0.6f, 0.03f);
  RunTo(3.02f);
  EXPECT_EQ(out->color.a, 0.f);
  EXPECT_FALSE(out->gameObject().activeSelf()) << "inactive 3 s after it starts";
  EXPECT_EQ(in->color.a, 1.f);
  EXPECT_TRUE(in->gameObject().activeSelf());
}

// Objects switch on, off or go at the delay of their first place in their list; one destroyed
// before its time is skipped, and a destroyed one goes at its listed time, not twice that.
TEST_F(UiBehavioursTest, DelayedSwitchesActAtTheirTimesAndSkipObjectsAlreadyGone) {
  GameObject* a = rt.CreateObject("A");
  GameObject* b = rt.CreateObject("B");
  GameObject* c = rt.CreateObject("C");
  GameObject* gone = rt.CreateObject("Gone");
  GameObject* d = rt.CreateObject("D");
  GameObject* late = rt.CreateObject("Late");
  a->SetActive(false);
  late->SetActive(false);
  auto* host = rt.CreateObject("Host")->AddComponent<EnableDisableAfterDelay>();
  host->objectsToEnable = {a, gone, a};
  host->enableAfterDelay = {0.5f, 0.5f, 3.f};  // a's second entry uses its first delay
  host->objectsToDisable = {b};
  host->disableAfterDelay = {1.f};
  host->objectsToDestroy = {c, d};
  host->destroyAfterDelay = {1.5f};  // d has no delay: it goes at once
  auto* enabler = rt.CreateObject("Enabler")->AddComponent<EnableObject>();
  enabler->ObjectToEnable = late;
  enabler->delay = 2.f;
  Ref<GameObject> cRef(c), dRef(d);
  rt.Destroy(gone);
  RunTo(0.4f);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(dRef) << "no delay: at once";
  RunTo(0.6f);
  EXPECT_TRUE(a->activeSelf());
  RunTo(1.1f);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(cRef);
  RunTo(1.6f);
  EXPECT_FALSE(cRef) << "destroyed at its listed time";
  EXPECT_FALSE(late->activeSelf());
  RunTo(2.05f);
  EXPECT_TRUE(late->activeSelf());
}

// Components switch at their delays; renderers dissolve fully after their wait and duration.
TEST_F(UiBehavioursTest, ComponentsSwitchAtTheirDelaysAndRenderersDissolve) {
  GameObject* go = rt.CreateObject("Prop");
  auto* mesh = go->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
  auto* light = rt.CreateObject("Other")->AddComponent<MeshRenderer>(MeshShape::Box(Vec3(1)));
  light->SetEnabled(false);
  auto* host = rt.CreateObject("Host")->AddComponent<ComponentEnableDisable>();
  host->ComponentToEnableIndex.push_back(Ref<Component>(static_cast<Component*>(light)));
  host->timeToEnable = {0.5f};
  host->ComponentToDisableIndex.push_back(Ref<Component>(static_cast<Component*>(mesh)));
  host->timeToDisable = {2.5f};
  host->renderers.push_back(Ref<MeshRenderer>(mesh));
  host->waitBeforeDissolve = 1.f;
  host->timeToDissolve = 1.f;
  RunTo(0.6f);
  EXPECT_TRUE(light->enabled());
  EXPECT_EQ(mesh->GetFloat("_DissolveAmount"), 0.f);
  RunTo(1.5f);
  EXPECT_NEAR(mesh->GetFloat("_DissolveAmount"), 0.5f, 0.05f);
  RunTo(2.1f);
  EXPECT_FLOAT_EQ(mesh->GetFloat("_DissolveAmount"), 1.f);
  EXPECT_TRUE(mesh->enabled());
  RunTo(2.6f);
  EXPECT_FALSE(mesh->enabled());
}

// The edge icon flips below its target when the target nears the canvas's top edge, and back
// when it comes down; without a canvas it says so and does nothing.
TEST_F(UiBehavioursTest, EdgeIconFlipsAtTheTopOfTheCanvas) {
  ui::Canvas* canvas = MakeCanvas();
  GameObject* target = ui::CreateUiObject(rt, "Target", &canvas->transform());
  ui::GetRect(target)->Place({0.5f, 0.5f}, {0, 0}, {40, 40});
  GameObject* icon = ui::CreateUiObject(rt, "Icon", target->transform().parent());
  auto* check = icon->AddComponent<CheckIconOutsideCanvas>();
  check->parentTransform = ui::GetRect(target);
  check->buffer = 60;
  check->iconPos = 50;
  ui::GetRect(icon)->anchoredPosition.y = 50;
  struct Step {
    float targetY;  // canvas units from the centre; the top edge is at 360
    bool outside;
  } steps[] = {{0, false}, {290, false}, {310, true}, {350, true}, {200, false}};
  for (const auto& s : steps) {
    ui::GetRect(target)->anchoredPosition.y = s.targetY;
    rt.Step(kDt);  // the layout of this frame is read in the next one
    rt.Step(kDt);
    EXPECT_EQ(check->isOutsideLimit, s.outside) << s.targetY;
    EXPECT_EQ(ui::GetRect(icon)->anchoredPosition.y, s.outside ? -50.f : 50.f) << s.targetY;
  }

  LogCapture log;
  GameObject* loose = ui::CreateUiObject(rt, "LooseIcon");
  auto* lost = loose->AddComponent<CheckIconOutsideCanvas>();
  lost->parentTransform = ui::GetRect(target);
  lost->iconPos = 50;
  ui::GetRect(target)->anchoredPosition.y = 350;
  rt.Step(kDt);
  EXPECT_TRUE(log.Contains("No Canvas found in the parent hierarchy.", LogLevel::Error));
  EXPECT_EQ(ui::GetRect(loose)->anchoredPosition.y, 0.f);
}

// The billboard faces the main camera, the change detector sees a move (and only a move), the
// icon follows its arrow's roll.
TEST_F(UiBehavioursTest, BillboardChangeDetectorAndIconRotationFollowTheirTargets) {
  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  cam->AddComponent<Camera>();
  cam->transform().SetPosition({4, 2, -6});
  GameObject* board = rt.CreateObject("Board");
  board->transform().SetPosition({0, 1, 0});
  board->AddComponent<CanvasCameraFacing>();
  auto* detector = board->AddComponent<DetectTransformChange>();
  GameObject* arrow = rt.CreateObject("Arrow");
  arrow->transform().SetEulerAngles({0, 0, 10});
  GameObject* iconGo = rt.CreateObject("Icon");
  iconGo->transform().SetEulerAngles({0, 0, 5});
  auto* rot = iconGo->AddComponent<SetIconRotation>();
  rot->parentArrow = arrow;
  iconGo->SetActive(false);
  iconGo->SetActive(true);  // records the starting angles again with the arrow set
  rt.Step(kDt);

  Vec3 toCam = glm::normalize(cam->transform().position() - board->transform().position());
  EXPECT_GT(glm::dot(board->transform().forward(), toCam), 0.999f);
  cam->transform().SetPosition({-5, 3, 2});
  rt.Step(kDt);
  toCam = glm::normalize(cam->transform().position() - board->transform().position());
  EXPECT_GT(glm::dot(board->transform().forward(), toCam), 0.999f) << "follows a moving camera";

  EXPECT_FALSE(detector->transformHasChanged) << "turning is not moving";
  board->transform().SetPosition({0, 1.5f, 0});
  rt.Step(kDt);
  EXPECT_TRUE(detector->transformHasChanged);
  rt.Step(kDt);
  EXPECT_FALSE(detector->transformHasChanged);
  detector->Check = false;
  board->transform().SetPosition({1, 1.5f, 0});
  rt.Step(kDt);
  EXPECT_FALSE(detector->transformHasChanged) << "not checking";

  arrow->transform().SetEulerAngles({0, 0, 40});
  rt.Step(kDt);
  EXPECT_NEAR(iconGo->transform().eulerAngles().z, 35.f, 0.01f);
}

// The warning shows on the system's low-memory notice, only with the memory debugger on and
// only while it is active.
TEST_F(UiBehavioursTest, LowMemoryNoticeShowsTheWarningWhenTheDebuggerIsOn) {
  ui::Canvas* canvas = MakeCanvas();
  GameObject* go = ui::CreateUiObject(rt, "LowMemory", &canvas->transform());
  auto* group = go->AddComponent<ui::CanvasGroup>();
  group->alpha = 0;
  auto* warning = go->AddComponent<LowMemoryWarning>();
  warning->LowMemoryWarningCanvasGroup = group;
  auto debugger = std::make_shared<BaseArchitecture::Variables::Bool>();
  warning->MemoryDebuggerEnabled = debugger;
  rt.Step(kDt);
  Application::RaiseLowMemory();
  EXPECT_EQ(group->alpha, 0.f) << "debugger off";
  debugger->Value = true;
  go->SetActive(false);
  Application::RaiseLowMemory();
  EXPECT_EQ(group->alpha, 0.f) << "not listening while inactive";
  go->SetActive(true);
  Application::RaiseLowMemory();
  EXPECT_EQ(group->alpha, 1.f);
  rt.Destroy(go);
  rt.Step(kDt);
  Application::RaiseLowMemory();  // a destroyed warning is no longer called
}

}  // namespace
