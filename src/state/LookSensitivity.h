#pragma once
// The player's look sensitivity, set on the menu's settings pop-up and read by the look control:
// one multiplier for the hip view and one for the scope, stored in the preferences store. 1 is
// the game's own drag response in each view.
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

  // The stored multiplier, or its default when absent; a stored value that is not a number or
  // lies outside kMin..kMax reads as the nearest allowed value (a warning names it).
  static float Hip();
  static float Scope();
  // Stores the value kept within kMin..kMax.
  static void Hip(float v);
  static void Scope(float v);
};
