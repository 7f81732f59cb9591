#pragma once
// Start-up's one pass over the authored data (assets/data): every table the game reads is loaded
// into the runtime's assets and checked before the first scene, so a broken file stops the start
// with its name, entry and field instead of leaving a screen running on half of it.
#include <string>

namespace engine {
class Runtime;
}

namespace app {

// Loads and checks every authored data file the game reads. Throws engine::AssetError naming the
// file, the entry and the field of the first fault.
void PreloadAuthoredData(engine::Runtime& rt);

// For main: the same; on a fault prints one message to stderr, shows it in a dialog when the
// game would open a window (`windowed`), and answers false.
bool PreloadOrExplain(engine::Runtime& rt, bool windowed);

}  // namespace app
