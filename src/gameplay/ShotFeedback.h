#pragma once
// What a shot tells the player beyond the HUD's texts: a short marker at the crosshair when the
// player's shot lands on a person or a vehicle (red when it killed), a puff of dust where a miss
// lands, sized to the view so it shows through the scope, and, when the player is shot, a red
// arc round the crosshair toward where the shot came from, turning with the view and fading.
// Drawn over the scope, under the HUD. One in the mission scene, on the HUD's canvas.
#include <vector>

#include "core/Component.h"
#include "core/Math.h"

namespace eng {
class Renderer2D;
class SceneObject;
}  // namespace eng

class ShotFeedback : public eng::Component {
 public:
  static ShotFeedback* Instance;

  static constexpr float kMarkerSeconds = 0.3f;   // real time: the clock may stop meanwhile
  static constexpr float kShotFromSeconds = 1.8f;
  // The puff spans this share of the view's height at the distance it lands.
  static constexpr float kPuffShareOfView = 0.05f;

  // The player's shot landed on `hit` (a person's or a vehicle's collider object).
  void ShowHit(eng::SceneObject& hit);
  // A miss in the scenery at `point`, the surface facing along `normal`.
  void ShowMiss(const eng::Vec3& point, const eng::Vec3& normal);
  // The player was shot by a bullet that left from `origin`.
  void ShowShotFrom(const eng::Vec3& origin);

  // Seconds the marker still shows (0: none), and whether it marks a kill.
  float markerLeft() const { return markerLeft_; }
  bool markerKill() const { return markerKill_; }
  struct ShotFrom {
    eng::Vec3 origin;
    float age;
  };
  const std::vector<ShotFrom>& shotsFrom() const { return shotsFrom_; }
  // Degrees clockwise from straight ahead, seen from the main camera (0 when there is none).
  static float BearingOf(const eng::Vec3& origin);

  void OnCreated() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnDestroyed() override;
  void OnFrame() override;

 private:
  void Draw(eng::Renderer2D& r) const;
  float markerLeft_ = 0.f;
  bool markerKill_ = false;
  std::vector<ShotFrom> shotsFrom_;
  int drawer_ = 0;
};
