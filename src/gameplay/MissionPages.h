#pragma once
// Builds the mission canvas's pages under a canvas object and wires every scene field of a
// UIHandler to them: the HUD, the help picture, the task pop-up, the pause, pre-fail,
// mission-fail and mission-complete pages, the rifle-5 gift and the free-bullets offer. Laid out
// for the 1280 x 720 reference canvas. Controls have stable names, so automation paths are
// "<canvas>/<page>/<control>", e.g. "MissionCanvas/LC/Next" (README-hud.md lists them).
//
// Every page but the HUD starts hidden; the gift box on the complete page shows while rifle 5 is
// neither owned nor claimed. Call it before the UIHandler starts (inside the scene's batch, or
// before the next frame).
#include "core/GameObject.h"

class UIHandler;

struct MissionPages {
  eng::GameObject* canvas = nullptr;
  eng::GameObject* hud = nullptr;  // the gameplay controls (fire button, zoom slider) go under it
  eng::GameObject* help = nullptr;
  eng::GameObject* taskPopup = nullptr;
  eng::GameObject* pause = nullptr;
  eng::GameObject* preFail = nullptr;
  eng::GameObject* levelFail = nullptr;
  eng::GameObject* levelComplete = nullptr;
  eng::GameObject* giftBox = nullptr;
  eng::GameObject* freeBullets = nullptr;
};

// Adds a Canvas to `canvas` when it has none.
MissionPages BuildMissionPages(eng::GameObject& canvas, UIHandler& handler);
