/*
 * Lets the page's JavaScript ask about the running game in the browser build. The exported C
 * functions answer with JSON text, and a script installed on Module wraps them so the page gets
 * parsed objects. A name travels in through g_name and the answer out through g_reply; both are
 * shared, so an answer must be copied before the next question. Scene changes go the other way,
 * from a listener on the runtime to a callback of the page.
 */
#include "app/WebBridge.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstring>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "architecture/db/DBInt.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "match/GameManager.h"
#include "progression/PlayerInventoryManager.h"

namespace {

using nlohmann::json;
using BaseArchitecture::Variables::DBInt;

// JavaScript writes an object's name here (plain ASCII, checked there and here) before asking.
char g_name[128];
// Keeps the latest answer alive after the exported function returns; the next Reply invalidates
// the pointer handed out before.
std::string g_reply;

const char* Reply(const json& j) {
  g_reply = j.dump();
  return g_reply.c_str();
}

json ScreenSize() {
  engine::Vec2 s = engine::Input::Get().screenSize();
  return {{"w", s.x}, {"h", s.y}};
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* blastara_web_name_buffer() { return g_name; }

// Can be asked when no runtime exists: the answer is then an empty scene name and no other key.
EMSCRIPTEN_KEEPALIVE const char* blastara_web_state() {
  engine::Runtime* rt = engine::Runtime::TryCurrent();
  if (!rt) return Reply({{"scene", ""}});
  json j = {{"scene", rt->scenes().activeSceneName()},
            {"frame", rt->time().frameCount},
            {"time", rt->time().time},
            {"screen", ScreenSize()}};
  // A profile the game could not read yet answers without it rather than throwing into the page.
  try {
    // Values read before a throw stay in the answer, beside the error.
    j["level"] = rt->assets().Get<DBInt>("PersistedVariables/currentLevel")->GetValue();
    auto profile = rt->assets().Get<PlayerInventoryManager>("StartingProfile");
    j["coins"] = profile->GetCoins();
    j["gems"] = profile->GetGems();
  } catch (const std::exception& e) {
    j["error"] = e.what();
  }
  GameManager* gm = GameManager::Instance.get();
  // Without a GameManager this is false rather than absent.
  j["matchEnded"] = gm && gm->HasGameEnded();
  return Reply(j);
}

EMSCRIPTEN_KEEPALIVE const char* blastara_web_object() {
  engine::Runtime* rt = engine::Runtime::TryCurrent();
  // Ends the name inside the buffer even if all 128 bytes were filled.
  g_name[sizeof g_name - 1] = 0;
  for (const char* p = g_name; *p; ++p)
    if (*p < 0x20 || *p > 0x7e) return Reply({{"found", false}, {"error", "the name is not plain ASCII"}});
  engine::GameObject* go = rt ? rt->Find(g_name) : nullptr;
  // No runtime and no such object give the same answer.
  if (!go) return Reply({{"found", false}});
  engine::Vec3 at = go->transform().position();
  json j = {{"found", true}, {"position", {at.x, at.y, at.z}}};
  if (auto* rect = go->GetComponent<engine::ui::RectTransform>()) {
    engine::Vec2 mn, mx;
    rect->ScreenBounds(mn, mx);
    engine::Vec2 s = engine::Input::Get().screenSize();
    // The size is the difference of the corners: (10, 20) to (110, 70) gives w 100 and h 50.
    j.update({{"x", mn.x}, {"y", mn.y}, {"w", mx.x - mn.x}, {"h", mx.y - mn.y},
              {"screenW", s.x}, {"screenH", s.y}, {"interactable", rect->groupInteractable()}});
  }
  return Reply(j);
}

}  // extern "C"

// Wrapped here so the page never handles the module's memory itself.
EM_JS(void, blastara_web_install_js, (), {
  var state = Module['_blastara_web_state'], object = Module['_blastara_web_object'];
  var buffer = Module['_blastara_web_name_buffer'];
  Module['blastara'] = {
    state: function() { return JSON.parse(UTF8ToString(state())); },
    object: function(name) {
      name = String(name);
      // 127 characters fill bytes 0 to 126 and leave byte 127 for the closing zero. Plain ASCII
      // also means one byte per character in the copy below.
      if (!/^[ -~]{1,127}$/.test(name)) throw new Error('an object name is 1 to 127 plain ASCII characters');
      var p = buffer();
      for (var i = 0; i < name.length; ++i) HEAPU8[p + i] = name.charCodeAt(i);
      HEAPU8[p + name.length] = 0;
      return JSON.parse(UTF8ToString(object()));
    }
  };
});

// The callback is optional and looked up at each scene change, so the page may set it later.
EM_JS(void, blastara_web_scene_loaded_js, (const char* name), {
  if (Module['blastaraSceneLoaded']) Module['blastaraSceneLoaded'](UTF8ToString(name));
});

namespace app {

// Call it before the first scene loads if the page is to hear of that one. The name's pointer is
// lent only for the call, and the script copies it at once.
void InstallWebBridge(engine::Runtime& rt) {
  blastara_web_install_js();
  rt.scenes().AddSceneLoadedListener([](const std::string& scene) {
    engine::Log::Infof("[Web] scene {}", scene);
    blastara_web_scene_loaded_js(scene.c_str());
  });
}

}  // namespace app

#endif
