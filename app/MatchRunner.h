#pragma once
#include <functional>

#include "app/Options.h"

namespace engine {
class Runtime;
}
class AutoPlayer;

namespace app {

// --autoplay, --autoplay-skill, --matches, --json, --balance.
void AddMatchRunnerOptions(Options& o);
// Before the runtime starts: a simulation without --data-dir keeps the player's real files out of
// it by working in a fresh temporary folder.
void PrepareMatchRunner(const ParsedOptions& opt);
bool WantsMatchRunner(const ParsedOptions& opt);
// Installs the game's systems on a new runtime the way the app does and answers its autoplayer
// (null without --autoplay).
using MatchWorldSetup = std::function<AutoPlayer*(engine::Runtime&)>;
// Plays whole matches back to back with the fixed step and reports them; the exit status. With a
// setup, every match gets a runtime of its own, so a match depends only on its seed, its level
// and the profile, never on the matches before it (a reported seed replays alone); without one,
// the matches share `rt` (a runner in a window).
int RunMatches(engine::Runtime& rt, const ParsedOptions& opt, AutoPlayer* autoplayer, const MatchWorldSetup& fresh = {});

}  // namespace app
