#pragma once
#include <string>
// The mission's part of the automation driver: `dump` sections named after the components
// ("GameManager", "LevelData", "genericShooter", "raycastfire", "CameraController",
// "CameraSmoothFollow"), keyed by their own field names, "screenEffects" (whether the scope and
// its aim dot show, and the blood overlay's strength), and the test aid
//
//   aim NAME [head|body]
//
// which turns the look camera and the rifle's ray toward a collider of the named object: one whose
// name holds "head" or "neck", or (body, the default) any other. The next shot goes there.
void RegisterGameplayCommands();

namespace eng {
class SceneObject;
}

// The aim itself, for tests: false with a message when the object, the collider or the ray is
// missing.
bool AimRifleAt(const eng::SceneObject& target, bool head, std::string* error);
