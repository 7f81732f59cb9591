#pragma once
#include "app/Options.h"

namespace engine {
class Runtime;
class WindowSystem;
}  // namespace engine
class AutoPlayer;

namespace app {

// --capture-screens DIR: every scene and every popup the build registers, one after the other,
// then a few moments of a match at a fixed seed, each written as DIR/<name>.png at the window's
// size, on a fresh temporary profile. For people who compare two builds' screens side by side.
void AddCaptureScreensOptions(Options& o);
bool WantsCaptureScreens(const ParsedOptions& opt);
// Before the store opens: the capture works on a new, empty profile in a temporary folder (removed
// at exit), never on the player's own.
void PrepareCaptureScreens(const ParsedOptions& opt);
// The exit status: 0 when every registered screen was written; 1 when one failed to open or to
// be written (each is named on the console). Screens that are not registered are skipped, with a
// line saying so.
int RunCaptureScreens(engine::Runtime& rt, engine::WindowSystem* window, AutoPlayer* autoplayer,
                      const ParsedOptions& opt);

}  // namespace app
