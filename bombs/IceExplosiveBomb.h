#pragma once
// The ice bomb is declared beside the regular one.
#include "bombs/ExplosiveBomb.h"
