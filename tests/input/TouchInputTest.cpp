/*
 * Drives the on-screen controls with made-up pointers and checks the values they send. A pointer
 * is fed into the global Input, Runtime::Step lets the UI pass it to the pad or stick under it,
 * and the result goes out through a shared Vec2 event that the fixture records. One test sends
 * stick and keys to the same LocomotionInputs, and the last calls GyroInput directly without a
 * runtime. Input outlives a single test, so it has to be reset between them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "combatants/LocomotionInputs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "input/CustomTouchPad.h"
#include "input/DeviceLocomotionInput.h"
#include "input/DragPad.h"
#include "input/FixedJoystick.h"
#include "input/GyroInput.h"
#include "input/JoystickOutput.h"
#include "input/PlayerInput.h"
#include "input/TouchControls.h"
#include "input/TouchLocomotionInput.h"

using namespace engine;
using namespace engine::ui;

namespace {

// Expected values rest on this step: a multiplier of 60 times 1/60 is 1, which leaves just the
// drag divided by the screen size.
constexpr float kDt = 1.f / 60.f;

// Members are built in the order they are declared, so rt has to stand before ui, whose
// initialiser adds a system to it.
struct TouchFixture : ::testing::Test {
  Runtime rt;
  UiSystem* ui = rt.AddSystem<UiSystem>();
  GameObject* canvasGo = nullptr;
  std::shared_ptr<GameEventWithVector2> out = std::make_shared<GameEventWithVector2>();
  std::vector<Vec2> seen;

  TouchFixture() {
    Input::Get().Reset();
    ui->SetScreenSize({1000, 600});
    canvasGo = CreateUiObject(rt, "Canvas");
    // Keeps one canvas unit equal to one pixel, so sizes and finger positions in the tests can be
    // compared directly.
    canvasGo->AddComponent<Canvas>()->scaleMode = ScaleMode::ConstantPixelSize;
    out->Handler.Subscribe([this](Vec2 v) { seen.push_back(v); });
  }
  ~TouchFixture() override { Input::Get().Reset(); }

  // Positions count up from the canvas's bottom edge, while pointer y counts down from the top.
  // With a height of 600, an object centred at y 200 is touched at y 400.
  GameObject* Area(const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = CreateUiObject(rt, name, &canvasGo->transform());
    GetRect(go)->Place(anchor, pos, size);
    go->AddComponent<Image>();
    return go;
  }
  // The feed has to run between BeginFrame and Step: after the old frame's changes are cleared and
  // before the components read the new ones. Without a feed, the fingers rest where they are.
  void Frame(const std::function<void(Input&)>& feed = {}) {
    Input::Get().BeginFrame();
    if (feed) feed(Input::Get());
    rt.Step(kDt);
  }
  // No test expects -99, so a check for zero fails when nothing was sent at all instead of passing
  // by accident.
  Vec2 last() const { return seen.empty() ? Vec2(-99) : seen.back(); }
};

TEST_F(TouchFixture, LookPadScalesTheDragByScreenSizeAndStopsWhenTheFingerRests) {
  GameObject* go = Area("Pad", {0, 0}, {0, 0}, {0, 0});
  // Replaces the zero size given above, so the pad covers the whole 1000 x 600 canvas.
  GetRect(go)->Stretch();
  auto* pad = go->AddComponent<CustomTouchPad>();
  pad->multiplier = 60;
  pad->touchZoneOutputEvent = out;
  Frame();  // the pad takes the screen size when it starts
  EXPECT_FLOAT_EQ(pad->width, 1000);

  Frame([](Input& in) { in.PointerDown(1, {300, 300}); });
  EXPECT_TRUE(pad->isDragging);
  // 100 pixels right in one frame: 100 x 1 x 60 x 1/60 / 1000.
  Frame([](Input& in) { in.PointerMove(1, {400, 300}); });
  EXPECT_NEAR(last().x, 0.1f, 1e-5f);
  EXPECT_FLOAT_EQ(last().y, 0.f);
  // Upward (screen y shrinking) comes out negative.
  Frame([](Input& in) { in.PointerMove(1, {400, 240}); });
  // 60 pixels up is -60 x 60 x 1/60 / 600 = -0.1: each axis is divided by its own side of the
  // screen.
  EXPECT_NEAR(last().y, -60.f * 60.f * kDt / 600.f, 1e-5f);
  EXPECT_FLOAT_EQ(last().x, 0.f);

  // The finger stays down without moving: no more turn from the very next frame, and after
  // dragEndDelay the drag counts as ended.
  Frame();
  EXPECT_EQ(last(), Vec2(0));
  EXPECT_TRUE(pad->isDragging);
  // Together with the frame above this makes 13 frames, about 0.22 s of rest, which is past
  // dragEndDelay.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(last(), Vec2(0));
  EXPECT_FALSE(pad->isDragging);
  // Moving again picks up from where it rested.
  Frame([](Input& in) { in.PointerMove(1, {450, 240}); });
  // 50 pixels from the resting place at 400 give 50 / 1000 = 0.05.
  EXPECT_NEAR(last().x, 0.05f, 1e-5f);
  Frame([](Input& in) { in.PointerUp(1, {450, 240}); });
  EXPECT_EQ(last(), Vec2(0));
  EXPECT_FALSE(pad->isDragging);
}

TEST_F(TouchFixture, LookPadTurnsByTheDistanceDraggedWhateverTheFingerDoesAfterwards) {
  GameObject* go = Area("Pad", {0, 0}, {0, 0}, {0, 0});
  GetRect(go)->Stretch();
  auto* pad = go->AddComponent<CustomTouchPad>();
  pad->multiplier = 60;
  pad->touchZoneOutputEvent = out;
  Frame();
  // 100 pixels right in one frame reads 0.1 (see above); a flick of `frames` such frames.
  struct Case {
    const char* name;
    int flickFrames;
    bool lift;  // lifted at once, else held still for a second
  } cases[] = {{"flick and hold", 1, false}, {"flick and lift", 1, true}, {"slow drag and hold", 6, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sum below must cover this case alone.
    seen.clear();
    float x = 100;
    Frame([&](Input& in) { in.PointerDown(3, {x, 300}); });
    for (int i = 0; i < c.flickFrames; ++i) {
      x += 100;
      Frame([&](Input& in) { in.PointerMove(3, {x, 300}); });
    }
    if (c.lift) Frame([&](Input& in) { in.PointerUp(3, {x, 300}); });
    // A second of idle frames. If the pad kept repeating its last value while the finger rests,
    // the sum would grow with each of them.
    for (int i = 0; i < 60; ++i) Frame();
    float turned = 0;
    for (Vec2 v : seen) turned += v.x;
    // Each 100-pixel frame counts once, so six of them add up to 0.6 whether the finger is then
    // held or lifted.
    EXPECT_NEAR(turned, 0.1f * float(c.flickFrames), 1e-4f);
    EXPECT_EQ(last(), Vec2(0));
    // Ends the touch in the cases that held it, so that the next case can press pointer 3 afresh.
    Frame([&](Input& in) { in.PointerUp(3, {x, 300}); });
  }
}

TEST_F(TouchFixture, DragPadFollowsTheFingerClampedAndSinksToZeroInAThirdOfASecond) {
  GameObject* go = Area("DragPad", {0, 0}, {0, 0}, {0, 0});
  GetRect(go)->Stretch();
  auto* pad = go->AddComponent<DragPad>();
  pad->touchZoneOutputEvent = out;
  Frame([](Input& in) { in.PointerDown(2, {500, 300}); });
  // A full-screen pad: 10 pixels right on a 1000-pixel screen reads 1000*0.5*10/500 -> clamped to 1.
  Frame([](Input& in) { in.PointerMove(2, {510, 300}); });
  EXPECT_FLOAT_EQ(last().x, 1.f);
  // Small enough to escape the clamp: 1000 x 0.5 x 0.4 / 500 = 0.4. Moving down the screen comes
  // out positive here.
  Frame([](Input& in) { in.PointerMove(2, {510.4f, 300.3f}); });
  EXPECT_NEAR(last().x, 0.4f, 1e-4f);
  EXPECT_NEAR(last().y, 0.3f, 1e-4f);
  // Brings the value back to the full 1 before the finger lifts, so the time to sink is counted
  // from a known height.
  Frame([](Input& in) { in.PointerMove(2, {520, 300}); });
  Frame([](Input& in) { in.PointerUp(2, {520, 300}); });
  // The release frame already sinks by gravity x dt; from 1 that takes 20 frames of 1/60 s.
  int frames = 1;
  // The limit of 100 ends the loop if the value never reaches zero.
  while (last().x > 0 && frames < 100) {
    Frame();
    ++frames;
  }
  // Twenty frames from 1 to 0 is 0.05 a frame, or 3 a second. One frame of slack allows for
  // rounding in the repeated subtraction.
  EXPECT_NEAR(frames, 20, 1);
  EXPECT_EQ(last(), Vec2(0));
}

TEST_F(TouchFixture, JoystickReadsTheFingerWithinItsBaseAndCentresOnRelease) {
  GameObject* base = Area("Stick", {0, 0}, {200, 200}, {200, 200});
  GetRect(base)->pivot = {0.5f, 0.5f};  // centre at screen (200, 400)
  GameObject* knob = CreateUiObject(rt, "Knob", &base->transform());
  GetRect(knob)->Place({0.5f, 0.5f}, {0, 0}, {60, 60});
  auto* stick = base->AddComponent<FixedJoystick>();
  stick->handle = GetRect(knob);
  auto* output = base->AddComponent<JoystickOutput>();
  output->joystickOutput = out;
  Frame();
  // Also shows that an untouched stick does send its zero, since last() would be -99 if nothing
  // had come.
  EXPECT_EQ(last(), Vec2(0));

  struct Case {
    Vec2 finger;
    AxisOptions axes;
    Vec2 expect;
  };
  // The base is 200 wide, so its radius is 100: a finger 50 to the right reads 0.5. The corner is
  // (100, 100) from the centre, longer than the radius, and is scaled back to length 1, giving
  // 0.7071 on each axis. With a single axis the other is dropped first, so the same finger reads a
  // full 1.
  const Case cases[] = {
      {{250, 400}, AxisOptions::Both, {0.5f, 0}},          // half way right
      {{200, 100}, AxisOptions::Both, {0, 1}},             // far above: up, clamped to the rim
      {{300, 300}, AxisOptions::Both, {0.7071f, 0.7071f}},  // the corner: diagonals are no longer
      {{300, 300}, AxisOptions::Horizontal, {1, 0}},
      {{300, 300}, AxisOptions::Vertical, {0, 1}},
      {{205, 400}, AxisOptions::Both, {0, 0}},  // inside the dead zone
  };
  for (const Case& c : cases) {
    stick->axisOptions = c.axes;
    // The press lands on the centre in a frame of its own, so the value checked comes from the
    // move that follows.
    Frame([&](Input& in) { in.PointerDown(3, {200, 400}); });
    Frame([&](Input& in) { in.PointerMove(3, c.finger); });
    EXPECT_NEAR(last().x, c.expect.x, 1e-3f) << c.finger.x << "," << c.finger.y;
    EXPECT_NEAR(last().y, c.expect.y, 1e-3f) << c.finger.x << "," << c.finger.y;
    // The knob is drawn where the value points: 0.5 of the 100-pixel radius is 50 pixels from the
    // centre.
    EXPECT_NEAR(GetRect(knob)->anchoredPosition.x, c.expect.x * 100.f, 0.1f);
    Frame([&](Input& in) { in.PointerUp(3, c.finger); });
    EXPECT_EQ(last(), Vec2(0));
    EXPECT_EQ(GetRect(knob)->anchoredPosition, Vec2(0));
  }
  // A finger that lands off the base does nothing.
  Frame([](Input& in) { in.PointerDown(4, {700, 300}); });
  Frame([](Input& in) { in.PointerMove(4, {750, 300}); });
  EXPECT_EQ(last(), Vec2(0));
}

// The stick, the look pad and the keyboard all write one locomotion input; whichever is idle
// must not overwrite the one in use, whatever order they run in.
TEST_F(TouchFixture, KeysAndTheStickShareTheLocomotionInputWithoutFighting) {
  std::string err;
  InputMap map = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
  ASSERT_TRUE(err.empty()) << err;
  // Binding the touch controls before or after adding DeviceLocomotionInput swaps the order of the
  // two adapters on the body, and the same steps must hold both ways.
  for (bool touchFirst : {true, false}) {
    SCOPED_TRACE(touchFirst ? "touch adapter first" : "device adapter first");
    // A runtime for each order, so no component or value is carried over. The fixture's own
    // runtime is not stepped in this test.
    Runtime local;
    UiSystem* lui = local.AddSystem<UiSystem>();
    lui->SetScreenSize({1000, 600});
    GameObject* canvas = CreateUiObject(local, "Canvas");
    canvas->AddComponent<Canvas>()->scaleMode = ScaleMode::ConstantPixelSize;
    GameObject* hud = CreateUiObject(local, "Hud", &canvas->transform());
    GetRect(hud)->Stretch();
    auto* controls = hud->AddComponent<TouchControls>();
    GameObject* base = CreateUiObject(local, "Stick", &hud->transform());
    GetRect(base)->Place({0, 0}, {200, 200}, {200, 200});
    GetRect(base)->pivot = {0.5f, 0.5f};
    base->AddComponent<Image>();
    auto* stick = base->AddComponent<FixedJoystick>();
    auto* output = base->AddComponent<JoystickOutput>();
    // The stick raises the HUD's move event, and Bind joins that event to the body's input.
    output->joystickOutput = controls->moveEvent;

    GameObject* body = local.CreateObject("Body");
    auto* loco = body->AddComponent<LocomotionInputs>();
    body->AddComponent<PlayerInput>()->neverAutoSwitchControlSchemes = true;  // stays KeyboardMouse
    if (touchFirst) controls->Bind(*body);
    body->AddComponent<DeviceLocomotionInput>();
    if (!touchFirst) controls->Bind(*body);

    // Unlike the fixture's Frame, this applies the input map before the step, because the device
    // adapter needs the keys turned into axes and buttons.
    auto frame = [&](const std::function<void(Input&)>& feed) {
      Input::Get().BeginFrame();
      if (feed) feed(Input::Get());
      map.Apply(Input::Get());
      local.Step(kDt);
    };
    frame([](Input& in) { in.SetKey("D", true); });
    // The extra frame gives the idle stick a chance to send its zero, which must not wipe out the
    // key's 1.
    frame({});
    EXPECT_EQ(loco->move, Vec2(1, 0)) << "keys with the stick idle";
    frame([](Input& in) { in.SetKey("D", false); });
    EXPECT_EQ(loco->move, Vec2(0)) << "key released";
    // The mouse drags the on-screen stick up.
    frame([](Input& in) { in.PointerDown(0, {200, 400}); });
    frame([](Input& in) { in.PointerMove(0, {200, 300}); });
    // The same check the other way round: the idle keys get a frame in which they must not
    // overwrite the stick.
    frame({});
    EXPECT_NEAR(loco->move.y, 1.f, 1e-4f) << "stick with the keys idle";
    EXPECT_TRUE(loco->analogMovement);
    frame([](Input& in) { in.PointerUp(0, {200, 300}); });
    frame({});
    EXPECT_EQ(loco->move, Vec2(0)) << "stick released";
    EXPECT_FALSE(stick->held());
    // The keyboard's jump and the HUD's jump both reach the body.
    frame([](Input& in) { in.SetKey("J", true); });
    EXPECT_TRUE(loco->jump);
    frame([](Input& in) { in.SetKey("J", false); });
    // Nothing on this body consumes the jump, so it is cleared by hand. When it turns true again,
    // the HUD event must have done it, and at once, as no frame runs in between.
    loco->jump = false;
    controls->jumpEvent->Invoke();
    EXPECT_TRUE(loco->jump);
    // The next order starts with no keys or pointers left in the global Input.
    Input::Get().Reset();
  }
}

TEST_F(TouchFixture, DisabledJoystickOutputLeavesTheLastValueUntilSomethingZeroesIt) {
  GameObject* base = Area("Stick", {0, 0}, {200, 200}, {200, 200});
  GetRect(base)->pivot = {0.5f, 0.5f};
  auto* stick = base->AddComponent<FixedJoystick>();
  (void)stick;
  auto* output = base->AddComponent<JoystickOutput>();
  output->joystickOutput = out;
  Frame([](Input& in) { in.PointerDown(1, {200, 400}); });
  Frame([](Input& in) { in.PointerMove(1, {300, 400}); });
  EXPECT_NEAR(last().x, 1.f, 1e-4f);
  output->SetEnabled(false);
  // Counts the sends, because last() would look the same if the old value had been sent again.
  size_t before = seen.size();
  Frame([](Input& in) { in.PointerMove(1, {200, 300}); });
  Frame();
  EXPECT_EQ(seen.size(), before) << "a disabled adapter raises nothing";
  // The finger moved while the output was off. The next value is the stick's present (0, 1), not
  // the (1, 0) it last sent.
  output->SetEnabled(true);
  Frame();
  EXPECT_NEAR(last().y, 1.f, 1e-4f);
}

TEST(GyroInputTest, WritesTheNormalisedAccelerationOrZero) {
  GyroInput gyro;
  gyro.Vector3Shared = std::make_shared<Vector3Shared>();
  // Length 2 is scaled to 1. The second vector, of length 0.000001, is too short to give a
  // direction, so zero is written instead of (0, 1, 0).
  Input::Get().SetAcceleration({0, 0, -2});
  gyro.UpdateGyroInput();
  EXPECT_EQ(gyro.Vector3Shared->Value, Vec3(0, 0, -1));
  Input::Get().SetAcceleration({0, 1e-6f, 0});
  gyro.UpdateGyroInput();
  EXPECT_EQ(gyro.Vector3Shared->Value, Vec3(0));
  // This test has no fixture to clear the acceleration out of the global Input.
  Input::Get().Reset();
}

}  // namespace
