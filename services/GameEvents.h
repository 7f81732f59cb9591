#pragma once
#include "architecture/events/EventHandler.h"

// Lets any screen reopen the ad consent dialog.
struct GameEvents {
  static BaseArchitecture::Events::InvocationList<void()> UpdateGameConsent;
  static void OnUpdateGameConsent();
};
