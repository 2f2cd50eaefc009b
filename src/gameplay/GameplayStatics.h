#pragma once
// Puts every static field of the mission gameplay components back to its value at process start.
// ResetStatics() calls it; test fixtures may call it directly.
void ResetGameplayStatics();
