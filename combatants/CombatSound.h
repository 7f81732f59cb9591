#pragma once
#include "audio/SoundManager.h"
#include "audio/SoundMetaData.h"
#include "engine/core/Math.h"

// Combat sounds go through the sound manager when the scene has one; a sound without a clip is
// simply not authored for this object.
inline void PlayCombatSound(const SoundMetaData& s, engine::Vec3 at) {
  if (SoundManager::Instance && s.audioClip) SoundManager::Instance->PlaySound(s, at);
}
inline void StopCombatSound(const SoundMetaData& s) {
  if (SoundManager::Instance && s.audioClip) SoundManager::Instance->StopSingleSound(s);
}
