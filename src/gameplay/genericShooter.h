#pragma once
// The player's rifle: hip and aim positions, the two cameras' fields of view, the scope overlay,
// firing (muzzle flash, sound, animation, the ray), shell ejection, ammunition and the automatic
// reload, and the rifle side of the bullet camera. One on each rifle of a city scene; the
// selected one is switched on by GameManager and becomes myScript.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "anim/AnimationClip.h"
#include "audio/AudioClip.h"
#include "core/Component.h"
#include "core/Engine.h"
#include "core/Math.h"
#include "core/Object.h"
#include "core/Transform.h"

namespace eng {
class ClipPlayer;
class AudioSource;
class Camera;
}  // namespace eng
class playercontroller;
class weaponSway;
class raycastfire;

class genericShooter : public eng::Component {
 public:
  static genericShooter* myScript;

  eng::Vec3 normalposition{0.f}, aimposition{0.f};
  float aimFOV = 45.f;
  float normalFOV = 65.f;
  float weaponnormalFOV = 32.f, weaponaimFOV = 20.f;
  float speed = 1.f;  // units per second between hip and aim
  eng::Transform* player = nullptr;      // carries the playercontroller
  eng::Transform* weaponRoot = nullptr;  // carries the arms animator
  bool twohanded = true;
  eng::AudioSource* myAudioSource = nullptr;
  eng::AudioSource* fireAudioSource = nullptr;
  eng::AudioClipPtr emptySound, fireSound, readySound, reloadSound;
  int32_t ammoToReload = 20;  // magazine size
  int32_t projectilecount = 1;
  float inaccuracy = 0.02f;
  float spreadNormal = 0.08f, spreadAim = 0.02f;
  float force = 500.f, damage = 50.f, range = 100.f;
  eng::ClipPtr fireAnim, reloadAnim, readyAnim;
  float fireAnimSpeed = 1.1f;
  eng::Template shell;
  eng::Transform* shellPos = nullptr;
  float shellejectdelay = 0.f;
  int32_t ammo = 200;        // reserve
  int32_t currentammo = 20;  // in the magazine
  eng::Transform* muzzle = nullptr;    // its particle systems make the flash
  eng::Transform* clipShell = nullptr;  // the magazine model
  eng::Vec3 retractPos{0.f};
  eng::Camera* weaponcamera = nullptr;
  float nextField = 0.f, weaponnextfield = 0.f;
  bool canaim = true;
  bool retract = false;
  bool canfire = true;
  bool canreload = false;
  bool isreloading = false;
  bool isCameraZoomed = false;
  eng::Transform* rayfirer = nullptr;  // carries the raycastfire
  float frame = 0.f, audioTime = 0.f;
  bool Is_Fire = false;
  bool Is_ReadyShoot = true;
  float DelayForShoot = 0.5f;
  eng::SceneObject* Scope = nullptr;  // second child: the aim indicator
  eng::SceneObject* Hands = nullptr;
  std::vector<eng::SceneObject*> GunMesh;
  float ZoomMiltiplier = 0.f;
  // The bullet camera
  eng::Template Bullet;
  eng::Transform* BulletPosition = nullptr;
  eng::Transform* CameraPosition = nullptr;
  bool isBulletMoving = false;
  eng::Ref<eng::SceneObject> obj_BullettoFollow;

  static constexpr float kChaseDelay = 0.75f;
  static constexpr float kVisibilityDelay = 0.05f;

  genericShooter();
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnAfterFrame() override;
  void OnDestroyed() override;

  void CheckFire(bool Is_FireInput);
  void fire();
  void OnShoot();
  void SetZoom(bool Is_ZoomState);
  void doRetract();
  void doNormal();
  void CreateBullet(const eng::Vec3& targetPoint);
  void SetToMoveCamera();
  void reload();

  // The player aims when the slider is at 1 or more and no reload is due or running.
  static bool WantsAim(float sliderValue, bool canreload, bool canaim) {
    return sliderValue >= 1.f && !canreload && canaim;
  }
  // Moves min(ammoToReload, ammo) rounds from the reserve into the magazine.
  void LoadMagazine();
  // Whether this frame's aiming test held (false while retracted).
  bool aiming() const { return aiming_; }

 private:
  struct VisibilityRequest {
    double due;
    long frame;
    bool rifleVisible;
    bool scope;
  };
  void StartUp();
  void EjectShell();
  void RequestVisibility(bool rifleVisible, bool scope);
  void ApplyVisibility(bool rifleVisible, bool scope);
  eng::Routine FinishReload(float seconds);
  eng::Routine ShowClipShell(float seconds);
  eng::ClipPlayer* anim() const;
  playercontroller* body() const;

  weaponSway* sway_ = nullptr;
  bool aiming_ = false;

  raycastfire* ray_ = nullptr;  // the rayfirer's; the current spread is handed to it every frame
  // Visibility steps not yet due; requests of one moment are merged (the latest wins, as it would
  // when they all came due together), so a stopped clock does not pile them up.
  std::deque<VisibilityRequest> visibility_;
};
