/*
 * Derives the answer from the platform systems the runtime holds; with neither, nothing is
 * skipped.
 */
#include "engine/window/Presentation.h"

#include "engine/core/Runtime.h"
#include "engine/window/Platform.h"

namespace engine {

bool PresentationSkipped(const Runtime& rt) { return rt.GetSystem<HeadlessSystem>() && !rt.GetSystem<WindowSystem>(); }

}  // namespace engine
