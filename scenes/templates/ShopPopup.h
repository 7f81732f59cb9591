#pragma once
// The shop popup ("Popups/Shop"): two tabs, each with its free offer for a rewarded ad.

namespace scenes {

namespace shop_paths {
constexpr const char* Popup = "Popups/Shop";
constexpr const char* Offers = "Shop";
}  // namespace shop_paths

// Registers the popup template (idempotent).
void RegisterShopPopup();

}  // namespace scenes
