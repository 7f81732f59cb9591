#pragma once
#include <functional>
#include <string>

namespace engine {

// Process-wide application state the game can ask about.
struct Application {
  static int targetFrameRate;   // -1: the platform default (60)
  static bool isHeadless;
  static bool quitRequested;
  static void Quit() { quitRequested = true; }
  // Opening a link; the device layer installs the real one.
  static std::function<void(const std::string&)> openURL;
  static void OpenURL(const std::string& url);
};

}  // namespace engine
