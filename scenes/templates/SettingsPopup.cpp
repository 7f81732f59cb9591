/*
 * Builds the settings popup in code: a full-screen root with the SettingsHandler, a frame that
 * scales with the canvas, and inside it the settings card and a separate display card. Buttons
 * only forward presses to the handler, which in turn is given the marks, labels and persisted
 * variables it works on. Those handler fields are filled while the tree is built, before the root
 * is returned. Registration just hands the builder to Templates.
 */
#include "scenes/templates/SettingsPopup.h"

#include <string>

#include "architecture/db/DBBool.h"
#include "architecture/events/GameEventWithParam.h"
#include "engine/core/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "frontend/SettingsHandler.h"
#include "frontend/Toast.h"
#include "scenes/templates/DisplaySettingsCard.h"
#include "scenes/templates/UiBuild.h"

namespace scenes {
using namespace engine;
using namespace engine::ui;
using ui_build::Icon;
using ui_build::Panel;
using ui_build::PillButton;
using ui_build::Stretch;
namespace palette = ui_build::palette;

namespace {

using ui_build::palette::kPanel;
const Color kRow{0.16f, 0.2f, 0.3f, 1.f};
using ui_build::palette::kRed;
const Color kMuted{0.7f, 0.75f, 0.85f, 1};

// Shortens the shared label call for this popup: cream text by default, and the outline flag
// becomes a width of 2 or 0.
Text* Label(Runtime& rt, const std::string& name, Transform* parent, const std::string& text, float size, Vec2 anchor,
            Vec2 pos, Vec2 box, Color c = palette::kCream, bool outline = true) {
  return ui_build::Label(rt, name, parent, text, size, anchor, pos, box, c, outline ? 2.f : 0.f);
}

// Unlike the text box, which is centred in the pill, the pill itself takes the caller's anchor, so
// pos counts from that point of the parent. A height of 62 gives a caption of about size 27,
// matching the OFF face.
Button* CaptionedPill(Runtime& rt, const std::string& name, Transform* parent, const std::string& caption, Vec2 anchor,
                      Vec2 pos, Vec2 size, Color c) {
  Button* b = PillButton(rt, name, parent, anchor, pos, size, c);
  Label(rt, "Text", &b->transform(), caption, size.y * 0.44f, {0.5f, 0.5f}, {0, 0}, size, Color::White());
  return b;
}

// Laid out for a canvas 720 units high (the menu's); on a taller one (the match's) the frame
// grows to the same share of the screen.
class FitToCanvasHeight : public Component {
 public:
  static constexpr float kDesignHeight = 720;
  // The popup is built without a parent, so the canvas can be looked up only once it has been
  // placed, hence Start. A reference height of 1080 gives a scale of 1.5. Without a canvas the
  // scale is 1, and a height of zero or less leaves it unchanged.
  void Start() override {
    auto* canvas = GetComponentInParent<Canvas>();
    float h = canvas ? canvas->referenceResolution.y : kDesignHeight;
    if (h > 0) transform().SetLocalScale(Vec3(h / kDesignHeight, h / kDesignHeight, 1));
  }
};

// A row with a heading on the left and an ON switch on the right; the switch's OFF face lies
// over it and is what the handler shows or hides.
Button* SwitchRow(Runtime& rt, Transform* card, const std::string& name, const std::string& heading, float y,
                  GameObject*& offMark) {
  // The switch is a child of this row, and the OFF face a child of the switch. Code that resizes
  // the row through the returned button relies on that nesting.
  Image* row = Panel(rt, name + "Row", card, {0.5f, 0.5f}, {0, y}, {500, 84}, kRow, 24);
  Text* h = Label(rt, "Heading", &row->transform(), heading, 36, {0, 0.5f}, {30, 0}, {240, 64});
  h->alignment = TextAnchor::MiddleLeft;
  Button* sw = CaptionedPill(rt, name, &row->transform(), "ON", {1, 0.5f}, {-20, 0}, {150, 62}, palette::kGreen);
  Image* off = Panel(rt, "Off", &sw->transform(), {0.5f, 0.5f}, {0, 0}, {150, 62}, kRed, 31);
  off->raycastTarget = false;  // the press goes to the switch under it
  Label(rt, "Text", &off->transform(), "OFF", 27, {0.5f, 0.5f}, {0, 0}, {150, 62}, Color::White());
  // Handed back by reference because the return value is already the button; the caller must pass
  // it on to the handler.
  offMark = &off->gameObject();
  return sw;
}

GameObject* SettingsPopup(Runtime& rt) {
  auto& assets = rt.assets();
  GameObject* root = Stretch(rt, "Settings", nullptr);
  auto* handler = root->AddComponent<SettingsHandler>();
  Image* backdrop = root->AddComponent<Image>();  // swallows taps meant for what lies under it
  backdrop->color = {0.02f, 0.03f, 0.06f, 0.6f};
  // The frame holds the canvas scale and the card the opening tween. On one object the two would
  // overwrite each other's scale.
  GameObject* frame = ui_build::Box(rt, "Frame", &root->transform(), {0.5f, 0.5f}, {0, 0}, {580, 640});
  frame->AddComponent<FitToCanvasHeight>();

  Image* card = Panel(rt, "Card", &frame->transform(), {0.5f, 0.5f}, {0, 0}, {580, 640}, kPanel, 32);
  Transform* c = &card->transform();
  Label(rt, "Title", c, "SETTINGS", 56, {0.5f, 1.f}, {0, -56}, {420, 76});
  // Listeners hold this Ref, not the raw pointer, and skip the call when get() returns null.
  Ref<SettingsHandler> self(handler);

  Button* close = PillButton(rt, "Close", c, {1, 1}, {-50, -50}, {64, 64}, kRed);
  // With the pivot in the centre, the button's middle sits 50 units in from the card's corner,
  // which leaves 18 units between its edges and the card's.
  GetRect(&close->gameObject())->pivot = {0.5f, 0.5f};
  Icon(rt, "Icon", &close->transform(), "close", {0.5f, 0.5f}, {0, 0}, {32, 32});
  close->onClick.AddListener([self] {
    if (auto* h = self.get()) h->Close();
  });

  GameObject* musicOff = nullptr;
  GameObject* soundOff = nullptr;
  SwitchRow(rt, c, "Music", "MUSIC", 150, musicOff)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->MusicControls();
  });
  SwitchRow(rt, c, "Sound", "SOUND", 52, soundOff)->onClick.AddListener([self] {
    if (auto* h = self.get()) h->SoundControl();
  });
  // Must follow both SwitchRow calls, which fill these pointers; before them they are null.
  handler->musicOff = musicOff;
  handler->soundOff = soundOff;
  // Colour-vision aid: a row under the others, the card taller by one row.
  GameObject* colourAidOff = nullptr;
  // The frame grows from 640 to 720, exactly kDesignHeight, so after scaling it takes the full
  // canvas height. Another row would need space from the existing ones.
  GetRect(frame)->sizeDelta.y += 80;
  GetRect(&card->gameObject())->sizeDelta.y += 80;
  Button* aid = SwitchRow(rt, c, "ColourAid", "COLOUR AID", -228, colourAidOff);
  aid->onClick.AddListener([self] {
    if (auto* h = self.get()) h->ColourAidControl();
  });
  // The button's parent is the row panel. It drops from 84 to 66 high to fit between the privacy
  // pill and the toast line, and still holds the 62-high switch.
  GetRect(&aid->transform().parent()->gameObject())->sizeDelta.y = 66;
  handler->colourAidOff = colourAidOff;

  Image* ads = Panel(rt, "ConsentRow", c, {0.5f, 0.5f}, {0, -46}, {500, 84}, kRow, 24);
  // Created empty; the handler receives the label so that the consent state can be written into
  // it.
  Text* state = Label(rt, "State", &ads->transform(), "", 24, {0, 0.5f}, {26, 0}, {290, 64});
  state->alignment = TextAnchor::MiddleLeft;
  handler->consentState = state;
  CaptionedPill(rt, "Consent", &ads->transform(), "CHANGE", {1, 0.5f}, {-20, 0}, {150, 62}, palette::kPurple)
      ->onClick.AddListener([self] {
        if (auto* h = self.get()) h->WithDrawConsent();
      });

  CaptionedPill(rt, "PrivacyPolicy", c, "PRIVACY POLICY", {0.5f, 0.5f}, {0, -148}, {340, 72}, palette::kBlue)
      ->onClick.AddListener([self] {
        if (auto* h = self.get()) h->OpenPrivacyPolicy();
      });

  Text* toast = Label(rt, "Toast", c, "", 26, {0.5f, 0.f}, {0, 78}, {540, 40}, palette::kGold);
  toast->color.a = 0;
  toast->gameObject().AddComponent<Toast>()->NoAdsText = toast;
  handler->buildVersion = Label(rt, "Version", c, "", 22, {0.5f, 0.f}, {0, 34}, {300, 36}, kMuted, false);

  handler->music = assets.Get<BaseArchitecture::Variables::DBBool>("PersistedVariables/music");
  // The sound switch is stored under the name "sfx", so the asset path differs from the field
  // name.
  handler->sound = assets.Get<BaseArchitecture::Variables::DBBool>("PersistedVariables/sfx");
  handler->menuCharacterToggle = assets.Get<BaseArchitecture::Events::GameEventWithBool>("Events/menuCharacterToggle");
  try {
    // Caught here so that a missing links asset costs only the link and not the whole popup.
    handler->privacyPolicyUrl = assets.Get<SettingsLinks>("SettingsLinks")->privacyPolicyUrl;
  } catch (const AssetError& e) {
    // The button then says it cannot open the page; the popup works otherwise.
    Log::Warningf("[Settings] privacy-policy link: {}", e.what());
  }

  // The display card stands on the left, so the close button stays at the popup's top right.
  GetRect(&card->gameObject())->anchoredPosition.x = 272;
  // Its parent is the frame, not the card, so it follows the canvas scale but takes no part in the
  // card's pop-in below.
  AddDisplaySettingsCard(rt, &frame->transform(), -302);

  Transform& t = card->transform();
  t.SetLocalScale(Vec3(0.8f, 0.8f, 1.f));
  tween::DOScale(t, 1.f, 0.22f).SetEase(tween::Ease::OutBack).SetUpdate(true);  // also over a paused match
  return root;
}

}  // namespace

// Stores the builder under the popup's path; no objects are created at this point.
void RegisterSettingsPopup() { Templates::Register(settings_paths::Settings, SettingsPopup); }

}  // namespace scenes
