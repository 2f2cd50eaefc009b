#pragma once
// What the people, vehicles and the player's body ask of the mission's HUD (UIHandler). Each call
// goes to UIHandler::Instance and logs an error when there is none, so a scene without a HUD says
// why its mission does not end.
namespace people_hud {

void ShowLevelFail();
void ShowLevelComplete();
// A target died of a head shot.
void OnHeadShot();
// The player survived a hit with `health` left.
void PlayerGetHit(int health);

}  // namespace people_hud
