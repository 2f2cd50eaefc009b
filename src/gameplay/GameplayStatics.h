#pragma once
// Puts every static of the mission gameplay components (those declared under src/gameplay) back
// to its value at process start. ResetStatics() resets them with the rest; test fixtures may
// call this alone.
void ResetGameplayStatics();
