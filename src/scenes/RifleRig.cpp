// A rifle rig: the player body, the look and weapon cameras and the rifle, as one object that the
// mission places at the level's firing point.
#include <cstdio>
#include <map>

#include "anim/ClipPlayer.h"
#include "anim/AnimationClip.h"
#include "anim/AnimGraph.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "gameplay/CameraController.h"
#include "gameplay/CameraRenderingScript.h"
#include "gameplay/genericShooter.h"
#include "gameplay/playercontroller.h"
#include "gameplay/raycastfire.h"
#include "gameplay/weaponSway.h"
#include "physics/CharacterController.h"
#include "render/Camera.h"
#include "render/Mesh.h"
#include "render/MeshFactory.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/ZoomView.h"
#include "scenes/models/ParticleEffects.h"
#include "scenes/models/Rifles.h"
#include "state/GameStatics.h"
#include "ui/Image.h"

namespace scenes {

using eng::SceneObject;
using eng::Keyframe;
using eng::Transform;
using eng::Vec3;
using Prop = eng::AnimationTrack::Property;

namespace {

constexpr float kEyeHeight = 1.6f;
constexpr uint32_t kWeaponMask = 1u << kWeaponLayer;

SceneObject* Child(Transform& parent, const std::string& name, const Vec3& local = Vec3(0.f)) {
  SceneObject* go = eng::Engine::Get().CreateObject(name, &parent);
  go->layer = parent.sceneObject().layer;
  go->transform().SetLocalPosition(local);
  return go;
}

models::RifleStyle StyleOf(const RifleModel& m) {
  models::RifleStyle s;
  s.length = m.length();
  s.barrelFraction = m.barrelLength / m.length();
  s.barrelRadius = m.barrelRadius;
  s.scopeLength = m.scopeLength;
  s.scopeRadius = m.scopeRadius;
  s.body = m.color;
  s.stock = m.accent * 0.6f + m.color * 0.4f;
  s.stock.w = 1.f;
  return s;
}

// Rifle meshes are the same for every load of a scene: made once per rifle number.
std::map<int, models::RifleMeshes> g_rifleMeshes = GameStatic(&g_rifleMeshes, "scenes::g_rifleMeshes", {});

const models::RifleMeshes& RifleMeshesFor(const RifleSpec& r) {
  auto it = g_rifleMeshes.find(r.number);
  if (it == g_rifleMeshes.end()) it = g_rifleMeshes.emplace(r.number, models::Rifle(StyleOf(r.model))).first;
  return it->second;
}

// The motions of the rifle's model inside the rifle object (the object itself is moved by the
// weapon component between hip and aim): a kick, a dip to change the magazine, a rise when drawn.
void AddMotions(genericShooter& g, eng::ClipPlayer& anim, const RifleSpec& r) {
  auto fire = std::make_shared<eng::AnimationClip>("fire", r.fireAnimLength);
  const float f = r.fireAnimLength;
  fire->Track("Model", Prop::LocalEuler, {{0.f, Vec3(0.f)}, {f * 0.15f, Vec3(-7.f, 0.f, 0.f)}, {f, Vec3(0.f)}});
  fire->Track("Model", Prop::LocalPosition,
              {{0.f, Vec3(0.f)}, {f * 0.15f, Vec3(0.f, 0.01f, -0.05f)}, {f, Vec3(0.f)}});
  auto reload = std::make_shared<eng::AnimationClip>("reload", r.reloadAnimLength);
  const float L = r.reloadAnimLength;
  reload->Track("Model", Prop::LocalEuler,
                {{0.f, Vec3(0.f)}, {L * 0.25f, Vec3(10.f, 0.f, 28.f)}, {L * 0.75f, Vec3(10.f, 0.f, 28.f)}, {L, Vec3(0.f)}});
  reload->Track("Model", Prop::LocalPosition,
                {{0.f, Vec3(0.f)}, {L * 0.25f, Vec3(0.f, -0.09f, 0.f)}, {L * 0.75f, Vec3(0.f, -0.09f, 0.f)}, {L, Vec3(0.f)}});
  auto ready = std::make_shared<eng::AnimationClip>("ready", r.readyAnimLength);
  ready->Track("Model", Prop::LocalPosition, {{0.f, Vec3(0.f, -0.18f, 0.f)}, {r.readyAnimLength, Vec3(0.f)}});
  ready->Track("Model", Prop::LocalEuler, {{0.f, Vec3(20.f, 0.f, 0.f)}, {r.readyAnimLength, Vec3(0.f)}});
  for (auto& clip : {fire, reload, ready}) anim.AddClip(clip);
  g.fireAnim = fire;
  g.reloadAnim = reload;
  g.readyAnim = ready;
}

eng::AudioClipPtr Sound(const std::string& name, const RifleSpec& r) {
  auto clip = eng::AudioClip::Load(name);
  if (!clip) eng::Log::Error("rifle " + std::to_string(r.number) + ": no sound \"" + name + "\"; it stays silent");
  return clip;
}

// The arms holding the rifle, as one mesh so that the weapon can hide them with one renderer.
std::shared_ptr<eng::Mesh> HandsMesh() {
  static const std::shared_ptr<eng::Mesh> mesh = models::RifleArms();
  return mesh;
}

SceneObject* BuildHands(Transform& model) {
  SceneObject* hands = Child(model, "Hands");
  hands->AddComponent<eng::MeshRenderer>(HandsMesh(), assets::White());
  return hands;
}

}  // namespace

std::string RigName(int number) {
  char b[16];
  std::snprintf(b, sizeof b, "Rig_%02d", number);
  return b;
}

std::vector<eng::MeshPart> RifleModelParts(const RifleSpec& rifle) { return RifleMeshesFor(rifle).parts(); }

std::string RifleName(int number) {
  char b[16];
  std::snprintf(b, sizeof b, "Rifle_%02d", number);
  return b;
}

SceneObject* BuildRifleRig(const RifleSpec& r, const RigLinks& links) {
  eng::Engine& e = eng::Engine::Get();
  SceneObject* rig = e.CreateObject(RigName(r.number));
  rig->SetActive(false);

  // The body stands on the firing point; the capsule's foot is the rig's origin.
  SceneObject* player = Child(rig->transform(), "Player");
  auto* body = player->AddComponent<eng::CharacterController>();
  body->radius = 0.4f;
  body->height = 1.8f;
  body->center = Vec3(0.f, 0.9f, 0.f);
  auto* pc = player->AddComponent<playercontroller>();

  // Two cameras see from the eye: the look camera, whose field of view look control moves (the
  // zoom toggle), and the main camera, whose field of view the rifle moves (hip and scope). One of
  // them draws the world at a time (ZoomView).
  auto worldCamera = [](SceneObject& on, float fov) {
    auto* c = on.AddComponent<eng::Camera>();
    c->fieldOfView = fov;
    c->nearClipPlane = 0.1f;
    c->farClipPlane = 1000.f;
    c->cullingMask = ~kWeaponMask;
    on.AddComponent<CameraRenderingScript>();
    return c;
  };
  SceneObject* look = Child(player->transform(), "LookCamera", Vec3(0.f, kEyeHeight, 0.f));
  eng::Camera* lookCam = worldCamera(*look, 60.f);  // where look control starts its field of view
  auto* control = look->AddComponent<CameraController>();
  // The view starts at the firing point's pitch; the rig carries its heading.
  control->rotationY = -links.lookPitch;
  control->_targetZoomVal = kLookZoomFieldOfView;
  look->transform().SetLocalEulerAngles(Vec3(links.lookPitch, 0.f, 0.f));
  SceneObject* mainObj = Child(look->transform(), "MainCamera");
  mainObj->tag = "MainCamera";
  eng::Camera* cam = worldCamera(*mainObj, r.normalFOV);
  auto* view = look->AddComponent<ZoomView>();
  view->mainCamera = cam;
  view->lookCamera = lookCam;
  view->zoomBar = links.zoomBar;
  control->Btn_Zoom = links.zoomButtonImage;
  control->Tex_Zoom1 = ZoomIcon(true);
  control->Tex_Zoom2 = ZoomIcon(false);

  // The shot leaves from the middle of the view, where the scope's crosshair is.
  SceneObject* rayObj = Child(look->transform(), "rayfirer", Vec3(0.f, 0.f, 0.2f));
  auto* ray = rayObj->AddComponent<raycastfire>();
  ray->impactnormal = BulletHoleTemplate();
  ray->impactEffect = ImpactTemplate();

  SceneObject* weaponRoot = Child(look->transform(), "weaponRoot");
  weaponRoot->AddComponent<eng::AnimGraph>();
  pc->mycamera = &look->transform();
  pc->weaponRoot = &weaponRoot->transform();
  SceneObject* wcamObj = Child(weaponRoot->transform(), "WeaponCamera");
  auto* wcam = wcamObj->AddComponent<eng::Camera>();
  wcam->fieldOfView = r.weaponnormalFOV;
  wcam->nearClipPlane = 0.01f;
  wcam->farClipPlane = 10.f;
  wcam->depth = 1.f;
  wcam->clearFlags = eng::CameraClearFlags::Depth;
  wcam->cullingMask = kWeaponMask;

  SceneObject* rifle = Child(weaponRoot->transform(), RifleName(r.number), r.normalposition);
  rifle->layer = kWeaponLayer;
  rifle->SetActive(false);
  SceneObject* model = Child(rifle->transform(), "Model");
  const models::RifleMeshes& meshes = RifleMeshesFor(r);
  std::vector<SceneObject*> parts = eng::MeshFactory::AttachParts(model->transform(), meshes.parts());
  SceneObject* hands = BuildHands(model->transform());

  SceneObject* muzzle = Child(model->transform(), "muzzle", meshes.muzzlePoint);
  SceneObject* flash = Child(muzzle->transform(), "MuzzleFlash");
  flash->AddComponent<eng::ParticleSystem>()->ApplySettings(models::Effects().muzzleFlash);
  SceneObject* shellPos = Child(model->transform(), "shellPos", meshes.shellEjectPoint);
  shellPos->transform().SetLocalEulerAngles(Vec3(0.f, 90.f, 0.f));  // cases fly out to the right
  // The bullet camera's bullet leaves the barrel: its tip starts at the muzzle.
  SceneObject* bulletPos = Child(rifle->transform(), "BulletPosition", meshes.muzzlePoint - Vec3(0.f, 0.f, kBulletLength));
  SceneObject* camPos = Child(rifle->transform(), "CameraPosition", meshes.muzzlePoint + Vec3(0.35f, 0.12f, -0.5f));

  auto* g = rifle->AddComponent<genericShooter>();
  g->normalposition = r.normalposition;
  g->aimposition = r.aimposition;
  g->retractPos = r.retractPos;
  g->aimFOV = r.aimFOV;
  g->normalFOV = r.normalFOV;
  g->weaponnormalFOV = r.weaponnormalFOV;
  g->weaponaimFOV = r.weaponaimFOV;
  g->nextField = r.normalFOV;
  g->weaponnextfield = r.weaponnormalFOV;
  g->speed = r.speed;
  g->player = &player->transform();
  g->weaponRoot = &weaponRoot->transform();
  g->twohanded = r.twohanded;
  g->myAudioSource = rifle->AddComponent<eng::AudioSource>();
  g->fireAudioSource = rifle->AddComponent<eng::AudioSource>();
  g->myAudioSource->SetPlayWhenCreated(false);
  g->fireAudioSource->SetPlayWhenCreated(false);
  g->fireSound = Sound(r.fireSound, r);
  g->reloadSound = Sound(r.reloadSound, r);
  g->readySound = Sound(r.readySound, r);
  g->emptySound = Sound(r.emptySound, r);
  g->ammoToReload = r.ammoToReload;
  g->currentammo = r.currentammo;
  g->ammo = r.ammo;
  g->projectilecount = r.projectilecount;
  g->spreadNormal = r.spreadNormal;
  g->spreadAim = r.spreadAim;
  g->inaccuracy = r.spreadNormal;
  g->force = r.force;
  g->damage = r.damage;
  g->range = r.range;
  g->fireAnimSpeed = r.fireAnimSpeed;
  g->shell = ShellTemplate();
  g->shellPos = &shellPos->transform();
  g->shellejectdelay = r.shellejectdelay;
  g->muzzle = &muzzle->transform();
  g->clipShell = &parts[4]->transform();  // the magazine
  g->weaponcamera = wcam;
  g->isCameraZoomed = r.isCameraZoomed;
  g->rayfirer = &rayObj->transform();
  g->Is_ReadyShoot = true;  // every rifle starts ready, or the fire button never fires
  g->DelayForShoot = r.DelayForShoot;
  g->Scope = links.scope;
  g->Hands = hands;
  g->GunMesh = parts;
  g->ZoomMiltiplier = r.ZoomMiltiplier;
  g->Bullet = BulletTemplate();
  g->BulletPosition = &bulletPos->transform();
  g->CameraPosition = &camPos->transform();
  AddMotions(*g, *rifle->AddComponent<eng::ClipPlayer>(), r);

  auto* sway = rifle->AddComponent<weaponSway>();
  sway->myCamera = &look->transform();
  return rig;
}

}  // namespace scenes
