// Templates of the people, vehicles and projectiles of the mission scenes.
#include "anim/Animator.h"
#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "gameplay/BulletControl.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleMovementHandler.h"
#include "gameplay/shell.h"
#include "nav/NavMeshAgent.h"
#include "physics/Collider.h"
#include "physics/Rigidbody.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "waypoints/PathMover.h"

namespace scenes {

using eng::GameObject;
using eng::Rgb255;
using eng::Transform;
using eng::Vec3;
using eng::Vec4;

namespace {

GameObject* Child(Transform& parent, const std::string& name, const Vec3& local = Vec3(0.f)) {
  GameObject* go = eng::Engine::Get().CreateGameObject(name, &parent);
  go->layer = parent.gameObject().layer;
  go->transform().SetLocalPosition(local);
  return go;
}

// A hidden box-shaped accessory.
GameObject* Accessory(Transform& parent, const std::string& name, const Vec3& local, const Vec3& size, const Vec4& color) {
  GameObject* go = Child(parent, name, local);
  go->AddComponent<eng::MeshRenderer>(assets::Box(size), assets::Plain(color));
  go->SetActive(false);
  return go;
}

Transform& Part(GameObject& root, const char* name) { return *root.transform().Find(name); }

void BuildPerson(GameObject& root, int style) {
  const eng::PersonMeshes& m = assets::Person(style);
  const float s = assets::PersonLook(style).height / 1.8f;
  eng::MeshFactory::AttachParts(root.transform(), m.parts());

  // The colliders hit resolution reads by name: a head shot is one on "head" or "neck".
  GameObject& head = Part(root, "head").gameObject();
  head.AddComponent<eng::SphereCollider>()->radius = 0.12f * s;
  auto* neck = Part(root, "neck").gameObject().AddComponent<eng::CapsuleCollider>();
  neck->radius = 0.065f * s;
  neck->height = 0.17f * s;
  neck->center = Vec3(0.f, 0.065f * s, 0.f);
  // The body box runs from the feet to the shoulders and spans the arms.
  auto* body = Part(root, "body").gameObject().AddComponent<eng::BoxCollider>();
  body->size = Vec3(0.68f, 1.44f, 0.32f) * s;
  body->center = Vec3(0.f, -0.14f, 0.f) * s;

  const Vec4 dark = Rgb255(30, 30, 32), leather = Rgb255(95, 60, 35);
  Accessory(Part(root, "head"), "Hat", Vec3(0.f, 0.11f, 0.f) * s, Vec3(0.27f, 0.07f, 0.29f) * s, dark);
  Accessory(Part(root, "head"), "Headphone", Vec3(0.f, 0.02f, 0.f) * s, Vec3(0.25f, 0.09f, 0.07f) * s, Rgb255(200, 30, 40));
  GameObject* gun = Accessory(Part(root, "rightArm"), "Gun", Vec3(0.f, -0.6f, 0.16f) * s, Vec3(0.05f, 0.1f, 0.42f), dark);
  Child(gun->transform(), "BulletCreatePos", Vec3(0.f, 0.02f, 0.24f));
  Accessory(Part(root, "leftArm"), "Suitcase", Vec3(0.f, -0.78f, 0.f) * s, Vec3(0.1f, 0.32f, 0.44f), leather);
  Accessory(Part(root, "rightArm"), "Phone", Vec3(0.f, -0.62f, 0.08f) * s, Vec3(0.04f, 0.12f, 0.07f), dark);
  Accessory(Part(root, "body"), "Bag", Vec3(0.f, 0.3f, -0.2f) * s, Vec3(0.32f, 0.42f, 0.16f) * s, Rgb255(70, 90, 60));
  Accessory(Part(root, "body"), "SuicideBomb", Vec3(0.f, 0.28f, 0.f) * s, Vec3(0.46f, 0.34f, 0.3f) * s,
            Rgb255(150, 130, 70));

  GameObject* arrow = Child(root.transform(), "Arrow", Vec3(0.f, 1.8f * s + 0.45f, 0.f));
  arrow->AddComponent<eng::MeshRenderer>(assets::Arrow(), assets::White());
  arrow->SetActive(false);
  Child(root.transform(), "BloodProjector", Vec3(0.f, 1.f, 0.f))->SetActive(false);

  // Walking and animation are switched on by whoever brings the person to life.
  root.AddComponent<eng::Animator>();
  auto* agent = root.AddComponent<eng::NavMeshAgent>();
  agent->radius = 0.35f;
  agent->height = 1.8f * s;
  agent->SetEnabled(false);
}

void Collide(GameObject& part, const eng::Mesh& mesh) {
  auto* c = part.AddComponent<eng::BoxCollider>();
  c->size = mesh.bounds().size();
  c->center = mesh.bounds().center();
}

void BuildVehicle(GameObject& root, int style) {
  eng::VehicleMeshes m = assets::Vehicle(style);
  m.body.name = "carbody";
  m.cabin.name = "cartarget";
  auto parts = eng::MeshFactory::AttachParts(root.transform(), m.parts());
  Collide(*parts[0], *m.body.mesh);
  Collide(*parts[1], *m.cabin.mesh);

  auto* handler = root.AddComponent<VehicleMovementHandler>();
  for (int i = 0; i < 4; ++i) handler->_Wheels.push_back(&parts[size_t(2 + i)]->transform());

  const float roof = m.cabin.mesh->bounds().max.y;
  GameObject* fire = Child(root.transform(), "FireEffect", Vec3(0.f, roof, 0.f));
  auto* ps = fire->AddComponent<eng::ParticleSystem>();
  ps->ApplyPreset(eng::ParticlePreset::ImpactDust);
  ps->loop = true;
  ps->playOnAwake = true;
  ps->rateOverTime = 40.f;
  ps->startColor = Vec4(1.f, 0.55f, 0.15f, 1.f);
  ps->endColor = Vec4(0.2f, 0.2f, 0.2f, 0.f);
  ps->coneAngle = 20.f;
  fire->transform().SetLocalRotation(eng::Euler(-90.f, 0.f, 0.f));  // up
  fire->SetActive(false);
  handler->obj_FireEffct = fire;

  GameObject* arrow = Child(root.transform(), "CarArrow", Vec3(0.f, roof + 0.6f, 0.f));
  arrow->AddComponent<eng::MeshRenderer>(assets::Arrow(), assets::White());
  arrow->transform().SetLocalScale(Vec3(1.6f));
  arrow->SetActive(false);
  handler->CarArrow = arrow;

  auto* mover = root.AddComponent<eng::PathMover>();
  mover->onStart = false;
}

}  // namespace

eng::Template PersonTemplate(int style) {
  return [style](GameObject& root) { BuildPerson(root, style); };
}

eng::Template PoliceOfficerTemplate() {
  return [](GameObject& root) {
    BuildPerson(root, assets::kPoliceStyle);
    root.transform().FindDeep("Hat")->gameObject().SetActive(true);
    root.AddComponent<PoliceController>();
  };
}

eng::Template VehicleTemplate(int style) {
  return [style](GameObject& root) { BuildVehicle(root, style); };
}

eng::Template PoliceCarTemplate() { return VehicleTemplate(assets::kPoliceCarStyle); }

std::vector<eng::Template> CharacterTemplates() {
  std::vector<eng::Template> out;
  for (int i = 0; i < assets::kPersonStyles; ++i) out.push_back(PersonTemplate(i));
  return out;
}

std::vector<eng::Template> VehicleTemplates() {
  std::vector<eng::Template> out;
  for (int i = 0; i < assets::kVehicleStyles; ++i) out.push_back(VehicleTemplate(i));
  return out;
}

void TagBody(GameObject& root, const std::string& tag) {
  root.tag = tag;
  for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(true)) c->gameObject().tag = tag;
}

void Dress(GameObject& person, const WearableSet& w) {
  const std::pair<const char*, bool> items[] = {{"Gun", w.Gun},       {"Hat", w.Hat},
                                                {"Suitcase", w.Suitcase}, {"Headphone", w.Headphone},
                                                {"Bag", w.Bag},       {"SuicideBomb", w.SuicideBomb},
                                                {"Phone", w.Phone}};
  for (auto [name, on] : items)
    if (Transform* t = person.transform().FindDeep(name)) t->gameObject().SetActive(on);
}

// ------------------------------------------------------------------ projectiles

eng::Template BulletTemplate() {
  return [](GameObject& root) {
    auto* control = root.AddComponent<BulletControl>();
    GameObject* mesh = Child(root.transform(), "BulletMesh");
    mesh->AddComponent<eng::MeshRenderer>(assets::Bullet(), assets::Plain(Rgb255(200, 160, 80)));
    mesh->transform().SetLocalScale(Vec3(3.f));  // large enough to follow on screen
    GameObject* trail = Child(root.transform(), "Trail", Vec3(0.f, 0.f, -0.05f));
    auto* ps = trail->AddComponent<eng::ParticleSystem>();
    ps->ApplyPreset(eng::ParticlePreset::ImpactDust);
    ps->loop = true;
    ps->playOnAwake = true;
    ps->rateOverTime = 60.f;
    ps->startSpeedMin = ps->startSpeedMax = 0.f;
    ps->startSizeMin = 0.03f;
    ps->startSizeMax = 0.05f;
    ps->startLifetimeMin = 0.3f;
    ps->startLifetimeMax = 0.6f;
    ps->startColor = Vec4(0.85f, 0.85f, 0.85f, 0.6f);
    control->_bulletMesh = &mesh->transform();
    control->_bulletMeshEffect = trail;
    // Arrives on the first contact, so it needs a trigger and a body that the world reports.
    auto* trigger = root.AddComponent<eng::SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.05f;
    auto* rb = root.AddComponent<eng::Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
  };
}

eng::Template ShellTemplate() {
  return [](GameObject& root) {
    root.AddComponent<eng::MeshRenderer>(assets::Cartridge(), assets::Plain(Rgb255(210, 170, 70)));
    auto* c = root.AddComponent<eng::CapsuleCollider>();
    c->radius = 0.007f;
    c->height = 0.05f;
    c->direction = 2;
    c->center = Vec3(0.f, 0.f, 0.025f);
    root.AddComponent<eng::Rigidbody>()->mass = 1.f;
    auto* sh = root.AddComponent<shell>();
    sh->myAudioSource = root.AddComponent<eng::AudioSource>();
    sh->myAudioSource->SetPlayOnAwake(false);
    if (auto clip = eng::AudioClip::Load("shell_drop")) sh->shellsounds.push_back(clip);
  };
}

eng::Template BulletHoleTemplate() {
  return [](GameObject& root) {
    root.AddComponent<eng::MeshRenderer>(assets::BulletHole(), assets::White());
    eng::Destroy(&root, 30.f);
  };
}

eng::Template ImpactTemplate() {
  return [](GameObject& root) {
    // The impact's up axis is the surface normal; the dust leaves along it.
    GameObject* dust = Child(root.transform(), "Dust");
    dust->transform().SetLocalRotation(eng::Euler(-90.f, 0.f, 0.f));
    auto* ps = dust->AddComponent<eng::ParticleSystem>();
    ps->ApplyPreset(eng::ParticlePreset::ImpactDust);
    ps->playOnAwake = true;
    eng::Destroy(&root, 3.f);
  };
}

}  // namespace scenes
