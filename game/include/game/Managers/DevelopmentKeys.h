// The development shortcuts of the keyboard (A: new ring speeds, D: a new waiting slice). They
// answer only while the debug console is open or its variable "Development Keys" is 1, so a
// player's stray key never re-rolls a slice for free.
#pragma once

namespace ringmerge::DevelopmentKeys {

inline constexpr const char* kVariable = "Development Keys";

void Register();  // declares the console variable (0: off), kept if it exists
bool Active();

}  // namespace ringmerge::DevelopmentKeys
