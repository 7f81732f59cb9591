/*
 * Builds a small scene for trying ads, whose panel draws its own buttons and reads taps itself.
 * The builder installs the services and creates the ads manager before the panel, because the
 * panel's handlers reach ads through the shared MediationHandler::Instance. Each frame Update
 * turns a lifted pointer into a button action, or starts the rewarded ad after a quiet wait. Draw
 * shows the same buttons, the coins and the recent messages that the actions leave behind.
 */
#include "scenes/demos/AdsDemo.h"

#include <imgui.h>

#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "services/AdService.h"
#include "services/AdsSettings.h"
#include "services/AnalyticsHandler.h"
#include "services/AnalyticsPaidEvents.h"
#include "services/GameEvents.h"
#include "services/LocalAdNetwork.h"
#include "services/MediationAdsManager.h"
#include "services/MediationConsent.h"
#include "services/ServicesSystem.h"

namespace scenes {
using namespace engine;

namespace {
// The cast gives null when the installed service is another kind or absent; the answer is then
// false and taps go through.
bool AdOnScreen() {
  auto* net = dynamic_cast<services::LocalAdNetwork*>(services::Ads());
  return net && (net->IsShowingAd() || net->consentDialogOpen());
}

void BuildAdsDemo(Runtime& rt) {
  services::Install(rt, {});  // no-op when the app already did

  GameObject* cam = rt.CreateObject("Main Camera");
  cam->SetTag("MainCamera");
  auto* c = cam->AddComponent<Camera>();
  c->clearFlags = CameraClear::SolidColor;
  c->backgroundColor = {0.12f, 0.14f, 0.2f, 1.f};

  GameObject* analytics = rt.CreateObject("Analytics");
  analytics->AddComponent<AnalyticsHandler>();
  analytics->AddComponent<AnalyticsPaidEvents>();

  MediationAdsManager::Create(rt);

  GameObject* panel = rt.CreateObject("AdsDemoPanel");
  panel->SetActive(false);  // revealed once the ad service is up, as the splash is
  panel->AddComponent<AdsDemoPanel>();
  // The consent component gets the inactive panel through gdpr; nothing in this builder switches
  // the panel on.
  rt.CreateObject("MediationConsent")->AddComponent<MediationConsent>()->gdpr = panel;
}
}  // namespace

void RegisterAdsDemo(Runtime& rt) {
  SceneDefinition def;
  def.build = [](Runtime& r) { BuildAdsDemo(r); };
  rt.scenes().Register("AdsDemo", std::move(def));
}

void AdsDemoPanel::Start() {
  if (auto* m = MediationHandler::Instance) {
    m->LoadRewardedVideo();
    m->LoadInterstitial();
  }
  Say("ad service ready; loading ads");
}

// The drawer's lambda captures this, so OnDisable has to remove it before the panel can go away.
void AdsDemoPanel::OnEnable() { drawer_ = imgui::AddDrawer(50, [this] { Draw(); }); }
void AdsDemoPanel::OnDisable() { imgui::RemoveDrawer(drawer_); }

// Newest goes first, so the seventh message pushes out the oldest.
void AdsDemoPanel::Say(std::string text) {
  messages.push_front(std::move(text));
  if (messages.size() > 6) messages.pop_back();
}

// Computes the layout afresh on each call, so Draw and Update agree as long as both pass the same
// screen size. On 800 by 600 the width is min(420, 640) = 420, giving x from 190 to 610, with rows
// starting at y 180, 250, 320 and 390. A screen 400 wide gives 320 instead.
std::vector<AdsDemoPanel::Button> AdsDemoPanel::ButtonsFor(Vec2 screen) const {
  std::vector<Button> b = {{"Watch rewarded ad (+50 coins)", &AdsDemoPanel::WatchRewarded},
                           {"Show interstitial", &AdsDemoPanel::ShowInterstitial},
                           {banner_ ? "Remove banner" : "Show banner", &AdsDemoPanel::ToggleBanner},
                           {"Privacy choices", &AdsDemoPanel::PrivacyChoices}};
  float w = std::min(420.f, screen.x * 0.8f), h = 56, gap = 14;
  float y = screen.y * 0.3f;
  for (auto& x : b) {
    x.min = {(screen.x - w) * 0.5f, y};
    x.max = {(screen.x + w) * 0.5f, y + h};
    y += h + gap;
  }
  return b;
}

void AdsDemoPanel::Update() {
  auto* m = MediationHandler::Instance;
  if (!m || AdOnScreen()) return;
  auto& in = Input::Get();
  for (auto& p : in.pointers()) {
    // A tap counts on release, and only the release position matters.
    if (p.phase != PointerPhase::Ended) continue;
    for (auto& b : ButtonsFor(in.screenSize()))
      if (p.position.x >= b.min.x && p.position.x <= b.max.x && p.position.y >= b.min.y && p.position.y <= b.max.y) {
        // Any button hit, even one whose ad is not ready, cancels the automatic showing for good.
        tapped_ = true;
        (this->*b.action)();
        return;
      }
  }
  // Adds up only frames in which the ad is ready and nothing covers the screen, in unscaled time
  // so that a changed time scale does not stretch the wait.
  if (m->IsRewardedAdReady()) readyFor_ += Time::unscaledDeltaTime();
  if (!tapped_ && !autoPlayed_ && autoPlayAfter >= 0 && readyFor_ > autoPlayAfter) {
    // Set before the call, so the automatic attempt happens once whatever comes of it.
    autoPlayed_ = true;
    Say("nobody tapped: playing the rewarded ad");
    WatchRewarded();
  }
}

// When no ad is ready this only asks for one; the user has to tap again once it has loaded.
void AdsDemoPanel::WatchRewarded() {
  auto* m = MediationHandler::Instance;
  if (!m) return;
  if (!m->IsRewardedAdReady()) {
    Say("Ad Not Available");
    m->LoadRewardedVideo();
    return;
  }
  m->SetRewardedPlacement(RewardedPlacement::FreeCoins);
  // The panel outlives the ad: it is only destroyed with the scene.
  Ref<AdsDemoPanel> self(this);
  // Coins are paid in the callback, not here. It holds a Ref and tests it on arrival, so a reward
  // that finds no panel is dropped.
  m->ShowRewardedVideo([self] {
    if (auto* p = self.get()) {
      p->coins += 50;
      p->Say("rewarded: +50 coins");
    }
  });
}

void AdsDemoPanel::ShowInterstitial() {
  auto* m = MediationHandler::Instance;
  if (!m) return;
  if (!m->IsInterstitialAdReady()) {
    Say("interstitial not loaded yet");
    m->LoadInterstitial();
    return;
  }
  m->ShowInterstitial();
}

void AdsDemoPanel::ToggleBanner() {
  // The banner calls are made on the concrete manager. With another handler, or none, the cast is
  // null and banner_ keeps its value, so the label does not change.
  auto* m = dynamic_cast<MediationAdsManager*>(MediationHandler::Instance);
  if (!m) return;
  banner_ = !banner_;
  if (banner_) m->InitializeBannerAds();
  else m->RemoveBannerAds();
}

void AdsDemoPanel::PrivacyChoices() { GameEvents::OnUpdateGameConsent(); }

void AdsDemoPanel::Draw() {
  ImGuiIO& io = ImGui::GetIO();
  Vec2 screen{io.DisplaySize.x, io.DisplaySize.y};
  auto* dl = ImGui::GetForegroundDrawList();
  ImFont* f = ImGui::GetFont();
  auto centred = [&](Vec2 a, Vec2 b, float size, ImU32 col, const std::string& t) {
    // FLT_MAX turns wrapping off, so the measured size is that of a single line.
    ImVec2 ts = f->CalcTextSizeA(size, FLT_MAX, 0, t.c_str());
    dl->AddText(f, size, ImVec2((a.x + b.x - ts.x) * 0.5f, (a.y + b.y - ts.y) * 0.5f), col, t.c_str());
  };
  centred({0, screen.y * 0.08f}, {screen.x, screen.y * 0.16f}, 34, IM_COL32_WHITE, "Ads demo");
  auto* m = MediationHandler::Instance;
  std::string status = "coins: " + std::to_string(coins) + "    rewarded ad: " +
                       (m && m->IsRewardedAdReady() ? "ready" : "loading") +
                       "    interstitial: " + (m && m->IsInterstitialAdReady() ? "ready" : "loading");
  centred({0, screen.y * 0.18f}, {screen.x, screen.y * 0.24f}, 18, IM_COL32(220, 225, 235, 255), status);
  for (auto& b : ButtonsFor(screen)) {
    dl->AddRectFilled(ImVec2(b.min.x, b.min.y), ImVec2(b.max.x, b.max.y), IM_COL32(60, 110, 200, 255), 12.f);
    centred(b.min, b.max, 20, IM_COL32_WHITE, b.label);
  }
  // Starts below the buttons: 4 rows of 56 + 14 = 70, plus 20. It repeats the figures in
  // ButtonsFor, so a change to the button count, height or gap there must be made here too.
  float y = screen.y * 0.3f + 4 * 70 + 20;
  for (auto& msg : messages) {
    centred({0, y}, {screen.x, y + 22}, 16, IM_COL32(190, 200, 215, 255), msg);
    y += 24;
  }
}

}  // namespace scenes
