#pragma once
#include <string>
// The mission's part of the automation driver: `dump` sections named after the components
// ("GameManager", "LevelData", "genericShooter", "raycastfire", "CameraController",
// "CameraSmoothFollow"), keyed by their own field names, "screenEffects" (whether the scope and
// its aim dot show, and the blood overlay's strength), and the test aid
//
//   aim NAME [head|body]
//
// which sets look control's angles (the requested and the smoothed turn, as a finished drag would
// leave them) toward a collider of the named object: one whose name holds "head" or "neck", or
// (body, the default) any other. The view turns when look control next runs, and the rifle's ray,
// which rides on the view, goes where the view's centre is; nothing turns the ray itself.
void RegisterGameplayCommands();

namespace eng {
class SceneObject;
}

// The aim itself, for tests: false with a message when the object, its collider or look control
// is missing, or when the collider lies beyond the look limits.
bool AimRifleAt(const eng::SceneObject& target, bool head, std::string* error);
