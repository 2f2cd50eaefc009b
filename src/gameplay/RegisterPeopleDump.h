#pragma once
// Adds the "people" section to the automation driver's `dump` (eng::StateDump): every person with
// its route and health, every vehicle, every police officer, the player's body and the blood
// overlay, keyed by the game's field names so scripts can `expect` them.
void RegisterPeopleDump();
