/*
 * Builds SDL events by hand, passes them straight to SdlInput::Handle and checks what Input then
 * reports as pointers, keys and buttons. The events skip SDL's queue, so each test decides which
 * of them share a frame. BeginFrame opens a frame, and phases and down/up edges are read after the
 * events and before the next BeginFrame. Where a named button such as Pause or Fire is read,
 * InputMap::Apply has to run after the frame's events, because it turns raw device state into
 * buttons.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputMap.h"
#include "engine/input/SdlInput.h"

using namespace engine;

namespace {

// SDL gives finger positions as fractions of the window, not pixels as for the mouse. Handle
// scales them by the window size it is passed, so (0.5, 0.5) in a 1000 x 500 window is pixel (500,
// 250).
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// SDL_Event is a union, so motion and button share storage and the branch must fill the member
// that matches the type. Passing SDL_TOUCH_MOUSEID as which marks the event as one SDL made from a
// touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    // Fixed whatever x is, so a mouse delta of (3, 0) shows that the value came from the event's
    // relative field and not from comparing positions.
    e.motion.xrel = 3;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

// The sides differ so that mixed-up axes show: finger (0.1, 0.2) lands on (100, 100), but would
// give (50, 200) with width and height swapped.
const Vec2 kWin{1000, 500};

// SDL's finger ids (77, 91) are arbitrary, so they are mapped to small pointer ids counted from 1.
// Id 0 is left to the mouse.
TEST(SdlInputEvents, FingersBecomePointersInPixelsWithReusedIds) {
  Input in;
  SdlInput sdl;
  sdl.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), in, kWin);
  sdl.Handle(Finger(SDL_FINGERDOWN, 91, 0.1f, 0.2f), in, kWin);
  ASSERT_EQ(in.pointers().size(), 2u);
  const Pointer* first = in.FindPointer(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->position, Vec2(500, 250));
  ASSERT_NE(in.FindPointer(2), nullptr);
  EXPECT_EQ(in.FindPointer(2)->position, Vec2(100, 100));

  // Without a new frame the pointer would still be in the frame it began in. The motion from 0.5
  // to 0.6 is then a delta of 0.1 x 1000 = 100 pixels.
  in.BeginFrame();
  sdl.Handle(Finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f), in, kWin);
  EXPECT_EQ(in.FindPointer(1)->phase, PointerPhase::Moved);
  EXPECT_EQ(in.FindPointer(1)->delta, Vec2(100, 0));
  sdl.Handle(Finger(SDL_FINGERUP, 77, 0.6f, 0.5f), in, kWin);
  EXPECT_EQ(in.FindPointer(1)->phase, PointerPhase::Ended);
  // An ended pointer stays readable for the rest of its frame; the next BeginFrame drops it and so
  // frees id 1.
  in.BeginFrame();
  EXPECT_EQ(in.FindPointer(1), nullptr);
  sdl.Handle(Finger(SDL_FINGERDOWN, 5, 0.f, 0.f), in, kWin);  // a new finger takes the freed id
  EXPECT_NE(in.FindPointer(1), nullptr);
  // Motion of a finger never seen going down is ignored.
  sdl.Handle(Finger(SDL_FINGERMOTION, 1234, 0.3f, 0.3f), in, kWin);
  // The two are finger 91, still down since the start, and finger 5. Finger 1234 has added none.
  EXPECT_EQ(in.pointers().size(), 2u);
}

TEST(SdlInputEvents, MouseIsPointerZeroAndTouchMadeMouseEventsAreIgnored) {
  Input in;
  SdlInput sdl;
  // Taking this event would count one touch twice, once as a finger and once as the mouse.
  sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20, SDL_TOUCH_MOUSEID), in, kWin);
  EXPECT_TRUE(in.pointers().empty());
  sdl.Handle(Mouse(SDL_MOUSEMOTION, 15, 20), in, kWin);
  EXPECT_TRUE(in.pointers().empty());  // hovering is not a touch
  EXPECT_EQ(in.mouseDelta(), Vec2(3, 0));
  sdl.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 15, 20), in, kWin);
  ASSERT_NE(in.FindPointer(0), nullptr);
  EXPECT_TRUE(in.GetKey("Mouse Left"));
  // The button stays down across the frame, so the motion now moves pointer 0, where the earlier
  // hover made no pointer at all.
  in.BeginFrame();
  sdl.Handle(Mouse(SDL_MOUSEMOTION, 40, 25), in, kWin);
  EXPECT_EQ(in.FindPointer(0)->position, Vec2(40, 25));
  sdl.Handle(Mouse(SDL_MOUSEBUTTONUP, 40, 25), in, kWin);
  EXPECT_EQ(in.FindPointer(0)->phase, PointerPhase::Ended);
  EXPECT_FALSE(in.GetKey("Mouse Left"));
}

TEST(SdlInputEvents, KeysUseScancodeNamesAndFocusLossReleasesEverything) {
  Input in;
  SdlInput sdl;
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.scancode = SDL_SCANCODE_W;
  sdl.Handle(k, in, kWin);
  k.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  sdl.Handle(k, in, kWin);
  EXPECT_TRUE(in.GetKeyDown("W"));
  EXPECT_TRUE(in.GetKey("Left Shift"));
  sdl.Handle(Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f), in, kWin);
  // Moves past the frame of the presses, so the key-up edge and the canceled phase below can come
  // from nothing but the focus event.
  in.BeginFrame();
  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  sdl.Handle(f, in, kWin);
  EXPECT_FALSE(in.GetKey("W"));
  EXPECT_TRUE(in.GetKeyUp("W"));
  EXPECT_EQ(in.pointers()[0].phase, PointerPhase::Canceled);
}

// Quick presses at a low frame rate: the events of one frame, handled in the window's order
// (frame start, events, map), and what the game reads in that frame and the next.
SDL_Event Press(const std::string& device, bool down) {
  // A device other than "key" or "pad" becomes a right mouse button. Escape and Start are read
  // back through the Pause button, the mouse through its key name.
  SDL_Event e{};
  if (device == "key") {
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  } else if (device == "pad") {
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_START;
  } else {
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
  }
  return e;
}

struct Seen {
  bool held, down, up;
  bool operator==(const Seen&) const = default;
};
// Lets a failed comparison print the three flags by name; without it GoogleTest would dump the
// struct's bytes.
std::ostream& operator<<(std::ostream& o, const Seen& s) {
  return o << "{held " << s.held << ", down " << s.down << ", up " << s.up << "}";
}

TEST(SdlInputEvents, EveryPressBetweenTwoFramesIsSeenForAWholeFrame) {
  std::string err;
  InputMap map = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
  ASSERT_TRUE(err.empty()) << err;
  struct Case {
    const char* name;
    bool heldBefore;          // pressed in an earlier frame and still down
    std::vector<bool> events;  // down (true) and up (false) within one frame
    Seen first, second;
  };
  // One frame shows at most one edge, and what follows it waits for the next frame. A tap {true,
  // false} reads held and down first, then up. A held key that is lifted and pressed again reads
  // up first, then held and down. Two taps in one frame merge into one press.
  const Case cases[] = {
      {"tap", false, {true, false}, {true, true, false}, {false, false, true}},
      {"tap, then down again", false, {true, false, true}, {true, true, false}, {true, false, false}},
      {"two taps", false, {true, false, true, false}, {true, true, false}, {false, false, true}},
      {"press and hold", false, {true}, {true, true, false}, {true, false, false}},
      {"release only", true, {false}, {false, false, true}, {false, false, false}},
      {"held, no events", true, {}, {true, false, false}, {true, false, false}},
      {"held, lifted and pressed again", true, {false, true}, {false, false, true}, {true, true, false}},
      {"a release never pressed", false, {false}, {false, false, false}, {false, false, false}},
  };
  for (const char* device : {"key", "pad", "mouse"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(device) + ": " + c.name);
      Input in;
      SdlInput sdl;
      auto seen = [&] {
        if (std::string(device) == "mouse")
          return Seen{in.GetKey("Mouse Right"), in.GetKeyDown("Mouse Right"), in.GetKeyUp("Mouse Right")};
        return Seen{in.GetButton("Pause"), in.GetButtonDown("Pause"), in.GetButtonUp("Pause")};
      };
      // The order matters: BeginFrame clears the last frame's edges, the events change the raw
      // state, and Apply derives the buttons from it.
      auto frame = [&](const std::vector<bool>& events) {
        in.BeginFrame();
        for (bool down : events) sdl.Handle(Press(device, down), in, kWin);
        map.Apply(in);
      };
      // The empty second frame lets the down edge pass, so the case starts from a button that is
      // held and nothing else.
      if (c.heldBefore) {
        frame({true});
        frame({});
      }
      frame(c.events);
      EXPECT_EQ(seen(), c.first) << "the frame of the events";
      frame({});
      EXPECT_EQ(seen(), c.second) << "the frame after";
      frame({});
      // The held flag is left out because several cases rightly end with the button down.
      EXPECT_FALSE(seen().down || seen().up) << "nothing left over";
    }
  }
}

// A trigger pulled and let go between two frames fires, as a button does.
TEST(SdlInputEvents, ATriggerPulledAndLetGoWithinOneFramePressesItsButton) {
  std::string err;
  InputMap map = InputMap::Load(std::filesystem::path(BLASTARA_ASSET_DIR) / "data/InputMap.json", &err);
  ASSERT_TRUE(err.empty()) << err;
  Input in;
  SdlInput sdl;
  auto frame = [&](const std::vector<Sint16>& values) {
    in.BeginFrame();
    for (Sint16 v : values) {
      SDL_Event e{};
      e.type = SDL_CONTROLLERAXISMOTION;
      e.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
      e.caxis.value = v;
      sdl.Handle(e, in, kWin);
    }
    map.Apply(in);
  };
  // The pull peaks at 32767 and is back at 0 before the map is applied. The peak presses the
  // button, while the axis keeps the last value, 0. The release is then reported in the next
  // frame.
  frame({8000, 32767, 9000, 0});
  EXPECT_TRUE(in.GetButtonDown("Fire"));
  EXPECT_EQ(in.GetGamepadAxis("righttrigger"), 0.f) << "the axis itself reads where it is";
  frame({});
  EXPECT_TRUE(in.GetButtonUp("Fire"));
  frame({30000});
  // No event arrives, as with a trigger held steady, so the axis must keep its last value for Fire
  // to stay held.
  frame({});
  EXPECT_TRUE(in.GetButton("Fire")) << "held while pulled";
  frame({12000});  // eased off below the threshold
  EXPECT_TRUE(in.GetButtonUp("Fire"));
}

// A tap of the mouse or a finger within one frame is a pointer that begins in that frame and ends
// in the next; fingers lifted and landing again in one frame keep their own pointers.
TEST(SdlInputEvents, TouchesWithinOneFrameBeginThenEnd) {
  Input in;
  SdlInput sdl;
  in.BeginFrame();
  SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 10, 20), up = Mouse(SDL_MOUSEBUTTONUP, 30, 20);
  sdl.Handle(down, in, kWin);
  sdl.Handle(up, in, kWin);
  sdl.Handle(Finger(SDL_FINGERDOWN, 7, 0.1f, 0.1f), in, kWin);
  sdl.Handle(Finger(SDL_FINGERUP, 7, 0.1f, 0.1f), in, kWin);
  sdl.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), in, kWin);
  sdl.Handle(Finger(SDL_FINGERUP, 8, 0.9f, 0.9f), in, kWin);
  // Finger 7 has already lifted, yet finger 8 gets id 2 and not 1, because pointer 1 has still to
  // report its end in the next frame.
  ASSERT_EQ(in.pointers().size(), 3u);
  for (const Pointer& p : in.pointers()) EXPECT_EQ(p.phase, PointerPhase::Began) << "pointer " << p.id;
  EXPECT_EQ(in.FindPointer(0)->position, Vec2(10, 20));
  EXPECT_EQ(in.FindPointer(1)->position, Vec2(100, 50));
  EXPECT_EQ(in.FindPointer(2)->position, Vec2(900, 450));
  // The releases held back from the last frame show up here. The mouse went from x 10 to x 30, so
  // its delta of 20 arrives together with the end.
  in.BeginFrame();
  ASSERT_EQ(in.pointers().size(), 3u);
  for (const Pointer& p : in.pointers()) EXPECT_EQ(p.phase, PointerPhase::Ended) << "pointer " << p.id;
  EXPECT_EQ(in.FindPointer(0)->position, Vec2(30, 20)) << "released where it was lifted";
  EXPECT_EQ(in.FindPointer(0)->delta, Vec2(20, 0));
  in.BeginFrame();
  EXPECT_TRUE(in.pointers().empty());
}

}  // namespace
