#if defined(__EMSCRIPTEN__)
#include "engine/storage/WebFs.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "engine/storage/PrefStore.h"
#include "engine/storage/Prefs.h"

namespace engine::webfs {
namespace {

void SaveNow() {
  // A flush persists on its own once it wrote something; persisting again is cheap.
  if (Prefs::IsOpen()) Prefs::Store().Flush();
  Persist();
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (e->hidden) SaveNow();
  return EM_FALSE;
}

const char* OnBeforeUnload(int, const void*, void*) {
  SaveNow();
  return nullptr;  // no "leave this page?" question
}

}  // namespace

void Persist() {
  EM_ASM({
    if (Module['blastaraSaveData']) Module['blastaraSaveData']();
  });
}

void SaveWhenPageHidden() {
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
  emscripten_set_beforeunload_callback(nullptr, OnBeforeUnload);
}

}  // namespace engine::webfs
#endif
