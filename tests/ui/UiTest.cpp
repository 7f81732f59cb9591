/*
 * Drives the UI system as an app would: tests put pointer, key or SDL events into the shared
 * Input, step a Runtime, then check layout, clicks, widget values and the vertices handed to
 * ImGui. Tests on UiFixture get a fresh runtime and an 800x600 canvas; the demo scene tests build
 * their own world or take a screenshot. Input is one global object, so it has to be reset between
 * tests. Anchored positions count y upwards from the anchor, while screen points count y downwards
 * from the top, so many expected numbers are flipped. A rect changed after a layout needs another
 * Layout, a stepped frame or a layout read before its bounds mean anything.
 */
#include <gtest/gtest.h>

#include <imgui.h>

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInput.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiTweens.h"
#include "engine/window/Platform.h"
#include "scenes/demos/UiDemo.h"
#include "support/AppScreenshot.h"

using namespace engine;
using namespace engine::ui;

namespace {
// Members initialise in declaration order, so rt has to stay above the two systems that are added
// to it.
struct UiFixture : ::testing::Test {
  Runtime rt;
  tween::TweenSystem* tweens = rt.AddSystem<tween::TweenSystem>();
  UiSystem* ui = rt.AddSystem<UiSystem>();
  GameObject* canvasGo = nullptr;
  Canvas* canvas = nullptr;

  // Input outlives each test, so it is reset here and again in the destructor; a finger left down
  // by one test would otherwise leak into the next. ConstantPixelSize makes one canvas unit equal
  // one screen pixel, which the literal coordinates in the tests rely on.
  UiFixture() {
    Input::Get().Reset();
    ui->SetScreenSize({800, 600});
    canvasGo = CreateUiObject(rt, "Canvas");
    canvas = canvasGo->AddComponent<Canvas>();
    canvas->scaleMode = ScaleMode::ConstantPixelSize;
  }
  ~UiFixture() override { Input::Get().Reset(); }

  // A null parent means the fixture's canvas. The Image is what makes the box something a raycast
  // can hit, so a box blocks taps even without a Button.
  GameObject* Box(const char* name, Transform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject* go = CreateUiObject(rt, name, parent ? parent : &canvasGo->transform());
    GetRect(go)->Place(anchor, pos, size);
    go->AddComponent<Image>();
    return go;
  }
  // One tap: down on one frame, up on the next.
  void Tap(Vec2 p) {
    // BeginFrame comes before the event and Step after it, so the press and the release are each
    // seen by a UI update of their own. Swapping the order would mix one frame's events with the
    // next.
    Input::Get().BeginFrame();
    Input::Get().PointerDown(0, p);
    rt.Step(1.f / 60.f);
    Input::Get().BeginFrame();
    Input::Get().PointerUp(0, p);
    rt.Step(1.f / 60.f);
  }
  // Presses at from, moves in equal parts, then releases at to. The loop starts at 1 because the
  // press already covers from, and its last move lands exactly on to: 250 to 450 in 5 steps gives
  // 290, 330, 370, 410, 450.
  void Drag(Vec2 from, Vec2 to, int steps = 5) {
    Input::Get().BeginFrame();
    Input::Get().PointerDown(0, from);
    rt.Step(1.f / 60.f);
    for (int i = 1; i <= steps; ++i) {
      Input::Get().BeginFrame();
      Input::Get().PointerMove(0, from + (to - from) * (float(i) / float(steps)));
      rt.Step(1.f / 60.f);
    }
    Input::Get().BeginFrame();
    Input::Get().PointerUp(0, to);
    rt.Step(1.f / 60.f);
  }
};
}  // namespace

TEST_F(UiFixture, AnchorsPivotsScaleAndScaler) {
  GameObject* a = Box("TopRight", nullptr, {1, 1}, {-10, -20}, {100, 50});
  // With the pivot in the top-right corner, the offset (-10, -20) places that corner at x 800 - 10
  // = 790 and y 20 on screen. The box then reaches 100 to the left and 50 down.
  GetRect(a)->pivot = {1, 1};
  GameObject* stretched = Box("Stretched", nullptr, {0, 0}, {0, 0}, {0, 0});
  // Insets every side by 25, so on 800x600 the rect starts at x 25 and ends at y 600 - 25 = 575.
  GetRect(stretched)->Stretch(25);
  GameObject* child = Box("Child", &a->transform(), {0, 0}, {0, 0}, {10, 10});  // in the parent's bottom-left corner
  ui->Layout();
  Vec2 mn, mx;
  GetRect(a)->ScreenBounds(mn, mx);
  EXPECT_NEAR(mn.x, 690, 1e-3f);
  EXPECT_NEAR(mx.x, 790, 1e-3f);
  EXPECT_NEAR(mn.y, 20, 1e-3f);  // screen y grows downwards
  EXPECT_NEAR(mx.y, 70, 1e-3f);
  GetRect(stretched)->ScreenBounds(mn, mx);
  EXPECT_NEAR(mn.x, 25, 1e-3f);
  EXPECT_NEAR(mx.y, 575, 1e-3f);
  // The parent's bottom-left corner is at (690, 70). The child's own corner sits on it, so its
  // centre is half its size further in: 690 + 5 and 70 - 5.
  EXPECT_NEAR(GetRect(child)->ScreenCenter().x, 695, 1e-3f);
  EXPECT_NEAR(GetRect(child)->ScreenCenter().y, 65, 1e-3f);

  // Local scale comes from the transform, around the pivot.
  a->transform().SetLocalScale({2, 2, 1});
  ui->Layout();
  GetRect(a)->ScreenBounds(mn, mx);
  // The pivot corner stays at (790, 20) while the size doubles to 200x100, so only the far edges
  // move: 790 - 200 = 590 and 20 + 100 = 120.
  EXPECT_NEAR(mn.x, 590, 1e-3f);
  EXPECT_NEAR(mx.y, 120, 1e-3f);

  // A phone-sized reference scaled to the screen: 1080x1920 onto 540x960 is half size.
  canvas->scaleMode = ScaleMode::ScaleWithScreenSize;
  canvas->referenceResolution = {1080, 1920};
  ui->SetScreenSize({540, 960});
  // Undoes the doubling so that the next numbers show the canvas scale alone.
  a->transform().SetLocalScale({1, 1, 1});
  ui->Layout();
  // Both axes give the same ratio, 540/1080 and 960/1920, so the result does not depend on how
  // width and height are weighed. Sizes and offsets shrink alike: width 100 becomes 50 and the
  // right margin 10 becomes 5.
  EXPECT_NEAR(canvas->appliedScale(), 0.5f, 1e-5f);
  GetRect(a)->ScreenBounds(mn, mx);
  EXPECT_NEAR(mx.x - mn.x, 50, 1e-3f);
  EXPECT_NEAR(mx.x, 540 - 5, 1e-3f);
}

TEST_F(UiFixture, HeadlessAppBuildsNoFrameAndLaysOutWhenALayoutIsRead) {
  rt.AddSystem<HeadlessSystem>(InputMap{});
  GameObject* a = Box("Moving", nullptr, {0, 0}, {100, 100}, {10, 10});
  rt.RunFrames(2);
  // Taken after two frames, so the comparison below covers only the frames that follow the move.
  const uint64_t frames = imgui::FramesBuilt();
  // No Layout call follows on purpose: ScreenPosition has to notice the stale rect by itself. The
  // expected y is 600 - 200 = 400.
  GetRect(a)->anchoredPosition = {300, 200};
  rt.RunFrames(3);
  EXPECT_EQ(imgui::FramesBuilt(), frames) << "nobody sees a headless frame";
  EXPECT_NEAR(GetRect(a)->ScreenPosition().x, 300, 1e-3f) << "reading the layout brings it up to date";
  EXPECT_NEAR(GetRect(a)->ScreenPosition().y, 400, 1e-3f);
}

TEST_F(UiFixture, ClickReachesButtonByPositionAndOverlayBlocksIt) {
  GameObject* bgo = Box("Button", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* button = bgo->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });

  // The button covers x 300 to 500 and y 260 to 340, so this tap hits its centre and the one at
  // (100, 100) misses.
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
  Tap({100, 100});  // outside
  EXPECT_EQ(clicks, 1);
  // Press inside, release outside: no click.
  Input::Get().BeginFrame();
  Input::Get().PointerDown(0, {400, 300});
  rt.Step(1.f / 60.f);
  EXPECT_TRUE(button->isPressed());
  Input::Get().BeginFrame();
  // The release carries its own position without a move before it. The click is judged by where
  // the pointer lifts, but the pressed state ends either way.
  Input::Get().PointerUp(0, {10, 10});
  rt.Step(1.f / 60.f);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());

  // A full-screen overlay on top swallows the tap.
  GameObject* overlay = Box("Overlay", nullptr, {0, 0}, {0, 0}, {0, 0});
  GetRect(overlay)->Stretch();
  overlay->GetComponent<Image>()->color = {0, 0, 0, 0.5f};
  // The overlay was added after the button under the same canvas, so it lies on top. It has no
  // Button, yet its Image is enough to take the hit.
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(ui->Raycast({400, 300}), overlay);

  // An overlay that lets raycasts through (canvas group) no longer blocks.
  overlay->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 2);

  // A non-interactable button (own flag or a group above) ignores taps.
  button->interactable = false;
  Tap({400, 300});
  // The button's own flag is restored first, so the second tap is stopped by the group alone. The
  // count staying at 2 covers both taps.
  button->interactable = true;
  bgo->AddComponent<CanvasGroup>()->interactable = false;
  Tap({400, 300});
  EXPECT_EQ(clicks, 2);
}

// At a low frame rate a quick tap lands and lifts between two frames; it must still click.
TEST_F(UiFixture, ATapWithinOneFrameStillClicks) {
  int left = 0, right = 0;
  GameObject* l = Box("Left", nullptr, {0.5f, 0.5f}, {-200, 0}, {150, 80});
  GameObject* r = Box("Right", nullptr, {0.5f, 0.5f}, {200, 0}, {150, 80});
  l->AddComponent<Button>()->onClick.AddListener([&] { ++left; });
  r->AddComponent<Button>()->onClick.AddListener([&] { ++right; });
  rt.Step(1.f / 60.f);
  const Vec2 win{800, 600}, atL = GetRect(l)->ScreenCenter(), atR = GetRect(r)->ScreenCenter();
  SdlInput sdl;
  // Hands every event to SdlInput between one BeginFrame and one Step, so a down and an up in the
  // same list reach the UI in a single update. Tap can't do this, as it spends a frame on each.
  auto frame = [&](const std::vector<SDL_Event>& events) {
    Input::Get().BeginFrame();
    for (const SDL_Event& e : events) sdl.Handle(e, Input::Get(), win);
    rt.Step(1.f / 60.f);
  };
  // Mouse events carry whole pixels, so the point is cut to int.
  auto mouse = [](Uint32 type, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = int(p.x);
    e.button.y = int(p.y);
    return e;
  };
  // SDL reports touches as fractions of the window, so pixels are divided by its size: x 200 of
  // 800 becomes 0.25. Handle is given the same win to scale them back.
  auto finger = [&](Uint32 type, SDL_FingerID id, Vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = p.x / win.x;
    e.tfinger.y = p.y / win.y;
    return e;
  };

  frame({mouse(SDL_MOUSEBUTTONDOWN, atL), mouse(SDL_MOUSEBUTTONUP, atL)});
  // The empty frame gives the UI one more update, so the test accepts a release that is handled a
  // frame after the press.
  frame({});
  EXPECT_EQ(left, 1) << "mouse click within one frame";
  // Two fingers, the second landing after the first lifted: two clicks, one on each button.
  frame({finger(SDL_FINGERDOWN, 4, atL), finger(SDL_FINGERUP, 4, atL), finger(SDL_FINGERDOWN, 9, atR),
         finger(SDL_FINGERUP, 9, atR)});
  frame({});
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 1);
  // Landing on one button and lifting off it within the frame is still no click.
  frame({finger(SDL_FINGERDOWN, 5, atR), finger(SDL_FINGERUP, 5, {10, 10})});
  frame({});
  EXPECT_EQ(right, 1);
  frame({});
  // Lifted pointers have to be dropped in the end; a leftover one would still count as a touch in
  // later frames.
  EXPECT_TRUE(Input::Get().pointers().empty());
}

TEST_F(UiFixture, CapturedPointersNeverClickAndReleaseThePress) {
  GameObject* bgo = Box("Button", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 80});
  auto* button = bgo->AddComponent<Button>();
  int clicks = 0;
  button->onClick.AddListener([&] { ++clicks; });
  // Only the address is used: it names the holder of the capture, and the release further down has
  // to pass the same one.
  int ad = 0;
  Input::Get().BeginFrame();
  Input::Get().PointerDown(0, {400, 300});
  rt.Step(1.f / 60.f);
  EXPECT_TRUE(button->isPressed());
  Input::Get().SetPointerCapture(&ad, true);  // an ad opens over the screen
  Input::Get().BeginFrame();
  Input::Get().PointerUp(0, {400, 300});
  rt.Step(1.f / 60.f);
  // The press began before the capture, so without an explicit release the button would stay stuck
  // down. The later check for zero clicks covers both this lifted finger and the full tap made
  // during the capture.
  EXPECT_FALSE(button->isPressed());
  Tap({400, 300});
  EXPECT_EQ(clicks, 0);
  Input::Get().SetPointerCapture(&ad, false);
  Tap({400, 300});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, SortingOrderDecidesTheTopMostCanvas) {
  GameObject* low = Box("Low", nullptr, {0.5f, 0.5f}, {0, 0}, {100, 100});
  int lowClicks = 0, highClicks = 0;
  low->AddComponent<Button>()->onClick.AddListener([&] { ++lowClicks; });
  GameObject* other = CreateUiObject(rt, "Canvas2");
  auto* c2 = other->AddComponent<Canvas>();
  c2->scaleMode = ScaleMode::ConstantPixelSize;
  // Both boxes cover the screen centre, so sortingOrder alone picks the winner here, although this
  // canvas was created later.
  c2->sortingOrder = -1;  // below the first canvas
  GameObject* high = CreateUiObject(rt, "High", &other->transform());
  GetRect(high)->Place({0.5f, 0.5f}, {0, 0}, {100, 100});
  high->AddComponent<Image>();
  high->AddComponent<Button>()->onClick.AddListener([&] { ++highClicks; });
  Tap({400, 300});
  EXPECT_EQ(lowClicks, 1);
  // The order is changed between taps with nothing rebuilt, so the next raycast has to read the
  // new value.
  c2->sortingOrder = 5;
  Tap({400, 300});
  EXPECT_EQ(highClicks, 1);
  EXPECT_EQ(lowClicks, 1);
}

TEST_F(UiFixture, SliderToggleAndIntegerField) {
  GameObject* sgo = Box("Slider", nullptr, {0.5f, 0.5f}, {0, 0}, {400, 40});
  GameObject* fill = Box("Fill", &sgo->transform(), {0, 0}, {0, 0}, {0, 0});
  GetRect(fill)->Stretch();
  // The fill lies over the slider, so it is taken out of raycasts and the press lands on the
  // slider's own image.
  fill->GetComponent<Image>()->raycastTarget = false;
  auto* slider = sgo->AddComponent<Slider>();
  slider->fillRect = GetRect(fill);
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> seen;
  slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // The track runs from x 200 to 600. Pressing at 250 gives 1.25, rounded to 1, and ending at 450
  // gives 6.25, rounded to 6.
  Drag({250, 300}, {450, 300});  // from 12.5% to 62.5% of the track
  EXPECT_FLOAT_EQ(slider->value(), 6);
  ASSERT_FALSE(seen.empty());
  // The press itself already sets the value: the first move, to 290, would give 2.25 and so report
  // 2.
  EXPECT_FLOAT_EQ(seen.front(), 1);
  ui->Layout();
  Vec2 mn, mx;
  GetRect(fill)->ScreenBounds(mn, mx);
  // Value 6 of 10 fills 60% of the 400 wide track, which is 240.
  EXPECT_NEAR(mx.x - mn.x, 240, 1e-3f);

  GameObject* t1 = Box("T1", nullptr, {0, 1}, {50, -50}, {40, 40});
  GameObject* t2 = Box("T2", nullptr, {0, 1}, {150, -50}, {40, 40});
  auto* group = canvasGo->AddComponent<ToggleGroup>();
  auto* a = t1->AddComponent<Toggle>();
  auto* b = t2->AddComponent<Toggle>();
  // b is switched off before either toggle joins, so the group never starts with two on.
  b->SetIsOnWithoutNotify(false);
  a->SetGroup(group);
  b->SetGroup(group);
  Tap({150, 50});
  EXPECT_TRUE(b->isOn());
  EXPECT_FALSE(a->isOn());
  Tap({150, 50});  // the group keeps one on
  EXPECT_TRUE(b->isOn());

  GameObject* fgo = Box("Field", nullptr, {0.5f, 0}, {0, 60}, {200, 40});
  GameObject* tgo = CreateUiObject(rt, "Text", &fgo->transform());
  GetRect(tgo)->Stretch();
  auto* text = tgo->AddComponent<Text>();
  auto* field = fgo->AddComponent<InputField>();
  field->textComponent = text;
  field->contentType = ContentType::IntegerNumber;
  field->characterLimit = 3;
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  ui->TypeText("1");  // not focused yet: ignored
  Tap({400, 540});
  EXPECT_TRUE(field->isFocused());
  // The 4 is kept, the letter dropped, the minus dropped because it is not the first character,
  // and the 2 kept. From "07" the 0 makes three characters and the 7 is over characterLimit,
  // leaving "420".
  ui->TypeText("4a-2");
  ui->TypeText("07");
  EXPECT_EQ(field->text(), "420");
  // Keys typed on a keyboard arrive through the input state.
  Input::Get().BeginFrame();
  Input::Get().SetKey("Backspace", true);
  rt.Step(1.f / 60.f);
  Input::Get().BeginFrame();
  // The key is let go in a new frame, so the Tap below doesn't run with Backspace still held and
  // delete another digit.
  Input::Get().SetKey("Backspace", false);
  EXPECT_EQ(field->text(), "42");
  Tap({10, 300});  // a tap elsewhere ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "42");
  // Text set from code goes through the same filter and needs no focus. The minus leads this time,
  // so it stays.
  field->SetText("-5x9");
  EXPECT_EQ(field->text(), "-59");
}

TEST_F(UiFixture, GridPlacesCellsInRows) {
  GameObject* g = Box("Grid", nullptr, {0, 1}, {0, 0}, {400, 400});
  // Puts the grid's top-left corner on the screen's, so screen bounds can be compared directly
  // with padding and cell offsets.
  GetRect(g)->pivot = {0, 1};
  auto* grid = g->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 20};
  // The checks below show that the first value pads the left side and the third the top.
  grid->padding = {5, 0, 7, 0};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  std::vector<GameObject*> cells;
  // The 1x1 size is a throwaway: the grid overwrites it with cellSize, as the width check of 100
  // shows. Seven cells in three columns need three rows.
  for (int i = 0; i < 7; ++i) cells.push_back(Box("Cell", &g->transform(), {0, 0}, {0, 0}, {1, 1}));
  ui->Layout();
  EXPECT_EQ(grid->rows(), 3);
  Vec2 mn, mx;
  GetRect(cells[4])->ScreenBounds(mn, mx);  // row 1, column 1
  // Index 4 is row 4 / 3 = 1 and column 4 % 3 = 1. One column step is 100 + 10 and one row step is
  // 50 + 20, each added to its padding.
  EXPECT_NEAR(mn.x, 5 + 110, 1e-3f);
  EXPECT_NEAR(mn.y, 7 + 70, 1e-3f);
  EXPECT_NEAR(mx.x - mn.x, 100, 1e-3f);
  cells[0]->SetActive(false);  // inactive children leave no gap
  ui->Layout();
  GetRect(cells[1])->ScreenBounds(mn, mx);
  EXPECT_NEAR(mn.x, 5, 1e-3f);
  grid->constraint = GridConstraint::Flexible;
  ui->Layout();
  // One spacing is added to the free width because the last column has no gap after it; 405 / 110
  // is 3.68, rounded down.
  EXPECT_EQ(grid->columns(), 3);  // (400 - 5 + 10) / 110
}

TEST_F(UiFixture, RadialFillSoftMaskAndTextReachTheDrawData) {
  GameObject* pie = Box("Pie", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 200});
  auto* img = pie->GetComponent<Image>();
  img->type = ImageType::Filled;
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 2;  // top
  img->fillAmount = 0.25f;
  img->fillClockwise = true;
  img->color = {1, 0, 0, 1};
  rt.Step(1.f / 60.f);
  // A clockwise quarter from the top covers the upper-right quadrant only.
  ui->Layout();
  auto poly = img->FillPolygon(GetRect(pie)->rect());
  // The polygon is in the rect's local space, with the centre at 0 and y upwards, so the
  // upper-right quadrant has no negative coordinates.
  for (Vec2 p : poly) {
    EXPECT_GE(p.x, -1e-3f);
    EXPECT_GE(p.y, -1e-3f);
  }
  img->fillAmount = 0.7f;
  poly = img->FillPolygon(GetRect(pie)->rect());
  bool lowerLeft = false;
  // 0.7 of a turn is 252 degrees clockwise from the top. That passes the lower-left corner at 225
  // degrees, so the corner has to appear as a vertex.
  for (Vec2 p : poly) lowerLeft |= p.x < -50 && p.y < -50;
  EXPECT_TRUE(lowerLeft);

  // A card under a soft mask: vertices at the mask's edge fade out.
  GameObject* maskGo = CreateUiObject(rt, "Mask", &canvasGo->transform());
  GetRect(maskGo)->Place({0, 0}, {100, 100}, {200, 100});
  maskGo->AddComponent<RectMask2D>()->softness = {40, 0};
  // The card is 400 wide in a mask 200 wide and overhangs it by 100 on both sides, so the edges
  // that fade are the mask's and not its own.
  GameObject* card = Box("Card", &maskGo->transform(), {0.5f, 0.5f}, {0, 0}, {400, 100});
  card->GetComponent<Image>()->color = {0, 1, 0, 1};
  GameObject* label = CreateUiObject(rt, "Label", &canvasGo->transform());
  GetRect(label)->Place({0.5f, 1}, {0, -40}, {400, 60});
  auto* text = label->AddComponent<Text>();
  text->text = "Score <color=#FFD23F>★ 12</color>";
  text->fontSize = 32;
  rt.Step(1.f / 60.f);
  ImDrawData* dd = engine::imgui::DrawData();
  ASSERT_NE(dd, nullptr);
  ASSERT_GE(dd->CmdListsCount, 1);
  int faded = 0, solidGreen = 0, gold = 0;
  for (int l = 0; l < dd->CmdListsCount; ++l)
    for (auto& v : dd->CmdLists[l]->VtxBuffer) {
      ImU32 c = v.col;
      // ImGui packs red into the lowest byte and alpha into the highest. Pure green marks the
      // card, as the pie is red and the label uses other colours.
      int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF, a = (c >> 24) & 0xFF;
      if (g == 255 && r == 0 && b == 0) {
        if (a < 255) ++faded;
        if (a == 255) ++solidGreen;
        // Nothing of the card is drawn with full alpha at the mask's left edge.
        if (std::abs(v.pos.x - 100) < 1) {
          EXPECT_EQ(a, 0);
        }
      }
      if (r == 0xFF && g == 0xD2 && b == 0x3F) ++gold;
    }
  EXPECT_GT(faded, 0);
  EXPECT_GT(solidGreen, 0);
  // A glyph quad has four vertices, so more than four means at least two glyphs took the tag's
  // colour.
  EXPECT_GT(gold, 4);  // the coloured run of the label became glyph quads
  EXPECT_GT(ui->lastVertexCount(), 20u);
  EXPECT_EQ(StripRichText(text->text), "Score ★ 12");
}

// A square picture under a round mask: nothing is drawn past the circle, the rim reaches it, and a
// tap in a corner of the square misses.
TEST_F(UiFixture, RoundMaskKeepsASquarePictureInsideItsCircle) {
  GameObject* go = Box("Portrait", nullptr, {0.5f, 0.5f}, {0, 0}, {200, 200});
  go->GetComponent<Image>()->color = {0, 0, 1, 1};
  go->AddComponent<RoundMask>();
  rt.Step(1.f / 60.f);
  ImDrawData* dd = engine::imgui::DrawData();
  ASSERT_NE(dd, nullptr);
  const Vec2 centre(400, 300);
  float farthest = 0;
  int drawn = 0;
  for (int l = 0; l < dd->CmdListsCount; ++l)
    for (auto& v : dd->CmdLists[l]->VtxBuffer) {
      ImU32 c = v.col;
      // Picks out the portrait by its pure blue and ignores alpha, so faded vertices on the rim
      // are measured too.
      if ((c & 0xFF) != 0 || ((c >> 8) & 0xFF) != 0 || ((c >> 16) & 0xFF) != 255) continue;
      ++drawn;
      farthest = std::max(farthest, glm::length(Vec2(v.pos.x, v.pos.y) - centre));
    }
  // A plain quad has four vertices; more than 24 shows that the outline was really rounded.
  EXPECT_GT(drawn, 24);
  // The radius is 100, half the size. An uncut corner of the square would be 141 from the centre.
  EXPECT_LE(farthest, 100.5f) << "the square shows past its circle";
  EXPECT_GE(farthest, 99.f) << "the picture fills its circle";
  EXPECT_EQ(ui->Raycast(centre), go);
  // (-92, -92) is inside the square but about 130 from the centre, so outside the circle. (-92, 0)
  // is only 92 away and hits.
  EXPECT_EQ(ui->Raycast(centre + Vec2(-92, -92)), nullptr) << "a tap in the square's corner";
  EXPECT_EQ(ui->Raycast(centre + Vec2(-92, 0)), go);
}

TEST(UiRichText, ParsesTagsAndKeepsUnknownOnes) {
  auto runs = ParseRichText("a<color=#FF0000>b<b>c</b></color><x>d<color=red>e", {1, 1, 1, 0.5f}, 20);
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].text, "a");
  EXPECT_EQ(runs[1].text, "b");
  EXPECT_FLOAT_EQ(runs[1].color.r, 1);
  EXPECT_FLOAT_EQ(runs[1].color.g, 0);
  EXPECT_FLOAT_EQ(runs[1].color.a, 0.5f);  // the label's alpha carries into tagged runs
  EXPECT_TRUE(runs[2].bold);
  // An unknown tag stays as plain text and joins the run after it. The last colour tag is never
  // closed and simply lasts to the end of the string.
  EXPECT_EQ(runs[3].text, "<x>d");
  EXPECT_EQ(runs[4].text, "e");
  // A colour that isn't valid hex leaves its opening tag as text, while the closing tag is still
  // removed.
  EXPECT_EQ(StripRichText("<color=#zz0000>x</color>"), "<color=#zz0000>x");
}

TEST_F(UiFixture, MissingSpriteFallsBackVisiblyAndOnce) {
  LogCapture log;
  auto a = Sprites::Get("no-such-icon");
  auto b = Sprites::Get("no-such-icon");
  ASSERT_TRUE(a && a->pixels);
  EXPECT_EQ(a, b);
  // The capture starts before the first request, and two requests log one line: the second gets
  // the same cached fallback.
  EXPECT_EQ(log.Count("no-such-icon"), 1u);
  // Every named icon has visible pixels and transparent corners, except the solid shapes.
  for (auto& n : Sprites::Names()) {
    auto s = Sprites::Get(n);
    ASSERT_TRUE(s->pixels) << n;
    const auto& px = s->pixels->rgba;
    size_t opaque = 0;
    // Pixels are four bytes with alpha last, hence the start at 3. More than 5% of the pixels have
    // to be over half opaque.
    for (size_t i = 3; i < px.size(); i += 4) opaque += px[i] > 128;
    EXPECT_GT(opaque, px.size() / 4 / 20) << n;
    if (n != "white" && n != "rounded") {
      EXPECT_LT(px[3], 16) << n;
    }
  }
}

TEST_F(UiFixture, WidgetTweensAndDyingWidgets) {
  GameObject* go = Box("Fading", nullptr, {0.5f, 0.5f}, {0, 0}, {50, 50});
  auto* img = go->GetComponent<Image>();
  img->type = ImageType::Filled;
  img->fillAmount = 0;
  DOFillAmount(*img, 1, 0.5f).SetEase(tween::Ease::Linear);
  DOFade(*img, 0, 0.5f).SetEase(tween::Ease::Linear);
  // With linear easing, half the time gives half the value: fifteen frames are about 0.25 s of the
  // 0.5 s.
  rt.RunFrames(15);
  EXPECT_NEAR(img->fillAmount, 0.5f, 0.05f);
  EXPECT_NEAR(img->color.a, 0.5f, 0.05f);
  // Destroyed halfway through, so both tweens still point at the image and must not write to it
  // again.
  rt.Destroy(go);
  rt.RunFrames(30);  // the tweens stop with their widget
  EXPECT_EQ(tweens->ActiveCount(), 0u);

  // A widget moved to a screen position lands there.
  GameObject* coin = Box("Coin", nullptr, {0, 0}, {10, 10}, {20, 20});
  ui->Layout();
  // The target is a screen point with y downwards, though the coin is anchored to the bottom-left
  // corner. Twenty frames outlast the 0.25 s, so the final position is what gets checked.
  DOMove(*GetRect(coin), {700, 100}, 0.25f);
  rt.RunFrames(20);
  EXPECT_NEAR(GetRect(coin)->ScreenPosition().x, 700, 0.5f);
  EXPECT_NEAR(GetRect(coin)->ScreenPosition().y, 100, 0.5f);
}

TEST(UiDemoScene, BuildsAndAnswersTaps) {
  Runtime rt;
  Input::Get().Reset();
  // The size goes through Input because the scene brings its own UiSystem, which is only fetched
  // after the build.
  Input::Get().SetScreenSize({1280, 720});
  scenes::BuildUiDemo(rt);
  rt.RunFrames(3);
  auto* ui = rt.GetSystem<UiSystem>();
  ASSERT_NE(ui, nullptr);
  EXPECT_GT(ui->graphicCount(), 40u);
  EXPECT_EQ(rt.Find("OverlayPanel"), nullptr);  // inactive until opened
  // Tap the "Overlay" button, then check that the grid behind no longer takes taps.
  GameObject* btn = nullptr;
  for (auto* b : rt.FindObjectsOfType<Button>())
    if (b->gameObject().name() == "Overlay") btn = &b->gameObject();
  ASSERT_NE(btn, nullptr);
  Vec2 at = GetRect(btn)->ScreenCenter();
  Input::Get().BeginFrame();
  Input::Get().PointerDown(0, at);
  rt.Step(1.f / 60.f);
  Input::Get().BeginFrame();
  Input::Get().PointerUp(0, at);
  rt.Step(1.f / 60.f);
  rt.RunFrames(20);
  ASSERT_NE(rt.Find("OverlayPanel"), nullptr);
  // The same point that hit the button now has to hit the panel, which proves that the panel
  // covers what lies behind it.
  GameObject* hit = ui->Raycast(at);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->name(), "OverlayPanel");
  Input::Get().Reset();
}

// The window app renders the demo off screen; the picture must hold more than the clear colour.
TEST(UiDemoScene, ScreenshotShowsTheInterface) {
  testutil::Picture pic;
  std::string why;
  // Where no picture can be taken the test is skipped with the reason, not failed.
  if (!testutil::TakeScreenshot("--scene UiDemo", 20, pic, &why)) GTEST_SKIP() << why;
  const int w = pic.w, h = pic.h;
  // The left panel is dark navy, the title and labels are near white, the buttons saturated.
  int dark = 0, bright = 0, green = 0, red = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = pic.at(x, y);
      int r = p[0], g = p[1], b = p[2];
      if (x < w / 2 && r < 45 && g < 50 && b > 30 && b < 80) ++dark;
      if (r > 230 && g > 230 && b > 230) ++bright;
      if (g > 140 && r < 90 && b < 110) ++green;
      if (r > 190 && g < 80 && b < 60) ++red;
    }
  // Dark pixels are counted in the left half only, so an eighth of the picture means a quarter of
  // that half. The four colour ranges don't overlap, so no pixel counts twice.
  EXPECT_GT(dark, w * h / 8) << "panel";
  EXPECT_GT(bright, 500) << "text";
  EXPECT_GT(green, 2000) << "play button";
  EXPECT_GT(red, 2000) << "boom button";
}
