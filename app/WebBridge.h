#pragma once

namespace engine {
class Runtime;
}

namespace app {

// The browser build's window for the page and its tests. After this, JavaScript can call
//   Module.blastara.state()       {scene, frame, time, level, coins, gems, matchEnded, screen}
//   Module.blastara.object(name)  {found, x, y, w, h, screenW, screenH, interactable}: the screen
//                                 rectangle (pixels, y down) of the active object of that name
// and the page's Module.blastaraSceneLoaded(name) is called on every scene change. Built only for
// the browser.
void InstallWebBridge(engine::Runtime& rt);

}  // namespace app
