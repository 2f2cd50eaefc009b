#pragma once
// The player's look sensitivity, set on the menu's settings pop-up and read by the look control:
// one multiplier for the hip view and one for the scope, stored in the preferences store.
//
// 1 is the game's own response in each view. For the hip view that is the drag response as it
// always was. For the scope it is the same response in screen terms: the scoped picture is
// magnified by tan(hip field of view / 2) / tan(scope field of view / 2), which runs from about 2
// to over 20 as the zoom slider moves, so no single stored number could match it; the look
// control divides the turn by the magnification of the moment, and the stored scope multiplier
// is only the player's preference on top (CameraController::LookMultiplier).
#include <string_view>

class LookSensitivity {
 public:
  LookSensitivity() = delete;

  static constexpr std::string_view kHipKey = "LookSensitivityHip";
  static constexpr std::string_view kScopeKey = "LookSensitivityScope";
  static constexpr float kMin = 0.25f;
  static constexpr float kMax = 3.f;
  static constexpr float kHipDefault = 1.f;
  static constexpr float kScopeDefault = 1.f;

  // The stored multiplier, or its default when absent. A whole number or a number written as
  // text reads as that number; one outside kMin..kMax reads as the nearest allowed value; anything
  // else reads as the default. Each of these logs a warning naming the key (the stored value is
  // left as it is).
  static float Hip();
  static float Scope();
  // Stores the value kept within kMin..kMax; a value that is not a number is refused (warning).
  static void Hip(float v);
  static void Scope(float v);
};
