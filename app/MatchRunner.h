#pragma once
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
// Plays whole matches back to back with the fixed step and reports them; the exit status.
int RunMatches(engine::Runtime& rt, const ParsedOptions& opt, AutoPlayer* autoplayer);

}  // namespace app
