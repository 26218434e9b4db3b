#pragma once
// The game's shared (static) state in one place: what the components keep across scenes
// (single instances, the level controller's return flags, the advert rules' shared tables).
// A process starts with these values; tests put them back between cases so one case cannot
// leak into the next.

// Puts every shared field of the game's components back to its value at launch. Call it with
// no engine running, or between scenes of a fresh engine: handles to live objects are dropped.
void resetGameStatics();
