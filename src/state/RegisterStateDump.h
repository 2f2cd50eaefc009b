#pragma once
// Adds this subsystem's sections to the automation driver's `dump` (eng::StateDump): the player
// state under "StaticVariables" and the sound manager under "SoundsHandler", keyed by the game's
// own field names so scripts can `expect` them, and every registered game static under "statics"
// (by its registered name, as GameStatics::Describe() gives it).
void RegisterStateDump();
