/*
 * Runs the rifle: OnFrame settles its pose, aim, spread and fields of view, starts reloads and
 * calls fire(). fire() messages the raycast object, spends a round and schedules OnShoot, which
 * makes the rifle ready again; the last round asks for a reload. CreateBullet replaces that timed
 * readiness with a bullet camera, during which isBulletMoving holds back reloads and the scope.
 * Showing and hiding the rifle and scope goes through a delayed queue that OnAfterFrame empties.
 */
#include "gameplay/genericShooter.h"

#include <algorithm>

#include "anim/ClipPlayer.h"
#include "anim/AnimGraph.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SceneObject.h"
#include "gameplay/BulletControl.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/UIHandler.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/playercontroller.h"
#include "gameplay/raycastfire.h"
#include "gameplay/weaponSway.h"
#include "input/Input.h"
#include "physics/RigidBody.h"
#include "render/Camera.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "state/GameStatics.h"
#include "state/StaticVariables.h"

genericShooter* genericShooter::myScript = GameStatic(&myScript, "genericShooter::myScript", nullptr);

// CallLater and CancelCall find these by name, so the strings here must match the ones used in
// fire(), CreateBullet() and SetToMoveCamera's scheduling.
genericShooter::genericShooter() {
  DefineOperation("OnShoot", [this] { OnShoot(); });
  DefineOperation("SetToMoveCamera", [this] { SetToMoveCamera(); });
  DefineOperation("EjectShell", [this] { EjectShell(); });
}

void genericShooter::OnCreated() { myScript = this; }

void genericShooter::OnDestroyed() {
  if (myScript == this) myScript = nullptr;
}

eng::ClipPlayer* genericShooter::anim() const { return GetComponent<eng::ClipPlayer>(); }

playercontroller* genericShooter::body() const {
  return player ? player->sceneObject().GetComponent<playercontroller>() : nullptr;
}

void genericShooter::OnFirstFrame() {
  // The nearest sway is preferred: this object's own, then one on a parent, then one on a child.
  sway_ = GetComponent<weaponSway>();
  if (!sway_) sway_ = GetComponentInParent<weaponSway>();
  if (!sway_) sway_ = GetComponentInChildren<weaponSway>(true);
  StartUp();
}

// Brings the rifle into use, on the first frame and again from doNormal(). It hands the shot
// settings to the raycastfire, then either resumes a reload that was under way or plays the ready
// sound and clip and allows fire.
void genericShooter::StartUp() {
  if (myAudioSource) myAudioSource->Stop();
  if (fireAudioSource) fireAudioSource->Stop();
  retract = false;
  if (weaponRoot)
    if (auto* arms = weaponRoot->sceneObject().GetComponent<eng::AnimGraph>()) arms->SetBool("twohanded", twohanded);

  ray_ = rayfirer ? rayfirer->sceneObject().GetComponent<raycastfire>() : nullptr;
  if (auto* ray = ray_) {
    ray->inaccuracy = inaccuracy;
    ray->damage = damage;
    ray->range = range;
    ray->force = force;
    ray->projectilecount = projectilecount;
  } else {
    eng::Log::Error("genericShooter on " + sceneObject().name + ": no raycastfire on rayfirer; shots hit nothing");
  }

  // Must come before the reload below, since reload() does nothing while a clip is playing.
  if (auto* a = anim()) a->Stop();
  if (isreloading) {
    reload();
    return;
  }
  if (clipShell) clipShell->sceneObject().SetActive(true);
  if (myAudioSource && readySound) {
    myAudioSource->SetClip(readySound);
    myAudioSource->SetTime(0.f);
    myAudioSource->SetLoop(false);
    myAudioSource->SetVolume(1.f);
    myAudioSource->Play();
  }
  if (auto* a = anim(); a && readyAnim) a->Play(readyAnim->name);
  canfire = true;
}

void genericShooter::OnFrame() {
  const float dt = eng::GameTime::frameTime();
  eng::ClipPlayer* a = anim();

  // audioTime and frame remember how far the sound and the reload clip have got, so that reload()
  // can resume from there after an interruption.
  if (myAudioSource) audioTime = myAudioSource->time();
  if (a && reloadAnim)
    if (auto* st = a->state(reloadAnim->name)) frame = st->normalizedTime();

  // Each frame closes a share of the remaining gap: at 0.02 s a frame, 5 * 0.02 is a tenth for the
  // main camera and 2 * 0.02 a twenty-fifth for the weapon camera. The targets are chosen further
  // down, so a change shows one frame later.
  if (auto* cam = eng::Camera::main()) cam->fieldOfView = eng::Lerp(cam->fieldOfView, nextField, 5.f * dt);
  if (weaponcamera) weaponcamera->fieldOfView = eng::Lerp(weaponcamera->fieldOfView, weaponnextfield, 2.f * dt);

  playercontroller* pc = body();
  // Recomputed from scratch each frame; the branches below only ever turn it off again.
  canfire = !(pc && pc->running);

  aiming_ = false;
  if (retract) {
    // A retracted rifle cannot fire and slides to retractPos at 5 units a second, with both
    // cameras heading back to their normal view.
    canfire = false;
    transform().SetLocalPosition(eng::MoveTowards(transform().localPosition(), retractPos, 5.f * dt));
    nextField = normalFOV;
    weaponnextfield = weaponnormalFOV;
  } else {
    const float slider = ZoomSlider::myScript ? ZoomSlider::myScript->value() : 0.f;
    const bool aiming = WantsAim(slider, canreload, canaim);
    aiming_ = aiming;
    inaccuracy = aiming ? spreadAim : spreadNormal;
    // Copied every frame, not only at start-up: otherwise the aimed spread would never reach a shot.
    if (ray_) ray_->inaccuracy = inaccuracy;
    if (sway_) sway_->doaim = aiming;
    transform().SetLocalPosition(
        eng::MoveTowards(transform().localPosition(), aiming ? aimposition : normalposition, speed * dt));
    // In the scope the rifle is hidden, except while the bullet camera shows the shot. The scope
    // mask is for play only: once a pre-fail or result page is up it would cover the page.
    const bool inPlay = StaticVariables::mGameState == eGameState::GamePlay;
    if (aiming)
      RequestVisibility(isBulletMoving, !isBulletMoving && inPlay);
    else
      RequestVisibility(true, false);
    weaponnextfield = aiming ? weaponaimFOV : weaponnormalFOV;
    nextField = aiming ? aimFOV : normalFOV;
    if (pc) pc->canrun = !aiming;
  }

  if (currentammo <= 0) {
    if (ammo <= 0) {
      canfire = false;
      canreload = false;
      if (eng::Input::ButtonPressed("Fire1")) {
        if (myAudioSource && emptySound) myAudioSource->PlayOneShot(emptySound);
      } else {
        canreload = true;  // keeps the empty rifle from aiming
      }
    } else if (!isBulletMoving) {
      // Asked again each frame while the magazine is empty, because reload() refuses while a clip
      // plays. The reload that fire() requests can be turned down by the fire clip it has just
      // started; this call then begins it once that clip ends.
      reload();
    }
  }

  // The desktop key needs a cartridge in the magazine, and waits for a bullet camera to end, as
  // the button does: held down every frame it would otherwise fire the magazine into negative
  // counts before the reload could start, or send a second bullet after the first.
  if (eng::Input::KeyPressed(eng::KeyId::F) && canfire && !isreloading && currentammo > 0 && !isBulletMoving) fire();
  // While the button is held, Is_ReadyShoot sets the pace: fire() clears it and OnShoot sets it
  // again after DelayForShoot.
  if (Is_Fire && Is_ReadyShoot) fire();
}

void genericShooter::OnAfterFrame() {
  const double now = eng::GameTime::nowPrecise();
  const long thisFrame = eng::GameTime::frameCount();
  // Requests are queued in order of due time, so looking at the front is enough. The frame test
  // keeps a request from being applied in the frame that made it.
  while (!visibility_.empty() && visibility_.front().due <= now && visibility_.front().frame < thisFrame) {
    VisibilityRequest r = visibility_.front();
    visibility_.pop_front();
    ApplyVisibility(r.rifleVisible, r.scope);
  }
}

void genericShooter::RequestVisibility(bool rifleVisible, bool scope) {
  const double due = eng::GameTime::nowPrecise() + kVisibilityDelay;
  // If the clock has not moved since the last request, both fall due together; the newer one
  // overwrites the older, so the queue does not grow while time stands still.
  if (!visibility_.empty() && visibility_.back().due == due) {
    visibility_.back().rifleVisible = rifleVisible;
    visibility_.back().scope = scope;
    return;
  }
  visibility_.push_back({due, eng::GameTime::frameCount(), rifleVisible, scope});
}

void genericShooter::ApplyVisibility(bool rifleVisible, bool scope) {
  // Only the renderers are switched, so the hidden parts stay active objects.
  for (eng::SceneObject* part : GunMesh)
    if (part)
      if (auto* r = part->GetComponent<eng::MeshRenderer>()) r->SetEnabled(rifleVisible);
  if (Hands)
    if (auto* r = Hands->GetComponent<eng::MeshRenderer>()) r->SetEnabled(rifleVisible);
  if (Scope && Scope->selfActive() != scope) {
    Scope->SetActive(scope);
    // The HUD's pointer sits on the scope's centre and would hide the target; only on a change, so
    // the page operation that hides it still holds outside the scope.
    if (UIHandler::Instance) UIHandler::Instance->SetAimPointerVisibility(!scope);
  }
}

void genericShooter::CheckFire(bool Is_FireInput) {
  if (canfire && !isreloading) Is_Fire = Is_FireInput;
}

void genericShooter::fire() {
  Is_ReadyShoot = false;
  // Scheduled before the "fire" message below: if that leads to CreateBullet, its CancelCall finds
  // this call and can hold the rifle unready.
  CallLater("OnShoot", DelayForShoot, eng::Clock::Scaled);

  if (muzzle)
    for (auto* ps : muzzle->sceneObject().GetComponentsInChildren<eng::ParticleSystem>()) ps->Emit(1);

  if (rayfirer) rayfirer->sceneObject().DeliverMessage("fire");

  if (fireAudioSource && fireSound) {
    // Varies the pitch from 0.98 to about 1.08 so that repeated shots do not sound identical.
    fireAudioSource->SetPitch(0.98f + 0.1f * eng::Random::Value());
    fireAudioSource->PlayOneShot(fireSound);
  }

  if (auto* a = anim(); a && fireAnim) {
    if (auto* st = a->state(fireAnim->name)) st->speed = fireAnimSpeed;
    a->Play(fireAnim->name);
  }

  currentammo -= 1;
  CallLater("EjectShell", shellejectdelay, eng::Clock::Scaled);

  if (currentammo <= 0) {
    // reload() returns at once unless this is set, and FinishReload clears it, so it must be set
    // for each empty magazine.
    canreload = true;
    Is_Fire = false;  // the last round of a magazine: the button must be pressed again
    reload();
    eng::Log::Info("Reloading Here");
  }
}

void genericShooter::EjectShell() {
  if (!shell || !shellPos) return;
  eng::SceneObject* s = eng::SpawnTemplate(shell, shellPos->position(), shellPos->rotation(), nullptr, "shell");
  if (auto* rb = s->GetComponent<eng::RigidBody>()) {
    // Relative force and torque act along the shell's own axes, so it is thrown the same way from
    // the rifle wherever the player faces.
    rb->AddRelativeForce(eng::Vec3(20.f, 80.f, 0.f));
    rb->AddRelativeTorque(eng::Vec3(35.f, 45.f, 0.f));
  }
}

// Ends both the wait between shots and the bullet camera state, letting OnFrame fire, reload and
// show the scope again.
void genericShooter::OnShoot() {
  Is_ReadyShoot = true;
  isBulletMoving = false;
}

void genericShooter::SetZoom(bool Is_ZoomState) { isCameraZoomed = Is_ZoomState; }

void genericShooter::doRetract() { retract = true; }

void genericShooter::doNormal() {
  retract = false;
  StartUp();
}

// Starts a reload or resumes an interrupted one. With a clip of 2 s and frame at 0.25, s is 0.5:
// the reload ends after 1.5 s, the clip shell reappears after 0.5 s, and the animation continues
// from 0.5 s.
void genericShooter::reload() {
  eng::ClipPlayer* a = anim();
  if ((a && a->isPlaying()) || !canreload) return;
  const float L = reloadAnim ? reloadAnim->length : 0.f;
  const float s = L * frame;  // how far an interrupted reload already got

  isreloading = true;
  canaim = false;
  StartRoutine(FinishReload(L - s));

  if (clipShell) clipShell->sceneObject().SetActive(false);
  StartRoutine(ShowClipShell(L * 0.5f - s));

  if (myAudioSource && reloadSound) {
    myAudioSource->SetClip(reloadSound);
    myAudioSource->SetLoop(false);
    myAudioSource->SetVolume(1.f);
    myAudioSource->SetTime(audioTime);
    myAudioSource->Play();
  }
  if (a && reloadAnim && a->Play(reloadAnim->name))
    if (auto* st = a->state(reloadAnim->name)) st->time = s;

  // The rounds are counted in at the start, not the end. With rounds in reserve, currentammo is
  // above zero straight away and OnFrame does not ask for a second reload; isreloading covers the
  // time until the clip is done.
  LoadMagazine();
}

void genericShooter::LoadMagazine() {
  // Never takes more than the reserve holds: with ammoToReload at 5 and ammo at 3, three rounds
  // move, ammo becomes 0 and ammoToReload drops to 3.
  const int32_t n = std::min(ammoToReload, ammo);
  ammoToReload = n;
  ammo -= n;
  currentammo += n;
}

eng::Routine genericShooter::FinishReload(float seconds) {
  co_await eng::WaitSeconds(seconds);
  isreloading = false;
  canaim = true;
  // Cleared so that reload() stays inert until a magazine runs empty again.
  canreload = false;
}

eng::Routine genericShooter::ShowClipShell(float seconds) {
  co_await eng::WaitSeconds(seconds);
  if (clipShell) clipShell->sceneObject().SetActive(true);
}

// Sends a visible bullet towards targetPoint and makes the camera follow it, first slowly beside
// the rifle, then in a fast chase begun by SetToMoveCamera.
void genericShooter::CreateBullet(const eng::Vec3& targetPoint) {
  // Set before the check below; on that early return a pending OnShoot is not cancelled and clears
  // it again.
  isBulletMoving = true;
  if (!Bullet || !BulletPosition) {
    eng::Log::Error("genericShooter on " + sceneObject().name + ": no bullet template or position for the bullet camera");
    return;
  }
  // Pointed along its flight from the start: created unturned, it would show its side (or its
  // tail) until its first physics step turned it.
  const eng::Vec3 from = BulletPosition->position();
  // A target practically at the muzzle gives no direction to look along, so the muzzle's own
  // rotation is used instead.
  const eng::Quat along = eng::Distance(from, targetPoint) > 1e-4f ? eng::LookRotation(targetPoint - from)
                                                                    : BulletPosition->rotation();
  eng::SceneObject* b = eng::SpawnTemplate(Bullet, from, along, nullptr, "Bullet");
  auto* control = b->GetComponent<BulletControl>();
  if (control) control->_posToMove = targetPoint;
  // Under the same parent as the muzzle, the bullet moves along with the rifle until
  // SetToMoveCamera detaches it.
  b->transform().SetParent(BulletPosition->parent());
  if (control) {
    control->_speed = 3.f;
    control->isMoveBullet = true;
  } else {
    eng::Log::Error("genericShooter: the bullet template has no BulletControl; the bullet does not fly");
  }
  b->SetActive(true);

  CancelCall("OnShoot");  // the rifle stays unready until the bullet camera ends

  obj_BullettoFollow = b;
  if (auto* follow = CameraSmoothFollow::_instance) {
    // Placed before following begins, so the shot opens from CameraPosition and not from wherever
    // the camera last stood.
    if (CameraPosition) follow->transform().SetPositionAndRotation(CameraPosition->position(), CameraPosition->rotation());
    follow->SetCameraMovementStatus(true, &b->transform(), eCameraMode::MoveCamera);
  }
  CallLater("SetToMoveCamera", kChaseDelay, eng::Clock::Scaled);
}

// Second stage of the bullet camera: the bullet leaves its parent, speeds up from 3 to 60 and the
// camera changes mode. If the bullet is already gone by then, nothing happens.
void genericShooter::SetToMoveCamera() {
  eng::SceneObject* b = obj_BullettoFollow.get();
  if (!b) return;
  b->transform().SetParent(nullptr);
  if (auto* control = b->GetComponent<BulletControl>()) control->_speed = 60.f;
  if (auto* follow = CameraSmoothFollow::_instance)
    follow->SetCameraMovementStatus(true, &b->transform(), eCameraMode::CP3);
}
