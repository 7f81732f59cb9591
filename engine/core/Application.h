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
  // Opening a link in the system's browser; the window layer installs the real one. Without
  // one (headless runs) nothing can be opened. False, with the reason in `error`, on failure.
  static std::function<bool(const std::string& url, std::string* error)> openURL;
  static bool OpenURL(const std::string& url, std::string* error = nullptr);
  // The platform's low-memory notice (the window layer forwards SDL's). Listeners run on the
  // main thread, in the order they were added; ids stay unique for the run.
  static int AddLowMemoryListener(std::function<void()> listener);
  static void RemoveLowMemoryListener(int id);
  static void RaiseLowMemory();
};

}  // namespace engine
