/*
 * Keeps the single text factor shared by every reader; writes replace NaN, then clamp.
 */
#include "engine/ui/TextScale.h"

namespace engine::ui {

namespace {
float scale_ = TextScale::kNormal;
}

float TextScale::Get() { return scale_; }

void TextScale::Set(float scale) {
  if (!(scale == scale)) scale = kNormal;
  scale_ = scale < kMin ? kMin : scale > kMax ? kMax : scale;
}

}  // namespace engine::ui
