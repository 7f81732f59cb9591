#pragma once
// The game's own ad network behind the ad-service interface. It behaves like a remote one: it
// initialises after a delay, loads ads after a latency and fails to fill at a configured rate,
// shows full-screen ads for a fictional product on top of the game (countdown, close button), a
// banner at the bottom centre, and reports revenue per impression. Headless (not interactive) a
// full-screen ad plays for its length in game time and closes by itself.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "services/AdService.h"
#include "services/AdsSettings.h"
#include "services/ConsentRecord.h"

namespace services {

class LocalAdNetwork : public AdService {
 public:
  // `consentFile` empty: consent lives in memory only (tests).
  LocalAdNetwork(AdsSettings settings, std::filesystem::path consentFile = {});
  ~LocalAdNetwork() override;

  void SetHasUserConsent(bool consent) override;
  bool HasUserConsent() const override { return consent_.hasUserConsent; }
  void SetDoNotSell(bool doNotSell) override;
  bool IsDoNotSell() const override { return consent_.doNotSell; }
  bool IsUserConsentGiven() const override;
  void ShowConsentFlowForExistingUser() override;
  bool IsConsentFlowShowing() const override { return consentDialog_; }

  void Initialize() override;
  bool IsInitialized() const override { return initialized_; }

  void LoadInterstitial(const std::string& adUnitId) override;
  bool IsInterstitialReady(const std::string& adUnitId) const override;
  void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "",
                        const std::string& customData = "") override;
  void LoadRewardedAd(const std::string& adUnitId) override;
  bool IsRewardedAdReady(const std::string& adUnitId) const override;
  void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "") override;

  void CreateBanner(const std::string& adUnitId, BannerPosition position) override;
  void SetBannerBackgroundColor(const std::string& adUnitId, engine::Color color) override;
  void ShowBanner(const std::string& adUnitId) override;
  void HideBanner(const std::string& adUnitId) override;
  void DestroyBanner(const std::string& adUnitId) override;

  AdInfo GetAdInfo(const std::string& adUnitId) const override;
  void Tick(double now) override;

  // --- what a person (or a test) does with a shown ad ---
  bool IsShowingAd() const { return showing_.has_value(); }
  std::string ShowingAdUnit() const { return showing_ ? showing_->info.adUnitIdentifier : ""; }
  bool ShowingRewarded() const { return showing_ && showing_->rewarded; }
  float ShowingRemaining() const;  // seconds until the ad has played fully
  bool CanClose() const;
  bool CloseAd();  // the close button; false while it is not offered
  void ClickAd();  // a tap on the product card
  bool consentDialogOpen() const { return consentDialog_; }
  void AnswerConsentDialog(bool allow);
  bool BannerVisible(const std::string& adUnitId) const;
  const ConsentRecord& consent() const { return consent_; }
  AdsSettings& settings() { return s_; }

  // Screen layout of the full-screen ad and the banner, shared by drawing and hit tests.
  struct Rect {
    engine::Vec2 min, max;
    bool Contains(engine::Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
  };
  struct Layout {
    Rect card, close, banner, allow, decline, dialog;
  };
  Layout LayoutFor(engine::Vec2 screen) const;

 private:
  enum class SlotState { Empty, Loading, Ready, Showing };
  struct Slot {
    SlotState state = SlotState::Empty;
    bool rewarded = false;
    AdInfo info;
    int product = 0;
  };
  struct Showing {
    AdInfo info;
    bool rewarded = false;
    int product = 0;
    double start = 0;
    float length = 0;
    bool displayed = false;
    bool rewardGiven = false;
    bool clicked = false;
  };
  struct BannerSlot {
    bool loaded = false, loading = false, visible = false;
    engine::Color background = engine::Color::Black();
    BannerPosition position = BannerPosition::BottomCenter;
    AdInfo info;
    int product = 0;
    double nextRefresh = 0;
    bool impressionPending = false;
  };

  void After(double delay, std::function<void()> f);
  void Load(const std::string& adUnitId, bool rewarded);
  void LoadBanner(const std::string& adUnitId);
  bool Fills();
  float Latency();
  AdInfo MakeInfo(const std::string& adUnitId, const char* format, double revenue);
  FullscreenAdEvents& EventsOf(bool rewarded) { return rewarded ? Rewarded : Interstitial; }
  void SaveConsent();
  void HandlePointers();
  // Pointers already down when an overlay (an ad, the consent dialog) came up: the press that
  // opened it is not a tap on it.
  void IgnorePointersDownNow();
  void Draw();

  AdsSettings s_;
  std::filesystem::path consentFile_;
  ConsentRecord consent_;
  std::mt19937 rng_;
  double now_ = 0;
  bool initialized_ = false, initializing_ = false;
  bool consentDialog_ = false;
  struct Pending {
    double due;
    uint64_t seq;
    std::function<void()> f;
  };
  std::vector<Pending> pending_;
  uint64_t seq_ = 0;
  std::map<std::string, Slot> slots_;
  std::map<std::string, BannerSlot> banners_;
  std::optional<Showing> showing_;
  std::vector<int> stalePointers_;
  int drawer_ = 0;
};

}  // namespace services
