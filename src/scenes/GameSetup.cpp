#include "scenes/GameSetup.h"

#include "core/Engine.h"
#include "state/RegisterStateDump.h"

eng::GameHooks MakeGameHooks() {
  eng::GameHooks h;
  h.name = "sniper";
  h.registerScenes = [](eng::Engine& engine) {
    engine.RegisterScene("StartUp", 0, [] {});
  };
  h.registerCommands = [] { RegisterStateDump(); };
  h.start = [](eng::Engine& engine) { engine.LoadScene(0); };
  return h;
}
