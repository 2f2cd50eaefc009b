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
#include "core/SceneObject.h"

class HudCounters;
class ShotFeedback;
class UIHandler;

struct MissionPages {
  eng::SceneObject* canvas = nullptr;
  eng::SceneObject* hud = nullptr;  // the gameplay controls (fire button, zoom slider) go under it
  eng::SceneObject* help = nullptr;
  eng::SceneObject* taskPopup = nullptr;
  eng::SceneObject* pause = nullptr;
  eng::SceneObject* preFail = nullptr;
  eng::SceneObject* levelFail = nullptr;
  eng::SceneObject* levelComplete = nullptr;
  eng::SceneObject* giftBox = nullptr;
  eng::SceneObject* freeBullets = nullptr;
  HudCounters* counters = nullptr;      // on the HUD: rounds and targets left
  ShotFeedback* shotFeedback = nullptr;  // on the HUD: hit markers, where a shot came from
};

// Adds a Canvas to `canvas` when it has none, one that expands (the layout holds from 4:3 to 21:9).
MissionPages BuildMissionPages(eng::SceneObject& canvas, UIHandler& handler);
