/*
 * Checks the shipped input map and the errors the map reader reports. Tests set raw keys, pad axes
 * and mouse motion on an Input, Apply turns them into named axes and buttons, and those are read
 * back by name. A press or release shows up as the difference between two frames, so the order of
 * BeginFrame, input and Apply matters throughout. The last test writes faulty tables to a
 * temporary file and looks at the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"

using namespace engine;

namespace {

// Uses its own Input instead of the shared one, and gtest makes a new fixture for each test, so no
// key carries over.
class ShippedInputMap : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string err;
    map = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
    // Load reports faults through err; a failure here stops the test before its body runs on an
    // empty map.
    ASSERT_TRUE(err.empty()) << err;
    in.Reset();
  }
  void Frame() {
    in.BeginFrame();
    map.Apply(in);
  }
  InputMap map;
  Input in;
};

TEST_F(ShippedInputMap, KeysMoveLookFireSprintAndPause) {
  in.SetKey("W", true);
  in.SetKey("A", true);
  Frame();
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.f);
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), -1.f);
  in.SetKey("W", false);
  in.SetKey("A", false);

  // Arrows move without a modifier and look with one.
  in.SetKey("Right", true);
  Frame();
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1.f);
  EXPECT_FLOAT_EQ(in.GetAxis("LookX"), 0.f);
  // The arrow stays down: adding the modifier alone must move it from Horizontal to LookX, and not
  // feed both.
  in.SetKey("Left Ctrl", true);
  Frame();
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.f);
  EXPECT_FLOAT_EQ(in.GetAxis("LookX"), 1.f);
  in.SetKey("Right", false);
  in.SetKey("Left Ctrl", false);

  in.SetKey("Space", true);
  in.SetKey("Left Shift", true);
  in.SetKey("Escape", true);
  Frame();
  EXPECT_TRUE(in.GetButtonDown("Fire"));
  EXPECT_TRUE(in.GetButton("Sprint"));
  EXPECT_TRUE(in.GetButtonDown("Pause"));
  // Nothing changed since the last frame, so Fire is still held but no longer newly pressed.
  Frame();
  EXPECT_TRUE(in.GetButton("Fire"));
  EXPECT_FALSE(in.GetButtonDown("Fire"));
  in.SetKey("Space", false);
  Frame();
  EXPECT_TRUE(in.GetButtonUp("Fire"));
}

TEST_F(ShippedInputMap, GamepadSticksHaveDeadZonesAndTriggersActAsButtons) {
  in.SetGamepadAxis("leftx", 0.1f);   // inside the dead zone
  in.SetGamepadAxis("lefty", -1.f);   // stick pushed up
  in.SetGamepadAxis("rightx", 0.6f);
  in.SetGamepadAxis("righttrigger", 0.8f);
  Frame();
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 0.f);
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), 1.f);
  // Lower than the raw 0.6 because the dead zone is taken out of the range; a zone of 0.2, for
  // example, would give (0.6 - 0.2) / 0.8 = 0.5.
  EXPECT_GT(in.GetAxis("LookX"), 0.4f);
  EXPECT_LT(in.GetAxis("LookX"), 0.6f);
  EXPECT_TRUE(in.GetButton("Fire"));
  in.SetGamepadButton("leftshoulder", true);
  Frame();
  EXPECT_TRUE(in.GetButton("Sprint"));
}

TEST_F(ShippedInputMap, MouseDragLooksOnlyWhileTheButtonIsHeld) {
  in.AddMouseDelta({10, -4});
  Frame();  // BeginFrame clears the delta: nothing this frame
  EXPECT_FLOAT_EQ(in.GetAxis("LookX"), 0.f);
  // Frame() is spelled out here because the motion has to be added between BeginFrame, which
  // clears it, and Apply.
  in.BeginFrame();
  in.AddMouseDelta({10, -4});
  map.Apply(in);
  EXPECT_FLOAT_EQ(in.GetAxis("LookX"), 0.f);
  in.SetKey("Mouse Right", true);
  in.AddMouseDelta({10, -4});
  map.Apply(in);
  EXPECT_GT(in.GetAxis("LookX"), 0.f);
  EXPECT_GT(in.GetAxis("LookY"), 0.f);  // dragging up looks up
}

// A pause menu blocks the named actions but its own keys; two blockers let through only what
// both allow, and the raw keys stay readable for the interface.
TEST_F(ShippedInputMap, BlockedActionsReadAtRestExceptTheNamesLetThrough) {
  // Only the addresses are used, as the identity of each blocker; the values mean nothing.
  int menu = 0, dialog = 0;
  in.SetKey("W", true);
  in.SetKey("Left Shift", true);
  in.SetKey("Escape", true);
  in.SetKey("Return", true);
  Frame();
  in.BlockActions(&menu, {"Pause", "Submit"});
  EXPECT_TRUE(in.actionsBlocked());
  EXPECT_EQ(in.GetAxis("Vertical"), 0.f);
  EXPECT_FALSE(in.GetButton("Sprint"));
  EXPECT_FALSE(in.GetButtonDown("Sprint"));
  EXPECT_TRUE(in.GetButtonDown("Pause"));
  EXPECT_TRUE(in.GetButton("Submit"));
  EXPECT_TRUE(in.GetKey("W"));
  // Pause is on the first list but not on this one, so it is blocked now; Submit is on both.
  in.BlockActions(&dialog, {"Submit"});
  EXPECT_FALSE(in.GetButton("Pause"));
  EXPECT_TRUE(in.GetButton("Submit"));
  in.UnblockActions(&menu);
  in.UnblockActions(&dialog);
  EXPECT_FALSE(in.actionsBlocked());
  // No new Frame has run, so blocking only masks what is read and leaves the values underneath as
  // they were.
  EXPECT_EQ(in.GetAxis("Vertical"), 1.f);
  EXPECT_TRUE(in.GetButton("Sprint"));
}

TEST(InputMapErrors, BadTablesNameTheEntryAndLeaveTheFileAlone) {
  struct Case {
    const char* json;
    const char* fragment;
  };
  // Each case pairs a faulty table with a piece of the message that must point to the fault.
  for (auto c : {Case{R"({"axes": {"Horizontal": [{"positive": ["D"], "bogus": 1}]}})", "unknown field \"bogus\""},
                 Case{R"({"axes": {"Vertical": [{"keys": ["W"]}]}})", "axis \"Vertical\""},
                 Case{R"({"buttons": {"Fire": [{}]}})", "names no key"},
                 Case{R"({"buttons": {"Fire": [{"keys": "Space", "scale": "x"}]}})", "must be a number"},
                 Case{R"({"keys": {}})", "unknown section"},
                 Case{R"([1, 2])", "JSON object"}}) {
    auto file = std::filesystem::temp_directory_path() / "blastara_inputmap_test.json";
    { std::ofstream(file) << c.json; }
    std::string err;
    InputMap m = InputMap::Load(file, &err);
    // A single bad entry empties the whole map; nothing is half loaded.
    EXPECT_TRUE(m.empty());
    EXPECT_NE(err.find(c.fragment), std::string::npos) << c.json << " -> " << err;
    EXPECT_NE(err.find(file.string()), std::string::npos);
    std::ifstream back(file);
    std::string kept((std::istreambuf_iterator<char>(back)), {});
    // The file still holds the same text, so reading a faulty map does not rewrite it.
    EXPECT_EQ(kept, c.json);
    std::filesystem::remove(file);
  }
  std::string err;
  InputMap::Load("/nonexistent/InputMap.json", &err);
  EXPECT_NE(err.find("cannot open"), std::string::npos);
}

}  // namespace
