#include "gameplay/GameplayStatics.h"

#include "state/GameStatics.h"

void ResetGameplayStatics() { GameStatics::Reset("gameplay"); }
