#pragma once
// The game's part of the program: its scenes, script commands, dump sections and flags.
#include "app/App.h"

eng::GameHooks MakeGameHooks();
