// The sniper game: the engine-layer program with the game's scenes, commands and flags.
#include "app/App.h"
#include "scenes/GameSetup.h"

int main(int argc, char** argv) { return eng::RunApp(argc, argv, MakeGameHooks()); }
