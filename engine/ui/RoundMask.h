#pragma once
// Clips the Image on the same object to the ellipse inscribed in its rect, so a square picture
// (a portrait) shows round inside a round frame; the rim gets a one-pixel soft edge and taps
// outside the ellipse miss. Applies to a whole image, not to a partly filled one.
#include "engine/core/Component.h"

namespace engine::ui {

class RoundMask : public Component {};

}  // namespace engine::ui
