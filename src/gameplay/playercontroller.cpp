#include "gameplay/playercontroller.h"

void playercontroller::Damage(float damage) { hitpoints -= damage; }
