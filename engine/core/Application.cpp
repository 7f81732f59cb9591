/*
 * Holds the process-wide application state and hands two platform services to the game: opening
 * links through an installable hook, and passing a low-memory notice to registered listeners.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"

#include <utility>
#include <vector>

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

namespace {
std::vector<std::pair<int, std::function<void()>>> lowMemoryListeners;
int nextLowMemoryListener = 1;
}  // namespace

// Ids count up from 1 and are not reused after a removal, so a stale id cannot remove a later
// listener.
int Application::AddLowMemoryListener(std::function<void()> listener) {
  lowMemoryListeners.emplace_back(nextLowMemoryListener, std::move(listener));
  return nextLowMemoryListener++;
}

void Application::RemoveLowMemoryListener(int id) {
  std::erase_if(lowMemoryListeners, [id](const auto& l) { return l.first == id; });
}

// Because the round runs over a copy, a listener added during it first hears the next notice.
void Application::RaiseLowMemory() {
  Log::Warning("the system reports low memory");
  // A listener may remove itself (or another) while the notice goes round.
  auto listeners = lowMemoryListeners;
  for (auto& [id, f] : listeners)
    if (f) f();
}
}  // namespace engine
