#pragma once

namespace engine {
class Runtime;
}

namespace app {

// The browser build's window for the page and its tests. After this, JavaScript can call
//   Module.blastara.state()       {scene, frame, time, level, coins, gems, matchEnded, screen}
//   Module.blastara.object(name)  {found, position, x, y, w, h, screenW, screenH, interactable}:
//                                 the active object of that name, where it is in the world and,
//                                 for a UI element, its screen rectangle (pixels, y down)
// and the page's Module.blastaraSceneLoaded(name) is called on every scene change. Built only for
// the browser.
void InstallWebBridge(engine::Runtime& rt);

}  // namespace app
