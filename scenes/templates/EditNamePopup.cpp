/*
 * Builds the popup in which a player types a new name, and registers its build function under a
 * path. The tree is a full-screen backdrop holding one card, and an EditNameHandler on the root
 * does the work. The build function creates the widgets first, then gives the handler the field,
 * the counter, the message line, the profile and the events it needs. Taps on the close and save
 * buttons reach the handler through a Ref that is tested before use.
 */
#include "scenes/templates/EditNamePopup.h"

#include <string>

#include "architecture/events/GameEvent.h"
#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RoundMask.h"
#include "engine/ui/Ui.h"
#include "frontend/EditNameHandler.h"
#include "progression/AvatarData.h"
#include "progression/CharactersData.h"
#include "progression/PlayerInventoryManager.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using ui_build::Icon;
using ui_build::Label;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;
namespace palette = ui_build::palette;

namespace {

using ui_build::palette::kPanel;
const Color kField{0.94f, 0.95f, 0.98f, 1.f};
const Color kInk{0.1f, 0.12f, 0.2f, 1.f};
const Color kHint{0.5f, 0.54f, 0.62f, 1.f};
const Color kRefusal{1.f, 0.55f, 0.45f, 1.f};
using ui_build::palette::kRed;

GameObject* EditNamePopup(Runtime& rt) {
  auto& assets = rt.assets();
  GameObject* root = Stretch(rt, "EditName", nullptr);
  Image* backdrop = root->AddComponent<Image>();  // swallows taps meant for the menu under it
  backdrop->color = {0.02f, 0.03f, 0.06f, 0.6f};
  auto* handler = root->AddComponent<EditNameHandler>();
  // Copied into both button listeners, so a tap after the handler has gone does nothing instead of
  // using a dead pointer.
  Ref<EditNameHandler> self(handler);

  Image* card = Panel(rt, "Card", &root->transform(), {0.5f, 0.5f}, {0, 10}, {660, 440}, kPanel, 36);
  Transform* c = &card->transform();
  Label(rt, "Title", c, "YOUR NAME", 54, {0.5f, 1.f}, {0, -54}, {460, 72}, palette::kCream);

  Button* close = PillButton(rt, "Close", c, {1, 1}, {-48, -48}, {64, 64}, kRed);
  // With a centred pivot the offset of -48 names the button's middle, so a 64-wide button keeps 48
  // - 32 = 16 units from the card's top and right edges.
  GetRect(&close->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {32, 32});
  close->onClick.AddListener([self] {
    if (auto* h = self.get()) h->CloseEditName();
  });

  // The portrait of the character the player plays, in a ring.
  Image* ring = Icon(rt, "AvatarRing", c, "circle", {0.5f, 0.5f}, {-222, 34}, {132, 132}, palette::kOrange);
  // The portrait is 100 across inside a ring of 132, which leaves a 16-unit orange band. It starts
  // as a plain circle; AvatarData gets this same Image to put the character on.
  Image* portrait = Icon(rt, "Avatar", &ring->transform(), "circle", {0.5f, 0.5f}, {0, 0}, {100, 100});
  portrait->gameObject().AddComponent<RoundMask>();
  auto* avatar = portrait->gameObject().AddComponent<AvatarData>();
  avatar->avatarImage = portrait;
  avatar->charactersData = assets.Get<CharactersData>("Characters");
  avatar->playerInventoryManager = assets.Get<PlayerInventoryManager>("StartingProfile");
  avatar->updateCurrentCharacter = assets.Get<BaseArchitecture::Events::GameEventWithInt>("Events/updateCurrentCharacter");

  // The field: tap (or click) it to type; the keyboard types into it while it has the caret.
  Image* fieldBg = Panel(rt, "NameField", c, {0.5f, 0.5f}, {66, 34}, {400, 88}, kField, 22);
  // The InputField sits on the panel's own object and uses that panel as its target graphic, so
  // the whole 400 by 88 box is the field.
  auto* field = fieldBg->gameObject().AddComponent<InputField>();
  field->targetGraphic = fieldBg;
  Text* typed = Label(rt, "Text", &fieldBg->transform(), "", 38, {0.5f, 0.5f}, {0, 0}, {368, 80}, kInk, 0);
  typed->alignment = TextAnchor::MiddleLeft;
  // Long names shrink from size 38 down to 20 to fit the 368-wide box, which leaves 16 units of
  // margin on each side.
  typed->bestFit = true;
  typed->minSize = 20;
  // Same box and alignment as the typed text, so the hint stands just where the name will appear.
  // Keep the two boxes equal when resizing the field.
  Text* placeholder = Label(rt, "Placeholder", &fieldBg->transform(), "Tap to type a name", 32, {0.5f, 0.5f}, {0, 0},
                            {368, 80}, kHint, 0);
  placeholder->alignment = TextAnchor::MiddleLeft;
  placeholder->bold = false;
  field->textComponent = typed;
  field->placeholder = placeholder;
  handler->playerName = field;

  Text* counter = Label(rt, "Counter", c, "", 24, {0.5f, 0.5f}, {226, -22}, {120, 32}, kHint, 0);
  counter->alignment = TextAnchor::MiddleRight;
  handler->counter = counter;
  Text* message = Label(rt, "Message", c, "", 28, {0.5f, 0.5f}, {0, -58}, {600, 40}, kRefusal, 0);
  // Counter and message both start empty; their words come from the handler, not from this
  // template.
  handler->message = message;

  Button* save = PillButton(rt, "Save", c, {0.5f, 0.f}, {0, 36}, {300, 92}, palette::kGreen);
  Label(rt, "Caption", &save->transform(), "SAVE", 46, {0.5f, 0.5f}, {0, 0}, {300, 92});
  save->onClick.AddListener([self] {
    if (auto* h = self.get()) h->OnNameChange();
  });

  // The same asset key as the portrait's profile above; the two must stay alike, or the popup
  // would show one profile and rename another.
  handler->playerInventoryManager = assets.Get<PlayerInventoryManager>("StartingProfile");
  handler->onPlayerNameShow = assets.Get<BaseArchitecture::Events::GameEvent>("Events/onPlayerNameShow");
  handler->menuCharacterToggle = assets.Get<BaseArchitecture::Events::GameEventWithBool>("Events/menuCharacterToggle");

  // Shrink first, then tween back to full size. Only the card pops; the backdrop covers the whole
  // screen from the start.
  card->transform().SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  tween::DOScale(card->transform(), 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);
  return root;
}

}  // namespace

void RegisterEditNamePopup() { Templates::Register(edit_name_paths::EditName, EditNamePopup); }

}  // namespace scenes
