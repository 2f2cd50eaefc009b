#include "scenes/GameSetup.h"

#include "core/Engine.h"

eng::GameHooks MakeGameHooks() {
  eng::GameHooks h;
  h.name = "sniper";
  h.registerScenes = [](eng::Engine& engine) {
    engine.RegisterScene("StartUp", 0, [] {});
  };
  h.start = [](eng::Engine& engine) { engine.LoadScene(0); };
  return h;
}
