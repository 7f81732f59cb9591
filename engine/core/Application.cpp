#include "engine/core/Application.h"

#include "engine/core/Log.h"

namespace engine {
int Application::targetFrameRate = -1;
bool Application::isHeadless = true;
bool Application::quitRequested = false;
std::function<bool(const std::string&, std::string*)> Application::openURL;

bool Application::OpenURL(const std::string& url, std::string* error) {
  if (openURL) return openURL(url, error);
  if (error) *error = "this run has no way to open links";
  Log::Infof("cannot open link {}: no browser in this run", url);
  return false;
}
}  // namespace engine
