/*
 * Brings the ad service up on start and holds two subscriptions, one to the service and one to the
 * game-wide consent event, until it is destroyed.
 */
#include "services/MediationConsent.h"

#include "engine/core/GameObject.h"
#include "services/AdService.h"
#include "services/GameEvents.h"

using BaseArchitecture::Events::EventHandler;

void MediationConsent::Start() {
  auto* ads = services::Ads();
  if (!ads) return;
  started_ = true;
  // Subscribed ahead of Initialize, so that a service which reports readiness inside that call is
  // still heard.
  ads->OnSdkInitializedEvent.Subscribe(EventHandler<void()>::Bind(this, &MediationConsent::OnAdsInitialized));
  ads->SetHasUserConsent(true);
  ads->Initialize();
  GameEvents::UpdateGameConsent.Subscribe(EventHandler<void()>::Bind(this, &MediationConsent::UpdateConsent));
}

void MediationConsent::OnDestroy() {
  // Without an ad service Start subscribed nothing, so there is nothing to undo.
  if (!started_) return;
  if (auto* ads = services::Ads())
    ads->OnSdkInitializedEvent.Unsubscribe(EventHandler<void()>::Bind(this, &MediationConsent::OnAdsInitialized));
  GameEvents::UpdateGameConsent.Unsubscribe(EventHandler<void()>::Bind(this, &MediationConsent::UpdateConsent));
}

void MediationConsent::OnAdsInitialized() {
  if (auto* go = gdpr.get()) go->SetActive(true);
}

void MediationConsent::UpdateConsent() {
  if (auto* ads = services::Ads()) ads->ShowConsentFlowForExistingUser();
}
