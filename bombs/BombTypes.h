#pragma once

// The bomb kinds; the numbers are stored in level tables and pads.
enum class BombTypes { Regular = 1, Stinger = 2, Ice = 3 };
