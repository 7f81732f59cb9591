#include "engine/core/Application.h"

#include "engine/core/Log.h"

namespace engine {
int Application::targetFrameRate = -1;
bool Application::isHeadless = true;
bool Application::quitRequested = false;
std::function<void(const std::string&)> Application::openURL;

void Application::OpenURL(const std::string& url) {
  if (openURL)
    openURL(url);
  else
    Log::Infof("open link: {}", url);
}
}  // namespace engine
