/*
 * Builds the sprint button's object tree in code and wires its components together. The root
 * carries the disc and the button; the rings, fill, caption and timer text are its children.
 * BoosterTImer receives the visuals, SpeedBooster receives the button, player and onboarding
 * variable, and the two point at each other.
 */
#include "input/SprintButton.h"

#include "architecture/db/DBInt.h"
#include "combatants/PlayerController.h"
#include "combatants/SprintBooster.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/ui/Ui.h"

using namespace engine;

SpeedBooster* BuildSprintButton(Runtime& rt, Transform* parent, PlayerController* player,
                                std::shared_ptr<BaseArchitecture::Variables::DBInt> onBoardingLevel) {
  // Shared by the root and the widths of both text boxes, so these change together; the text
  // heights, offsets and font sizes are separate numbers to adjust by hand.
  constexpr float kSize = 190;
  GameObject* root = ui::CreateUiObject(rt, "SprintButton", parent);
  ui::GetRect(root)->Place({1, 0}, {-140, 480}, {kSize, kSize});  // just above the fire button

  // Rings cover the whole root, so they are kept out of raycasts to leave taps to the button.
  auto ring = [&](const char* name) {
    GameObject* go = ui::CreateUiObject(rt, name, &root->transform());
    ui::GetRect(go)->Stretch();
    auto* img = go->AddComponent<ui::Image>();
    img->SetSprite("ring");
    img->color = Color(0.55f, 0.95f, 1.f, 1.f);
    img->raycastTarget = false;
    return img;
  };
  ui::Image* first = ring("PulseRing1");
  ui::Image* second = ring("PulseRing2");

  auto* back = root->AddComponent<ui::Image>();
  back->SetSprite("circle");
  back->color = Color(0.06f, 0.1f, 0.18f, 0.75f);
  auto* button = root->AddComponent<ui::Button>();
  button->targetGraphic = back;

  GameObject* fillGo = ui::CreateUiObject(rt, "Fill", &root->transform());
  ui::GetRect(fillGo)->Stretch(12);
  auto* fill = fillGo->AddComponent<ui::Image>();
  fill->SetSprite("circle");
  fill->type = ui::ImageType::Filled;
  fill->fillMethod = ui::FillMethod::Radial360;
  fill->fillOrigin = 2;
  fill->color = Color(0.2f, 0.8f, 1.f, 0.9f);
  fill->raycastTarget = false;

  GameObject* label = ui::CreateUiObject(rt, "Label", &root->transform());
  ui::GetRect(label)->Place({0.5f, 0.5f}, {0, -58}, {kSize, 40});
  auto* caption = label->AddComponent<ui::Text>();
  caption->text = "SPRINT";
  caption->fontSize = 26;
  caption->bold = true;
  caption->color = Color(1, 1, 1, 0.95f);

  GameObject* textGo = ui::CreateUiObject(rt, "Timer", &root->transform());
  ui::GetRect(textGo)->Place({0.5f, 0.5f}, {0, 8}, {kSize, 90});
  auto* timerText = textGo->AddComponent<ui::Text>();
  timerText->fontSize = 64;
  timerText->bold = true;
  timerText->color = Color(1, 1, 1, 1);

  auto* timer = root->AddComponent<BoosterTImer>();
  timer->fillImage = fill;
  timer->timerText = timerText;
  // Each ring is handed over as both transform and image; the two must come from the same ring.
  timer->firstTransform = &first->transform();
  timer->firstImage = first;
  timer->secondTransform = &second->transform();
  timer->secondImage = second;
  auto* booster = root->AddComponent<SpeedBooster>();
  booster->booster = button;
  booster->timer = timer;
  booster->playerController = player;
  booster->onBoardingLevel = std::move(onBoardingLevel);
  // Set last because the timer is created before the SpeedBooster it points back to.
  timer->booster = booster;
  return booster;
}
