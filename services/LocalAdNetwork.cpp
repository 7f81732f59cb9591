/*
 * Simulates an ad network inside the game: loads succeed or fail by settings and chance, and ads
 * are drawn with ImGui. Load, show and start-up requests mostly queue work through After, and Tick
 * runs it when due, so Tick drives nearly all events. A full-screen ad moves through its slot from
 * Loading to Ready to Showing and back to Empty, with showing_ holding the one on screen. Tick
 * then shows, rewards, pays and refreshes ads, and handles pointers last. Draw only reads this
 * state and shares its layout with the pointer code.
 */
#include "services/LocalAdNetwork.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <imgui.h>

#include "engine/core/Log.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/input/Input.h"
#include "services/DeviceReachability.h"

namespace services {
namespace {
constexpr const char* kServingNetwork = "AdNetwork Exchange";

// A negative alpha, the default, keeps the colour's own alpha.
ImU32 Col(engine::Color c, float alpha = -1) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, alpha < 0 ? c.a : alpha));
}
ImVec2 V(engine::Vec2 v) { return ImVec2(v.x, v.y); }
}  // namespace

LocalAdNetwork::LocalAdNetwork(AdsSettings settings, std::filesystem::path consentFile)
    : s_(std::move(settings)), consentFile_(std::move(consentFile)), rng_(s_.seed) {
  // The product list must not be empty: the random draws use size minus 1 as their upper bound,
  // and Draw takes an index modulo the size.
  if (s_.products.empty()) s_.products.push_back({"Orbit Gardens", "Grow a garden on a tiny planet", {}});
  if (!consentFile_.empty()) consent_ = ConsentRecord::Load(consentFile_);
  // The drawer captures this, so the destructor has to remove it before the object goes away.
  drawer_ = engine::imgui::AddDrawer(100, [this] { Draw(); });
}

LocalAdNetwork::~LocalAdNetwork() {
  engine::imgui::RemoveDrawer(drawer_);
  engine::Input::Get().SetPointerCapture(this, false);
}

// --- consent ------------------------------------------------------------------------------------

void LocalAdNetwork::SaveConsent() {
  // With an empty path, consent lasts only as long as this object.
  if (!consentFile_.empty()) consent_.Save(consentFile_);
}
void LocalAdNetwork::SetHasUserConsent(bool c) {
  // An unchanged value returns early, which spares a file write when the same flag is set at every
  // start.
  if (consent_.hasUserConsent == c) return;
  consent_.hasUserConsent = c;
  SaveConsent();
}
void LocalAdNetwork::SetDoNotSell(bool d) {
  if (consent_.doNotSell == d) return;
  consent_.doNotSell = d;
  SaveConsent();
}
// The answer from the dialog outranks the flag set by code: an answer of false with hasUserConsent
// true gives false.
bool LocalAdNetwork::IsUserConsentGiven() const { return consent_.answer.value_or(consent_.hasUserConsent); }
void LocalAdNetwork::ShowConsentFlowForExistingUser() {
  // Only the first overlay to open marks the pressed pointers as stale. If an ad or the dialog is
  // already up, presses under way may belong to it and still count.
  if (!consentDialog_ && !showing_) IgnorePointersDownNow();
  consentDialog_ = true;
}
void LocalAdNetwork::AnswerConsentDialog(bool allow) {
  if (!consentDialog_) return;
  consentDialog_ = false;
  consent_.answer = allow;
  SaveConsent();
  engine::Log::Debugf("Ads: the player {} personalised ads", allow ? "allowed" : "declined");
}

// --- start-up and timing ------------------------------------------------------------------------

void LocalAdNetwork::After(double delay, std::function<void()> f) {
  // The due time is counted from the clock of the last Tick, and a negative delay counts as 0. The
  // sequence number keeps work with equal due times in the order it was queued.
  pending_.push_back({now_ + std::max(0.0, delay), seq_++, std::move(f)});
}

void LocalAdNetwork::Initialize() {
  if (initialized_ || initializing_) return;
  initializing_ = true;
  // Initialisation completes inside a Tick once the delay has passed; a second Initialize before
  // or after that does nothing.
  After(s_.initDelay, [this] {
    initializing_ = false;
    initialized_ = true;
    engine::Log::Debugf("Ads: local ad network initialised (mode {})", ToString(s_.mode));
    Raise(OnSdkInitializedEvent);
  });
}

bool LocalAdNetwork::Fills() {
  if (s_.mode != AdsMode::Local) return false;
  // The draw starts at 0 and must be below the rate, so a rate of 0 does not fill and 0.25 fills
  // about one load in four.
  return std::uniform_real_distribution<float>(0, 1)(rng_) < s_.fillRate;
}

float LocalAdNetwork::Latency() {
  return std::uniform_real_distribution<float>(s_.loadLatencyMin, s_.loadLatencyMax)(rng_);
}

AdInfo LocalAdNetwork::MakeInfo(const std::string& id, const char* format, double revenue) {
  AdInfo i;
  i.adUnitIdentifier = id;
  i.adFormat = format;
  i.networkName = kServingNetwork;
  // Revenue varies by up to 20 percent either way: a base of 0.010 gives between 0.008 and 0.012.
  i.revenue = revenue * std::uniform_real_distribution<double>(0.8, 1.2)(rng_);
  return i;
}

// --- full-screen ads ----------------------------------------------------------------------------

void LocalAdNetwork::Load(const std::string& id, bool rewarded) {
  auto& slot = slots_[id];
  slot.rewarded = rewarded;
  // A repeated request for a loading or ready ad is dropped without an event, so callers must not
  // wait for one per call.
  if (slot.state == SlotState::Loading || slot.state == SlotState::Ready) return;
  if (slot.state == SlotState::Showing) return;
  slot.state = SlotState::Loading;
  AdErrorInfo err;
  bool fills = false;
  double delay = Latency();
  // The outcome is decided now and only reported after the delay, so losing the connection in
  // between changes nothing. The first matching cause wins, and fills can become true only in the
  // last test, when no other cause applied.
  if (!initialized_) err = {-5, "the ad service is not initialised"};
  else if (s_.mode == AdsMode::Off) err = {-1, "ads are turned off"}, delay = 0;
  else if (!DeviceReachability::Reachable()) err = {-1009, "no internet connection"};
  else if (!(fills = Fills())) err = {204, "no fill"};
  int product = std::uniform_int_distribution<int>(0, int(s_.products.size()) - 1)(rng_);
  AdInfo info = MakeInfo(id, rewarded ? "REWARDED" : "INTER", rewarded ? s_.rewardedRevenue : s_.interstitialRevenue);
  // Everything is captured by value and the slot is looked up again by id, since the callback runs
  // long after this call has returned.
  After(delay, [this, id, rewarded, fills, err, info, product] {
    auto& sl = slots_[id];
    if (sl.state != SlotState::Loading) return;
    if (fills) {
      // The state changes before the event is raised, so a handler can show the ad at once or,
      // after a failure, start a new load.
      sl.state = SlotState::Ready;
      sl.info = info;
      sl.product = product;
      Raise(EventsOf(rewarded).OnAdLoadedEvent, id, info);
    } else {
      sl.state = SlotState::Empty;
      Raise(EventsOf(rewarded).OnAdLoadFailedEvent, id, err);
    }
  });
}

void LocalAdNetwork::LoadInterstitial(const std::string& id) { Load(id, false); }
void LocalAdNetwork::LoadRewardedAd(const std::string& id) { Load(id, true); }

bool LocalAdNetwork::IsInterstitialReady(const std::string& id) const {
  auto it = slots_.find(id);
  return it != slots_.end() && !it->second.rewarded && it->second.state == SlotState::Ready;
}
bool LocalAdNetwork::IsRewardedAdReady(const std::string& id) const {
  auto it = slots_.find(id);
  return it != slots_.end() && it->second.rewarded && it->second.state == SlotState::Ready;
}

// Takes over the screen only if this id holds a ready interstitial and no other ad is up. The
// displayed event follows from Tick, not from this call.
void LocalAdNetwork::ShowInterstitial(const std::string& id, const std::string& placement, const std::string&) {
  auto& slot = slots_[id];
  bool ready = slot.state == SlotState::Ready && !slot.rewarded && !showing_;
  if (!ready) {
    AdInfo info = slot.info;
    info.adUnitIdentifier = id;
    // The failure is queued, so it is raised from a Tick and not inside the caller's own call. The
    // slot keeps its state, and an ad that was refused because another was showing stays ready.
    After(0, [this, id, info] { Raise(Interstitial.OnAdDisplayFailedEvent, id, AdErrorInfo{-23, "ad not ready"}, info); });
    return;
  }
  slot.state = SlotState::Showing;
  slot.info.placement = placement;
  if (!consentDialog_) IgnorePointersDownNow();
  showing_ = Showing{slot.info, false, slot.product, now_, s_.interstitialLength};
}

void LocalAdNetwork::ShowRewardedAd(const std::string& id, const std::string& placement) {
  auto& slot = slots_[id];
  // The slot must have been loaded as rewarded, so a ready interstitial under this id is refused.
  bool ready = slot.state == SlotState::Ready && slot.rewarded && !showing_;
  if (!ready) {
    AdInfo info = slot.info;
    info.adUnitIdentifier = id;
    After(0, [this, id, info] { Raise(Rewarded.OnAdDisplayFailedEvent, id, AdErrorInfo{-23, "ad not ready"}, info); });
    return;
  }
  slot.state = SlotState::Showing;
  slot.info.placement = placement;
  if (!consentDialog_) IgnorePointersDownNow();
  // The start time is provisional; Tick sets it again when the ad is first displayed, so the full
  // length counts from there.
  showing_ = Showing{slot.info, true, slot.product, now_, s_.rewardedLength};
}

float LocalAdNetwork::ShowingRemaining() const {
  if (!showing_) return 0;
  // With a start of 10, a length of 30 and a clock of 12 this gives 28; past the end it stays at
  // 0.
  return float(std::max(0.0, showing_->start + showing_->length - now_));
}

bool LocalAdNetwork::CanClose() const {
  // Until Tick has marked the ad displayed it cannot be closed, so a hidden event does not come
  // before its displayed event.
  if (!showing_ || !showing_->displayed) return false;
  if (showing_->rewarded) return true;  // closing early simply forfeits the reward
  // The smaller value applies so that a short ad does not outlast its own length: closable after 5
  // with a length of 3 means 3.
  return now_ - showing_->start >= std::min(s_.interstitialClosableAfter, showing_->length);
}

bool LocalAdNetwork::CloseAd() {
  if (!CanClose()) return false;
  // The ad is copied, then showing_ and the slot are cleared before the event. A handler for the
  // hidden event can therefore load or show the next ad straight away.
  Showing sh = *showing_;
  showing_.reset();
  slots_[sh.info.adUnitIdentifier].state = SlotState::Empty;
  Raise(EventsOf(sh.rewarded).OnAdHiddenEvent, sh.info.adUnitIdentifier, sh.info);
  return true;
}

void LocalAdNetwork::ClickAd() {
  if (!showing_ || !showing_->displayed || showing_->clicked) return;
  // Set before the event is raised, so one showing reports at most one click, even from a nested
  // call.
  showing_->clicked = true;
  Raise(EventsOf(showing_->rewarded).OnAdClickedEvent, showing_->info.adUnitIdentifier, showing_->info);
}

// --- banners ------------------------------------------------------------------------------------

void LocalAdNetwork::CreateBanner(const std::string& id, BannerPosition position) {
  auto& b = banners_[id];
  b.position = position;
  LoadBanner(id);
}

void LocalAdNetwork::LoadBanner(const std::string& id) {
  auto& b = banners_[id];
  // One load per banner at a time; the callback clears the flag on success and on failure.
  if (b.loading) return;
  b.loading = true;
  bool fills = initialized_ && DeviceReachability::Reachable() && Fills();
  // The reason is worked out in every case but used only when fills is false.
  AdErrorInfo err = s_.mode == AdsMode::Off ? AdErrorInfo{-1, "ads are turned off"}
                    : !DeviceReachability::Reachable() ? AdErrorInfo{-1009, "no internet connection"}
                                                       : AdErrorInfo{204, "no fill"};
  AdInfo info = MakeInfo(id, "BANNER", s_.bannerRevenue);
  int product = std::uniform_int_distribution<int>(0, int(s_.products.size()) - 1)(rng_);
  After(Latency(), [this, id, fills, err, info, product] {
    auto it = banners_.find(id);
    // The banner may have been destroyed while its load was pending; the result is then dropped
    // and the entry is not recreated.
    if (it == banners_.end()) return;
    auto& bn = it->second;
    bn.loading = false;
    // Both outcomes set the next refresh, so a failed load is retried after the same interval.
    // After a failure the banner keeps the ad it already had.
    bn.nextRefresh = now_ + s_.bannerRefresh;
    if (fills) {
      bn.loaded = true;
      bn.info = info;
      bn.product = product;
      // Each successful load owes one payment, which Tick raises once the banner is visible.
      bn.impressionPending = true;
      Raise(Banner.OnAdLoadedEvent, id, info);
    } else {
      Raise(Banner.OnAdLoadFailedEvent, id, err);
    }
  });
}

// This creates an entry for an unknown id, whereas ShowBanner and HideBanner ignore one.
void LocalAdNetwork::SetBannerBackgroundColor(const std::string& id, engine::Color c) { banners_[id].background = c; }
void LocalAdNetwork::ShowBanner(const std::string& id) {
  if (auto it = banners_.find(id); it != banners_.end()) it->second.visible = true;
}
void LocalAdNetwork::HideBanner(const std::string& id) {
  if (auto it = banners_.find(id); it != banners_.end()) it->second.visible = false;
}
void LocalAdNetwork::DestroyBanner(const std::string& id) { banners_.erase(id); }
bool LocalAdNetwork::BannerVisible(const std::string& id) const {
  auto it = banners_.find(id);
  return it != banners_.end() && it->second.visible && it->second.loaded && s_.mode != AdsMode::Off;
}

AdInfo LocalAdNetwork::GetAdInfo(const std::string& id) const {
  // The ad on screen is looked up first, then full-screen slots, then banners. An unknown id gives
  // an empty info that carries only that id.
  if (showing_ && showing_->info.adUnitIdentifier == id) return showing_->info;
  if (auto it = slots_.find(id); it != slots_.end()) return it->second.info;
  if (auto it = banners_.find(id); it != banners_.end()) return it->second.info;
  AdInfo none;
  none.adUnitIdentifier = id;
  return none;
}

// --- frame --------------------------------------------------------------------------------------

void LocalAdNetwork::Tick(double now) {
  // The clock moves first because the callbacks below use it for new due times and banner
  // refreshes.
  now_ = now;
  // Run what is due in order; work scheduled while running waits for a later frame.
  std::vector<Pending> due;
  // Due work is moved out before it is run, since a callback may call After and change pending_
  // during the loop.
  for (auto it = pending_.begin(); it != pending_.end();)
    if (it->due <= now_) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
  for (auto& p : due) p.f();

  // The first Tick to see a new ad starts its clock and raises displayed, then paid. An ad shown
  // by a callback above is picked up in this same Tick.
  if (showing_ && !showing_->displayed) {
    showing_->displayed = true;
    showing_->start = now_;
    // Copies are used because a handler may close the ad and empty showing_ between the two
    // events.
    AdInfo info = showing_->info;
    bool rewarded = showing_->rewarded;
    Raise(EventsOf(rewarded).OnAdDisplayedEvent, info.adUnitIdentifier, info);
    Raise(EventsOf(rewarded).OnAdRevenuePaidEvent, info.adUnitIdentifier, info);
  }
  if (showing_ && showing_->displayed) {
    double elapsed = now_ - showing_->start;
    // The reward comes once, at full length, and ahead of the automatic close below, so a fully
    // watched ad raises reward before hidden.
    if (showing_->rewarded && !showing_->rewardGiven && elapsed >= showing_->length) {
      showing_->rewardGiven = true;
      AdInfo info = showing_->info;
      Raise(Rewarded.OnAdReceivedRewardEvent, info.adUnitIdentifier, AdReward{}, info);
    }
    // showing_ is tested again because the reward handler may have closed the ad.
    if (showing_ && !s_.interactive) {
      bool watched = showing_->rewarded ? s_.headlessRewardedWatched : s_.headlessInterstitialWatched;
      // An early close is capped 0.001 s short of the full length: with a length of 30 and an
      // early close at 40, the threshold is 29.999. CloseAd may still refuse an interstitial that
      // is not yet closable, and the next Tick then tries again.
      if (elapsed >= (watched ? showing_->length : std::min(s_.headlessCloseEarlyAfter, showing_->length - 0.001f)))
        CloseAd();
    }
  }

  for (auto& [id, b] : banners_) {
    // A banner loaded while hidden is paid when it is first visible, once per load.
    if (b.loaded && b.visible && b.impressionPending && s_.mode != AdsMode::Off) {
      b.impressionPending = false;
      AdInfo info = b.info;
      std::string bid = id;
      // Queued for a later Tick, because a handler that created or destroyed a banner here would
      // change the map during this loop.
      After(0, [this, bid, info] { Raise(Banner.OnAdRevenuePaidEvent, bid, info); });
    }
    // A nextRefresh of 0 means no load has finished yet. Hidden banners are refreshed as well.
    if (!b.loading && b.nextRefresh > 0 && now_ >= b.nextRefresh) LoadBanner(id);
  }
  // Set after the events above, so the capture matches whichever ad or dialog they left open.
  engine::Input::Get().SetPointerCapture(this, showing_.has_value() || consentDialog_);
  HandlePointers();
}

// Draw and HandlePointers both take their rectangles from here, so what is tapped matches what is
// drawn. On a 1000 by 500 screen the close button is 40 wide, from x 944 to 984, and the banner
// runs from x 266 to 734.
LocalAdNetwork::Layout LocalAdNetwork::LayoutFor(engine::Vec2 screen) const {
  Layout l;
  float w = screen.x, h = screen.y;
  l.card = {{w * 0.1f, h * 0.12f}, {w * 0.9f, h * 0.88f}};
  float c = std::max(40.f, std::min(w, h) * 0.08f);
  l.close = {{w - c - 16, 16}, {w - 16, 16 + c}};
  float bh = s_.bannerHeight;
  float bw = std::min(w, 468.f);
  l.banner = {{(w - bw) * 0.5f, h - bh}, {(w + bw) * 0.5f, h}};
  l.dialog = {{w * 0.2f, h * 0.25f}, {w * 0.8f, h * 0.75f}};
  float by = h * 0.75f - 70, bwid = w * 0.22f;
  l.allow = {{w * 0.5f + 10, by}, {w * 0.5f + 10 + bwid, by + 50}};
  l.decline = {{w * 0.5f - 10 - bwid, by}, {w * 0.5f - 10, by + 50}};
  return l;
}

// Remembers the fingers already down when an overlay opens. Without this, lifting the finger that
// opened an ad could click or close it.
void LocalAdNetwork::IgnorePointersDownNow() {
  stalePointers_.clear();
  for (auto& p : engine::Input::Get().pointers()) stalePointers_.push_back(p.id);
}

void LocalAdNetwork::HandlePointers() {
  auto& in = engine::Input::Get();
  Layout l = LayoutFor(in.screenSize());
  // A stale pointer is forgotten once it is lifted (or gone): the next press is a tap of its own.
  std::erase_if(stalePointers_, [&](int id) { return !in.FindPointer(id); });
  for (auto& p : in.pointers()) {
    // Taps act on release, so pointers still held or moving are skipped. A cancelled pointer
    // passes this test only to be cleared from the stale list below.
    if (p.phase != engine::PointerPhase::Ended && p.phase != engine::PointerPhase::Canceled) continue;
    if (auto it = std::find(stalePointers_.begin(), stalePointers_.end(), p.id); it != stalePointers_.end()) {
      stalePointers_.erase(it);
      continue;
    }
    if (p.phase != engine::PointerPhase::Ended) continue;
    // The dialog is tested first because it is drawn over an ad; while it is open, taps do not
    // reach the ad or the banners.
    if (consentDialog_) {
      if (l.allow.Contains(p.position)) AnswerConsentDialog(true);
      else if (l.decline.Contains(p.position)) AnswerConsentDialog(false);
    } else if (showing_) {
      // The close button wins where it overlaps the card.
      if (l.close.Contains(p.position)) CloseAd();
      else if (l.card.Contains(p.position)) ClickAd();
    } else {
      for (auto& [id, b] : banners_)
        if (b.visible && b.loaded && l.banner.Contains(p.position)) {
          AdInfo info = b.info;
          Raise(Banner.OnAdClickedEvent, id, info);
          // Leaving the loop gives one click per tap, and the map is not walked further after a
          // handler that may have changed it.
          break;
        }
    }
  }
}

void LocalAdNetwork::Draw() {
  bool anyBanner = false;
  for (auto& [id, b] : banners_) anyBanner |= BannerVisible(id);
  if (!showing_ && !consentDialog_ && !anyBanner) return;
  ImGuiIO& io = ImGui::GetIO();
  engine::Vec2 screen{io.DisplaySize.x, io.DisplaySize.y};
  Layout l = LayoutFor(screen);
  ImDrawList* dl = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  // Centres one unwrapped line of text on the given point.
  auto text = [&](engine::Vec2 centre, float size, ImU32 col, const std::string& t) {
    ImVec2 ts = font->CalcTextSizeA(size, FLT_MAX, 0, t.c_str());
    dl->AddText(font, size, ImVec2(centre.x - ts.x * 0.5f, centre.y - ts.y * 0.5f), col, t.c_str());
  };
  auto mid = [](const Rect& r) { return (r.min + r.max) * 0.5f; };

  if (showing_ || consentDialog_) {
    // A full-screen window of our own, so the toolkit below sees the pointer as taken.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::SetNextWindowBgAlpha(0.f);
    ImGui::Begin("##localad", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
    ImGui::End();
  }

  if (showing_) {
    const AdProduct& prod = s_.products[size_t(showing_->product) % s_.products.size()];
    dl->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(10, 10, 16, 255));
    dl->AddRectFilled(V(l.card.min), V(l.card.max), Col(prod.color, 1.f), 24.f);
    float h = l.card.max.y - l.card.min.y;
    engine::Vec2 c = mid(l.card);
    text({c.x, l.card.min.y + h * 0.3f}, std::max(24.f, h * 0.12f), IM_COL32_WHITE, prod.title);
    text({c.x, l.card.min.y + h * 0.5f}, std::max(16.f, h * 0.06f), IM_COL32(240, 240, 240, 255), prod.tagline);
    Rect cta{{c.x - 110, l.card.min.y + h * 0.68f}, {c.x + 110, l.card.min.y + h * 0.68f + 56}};
    dl->AddRectFilled(V(cta.min), V(cta.max), IM_COL32(255, 255, 255, 235), 28.f);
    text(mid(cta), 24.f, Col(prod.color, 1.f), "Install now");
    text({c.x, l.card.max.y - 24}, 14.f, IM_COL32(255, 255, 255, 170), "Ad - a fictional product");

    // Seconds are rounded up, so 4.2 left reads as 5 and the countdown shows 1 until the time is
    // up.
    float remaining = ShowingRemaining();
    std::string count = showing_->rewarded
                            ? (remaining > 0 ? fmt::format("Reward in {} s", int(std::ceil(remaining))) : "Reward granted")
                            : (remaining > 0 ? fmt::format("Ad ends in {} s", int(std::ceil(remaining))) : "");
    if (!count.empty()) {
      ImVec2 ts = font->CalcTextSizeA(22.f, FLT_MAX, 0, count.c_str());
      dl->AddRectFilled(ImVec2(12, 12), ImVec2(32 + ts.x, 52), IM_COL32(0, 0, 0, 180), 10.f);
      dl->AddText(font, 22.f, ImVec2(22, 20), IM_COL32_WHITE, count.c_str());
    }
    if (CanClose()) {
      dl->AddRectFilled(V(l.close.min), V(l.close.max), IM_COL32(0, 0, 0, 200), 8.f);
      engine::Vec2 a = l.close.min + 12.f, b = l.close.max - 12.f;
      dl->AddLine(V(a), V(b), IM_COL32_WHITE, 3.f);
      dl->AddLine(ImVec2(a.x, b.y), ImVec2(b.x, a.y), IM_COL32_WHITE, 3.f);
      // Closing is allowed while time remains, so the text warns that the reward would be lost.
      if (showing_->rewarded && remaining > 0)
        text({l.close.min.x - 110, mid(l.close).y}, 14.f, IM_COL32(255, 220, 120, 255), "closing now: no reward");
    }
  } else {
    // All banners share one strip, so only the first visible one is drawn.
    for (auto& [id, b] : banners_) {
      if (!BannerVisible(id)) continue;
      const AdProduct& prod = s_.products[size_t(b.product) % s_.products.size()];
      // The background spans the full screen width, while the ad itself is at most 468 wide and
      // inset by 4 on each side.
      dl->AddRectFilled(ImVec2(0, l.banner.min.y), ImVec2(io.DisplaySize.x, io.DisplaySize.y), Col(b.background, 1.f));
      dl->AddRectFilled(V(l.banner.min + 4.f), V(l.banner.max - 4.f), Col(prod.color, 1.f), 6.f);
      text(mid(l.banner), std::min(22.f, s_.bannerHeight * 0.45f), IM_COL32_WHITE, prod.title + " - " + prod.tagline);
      break;
    }
  }

  // Drawn last so that it covers an ad or banner, in line with the order in which HandlePointers
  // tests taps.
  if (consentDialog_) {
    dl->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 160));
    dl->AddRectFilled(V(l.dialog.min), V(l.dialog.max), IM_COL32(245, 245, 250, 255), 16.f);
    engine::Vec2 c = mid(l.dialog);
    text({c.x, l.dialog.min.y + 50}, 26.f, IM_COL32(20, 20, 30, 255), "Your privacy");
    text({c.x, l.dialog.min.y + 100}, 16.f, IM_COL32(40, 40, 50, 255), "May our ad partners use data to show ads");
    text({c.x, l.dialog.min.y + 124}, 16.f, IM_COL32(40, 40, 50, 255), "that suit you? You can change this in Settings.");
    dl->AddRectFilled(V(l.allow.min), V(l.allow.max), IM_COL32(40, 120, 220, 255), 10.f);
    text(mid(l.allow), 20.f, IM_COL32_WHITE, "Allow");
    dl->AddRectFilled(V(l.decline.min), V(l.decline.max), IM_COL32(200, 200, 210, 255), 10.f);
    text(mid(l.decline), 20.f, IM_COL32(20, 20, 30, 255), "Don't allow");
  }
}

}  // namespace services
