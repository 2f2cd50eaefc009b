// Templates of the people, vehicles and projectiles of the mission scenes.
#include <map>
#include <tuple>

#include "audio/AudioClip.h"
#include "audio/AudioSource.h"
#include "core/Log.h"
#include "gameplay/BulletControl.h"
#include "gameplay/CharacterAnimSelector.h"
#include "gameplay/CharacterAnimator.h"
#include "gameplay/EnemyBulletController.h"
#include "gameplay/PeopleTemplates.h"
#include "gameplay/shell.h"
#include "physics/Collider.h"
#include "physics/RigidBody.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scenes/SceneAssets.h"
#include "scenes/ScenePieces.h"
#include "scenes/models/ParticleEffects.h"
#include "state/GameStatics.h"

namespace scenes {

using eng::SceneObject;
using eng::Rgb255;
using eng::Transform;
using eng::Vec3;
using eng::Vec4;

namespace {

SceneObject* Child(Transform& parent, const std::string& name, const Vec3& local = Vec3(0.f)) {
  SceneObject* go = eng::Engine::Get().CreateObject(name, &parent);
  go->layer = parent.sceneObject().layer;
  go->transform().SetLocalPosition(local);
  return go;
}

}  // namespace

// ------------------------------------------------------------------ people and vehicles

std::vector<eng::Template> CharacterTemplates() {
  // Each template builds its meshes when made: once per run.
  static const std::vector<eng::Template> templates = [] {
    std::vector<eng::Template> out;
    for (int i = 0; i < assets::kPersonStyles; ++i) {
      people::CharacterOptions o;
      o.style = assets::PersonLook(i);
      o.enemyBullet = EnemyBulletTemplate();
      out.push_back(people::MakeCharacterTemplate(o));
    }
    return out;
  }();
  return templates;
}

namespace {
// One template per vehicle look and role, made when a level first asks for it.
std::map<std::tuple<int, bool, bool, bool>, eng::Template> g_vehicleTemplates =
    GameStatic(&g_vehicleTemplates, "scenes::g_vehicleTemplates", {});
}  // namespace

eng::Template LevelVehicleTemplate(int style, bool isTarget, bool isPolice, bool loop) {
  auto& cache = g_vehicleTemplates;
  const auto key = std::tuple{isPolice ? assets::kPoliceCarStyle : style % assets::kVehicleStyles, isTarget, isPolice, loop};
  auto it = cache.find(key);
  if (it == cache.end()) {
    people::VehicleOptions o;
    o.style = assets::VehicleLook(std::get<0>(key));
    o.isTarget = isTarget;
    o.loopType = loop ? eng::PathLoop::Loop : eng::PathLoop::None;
    it = cache.emplace(key, people::MakeVehicleTemplate(o)).first;
  }
  return it->second;
}

std::vector<eng::Template> VehicleTemplates() {
  std::vector<eng::Template> out;
  for (int i = 0; i < assets::kVehicleStyles; ++i) out.push_back(LevelVehicleTemplate(i, false, false, true));
  return out;
}

SceneObject* BuildPoliceOfficer(const std::string& name, const Vec3& position, float yaw, bool isStand,
                               Transform* parent) {
  SceneObject* go = eng::Engine::Get().CreateObject(name, parent);
  go->transform().SetPositionAndRotation(position, eng::Euler(0.f, yaw, 0.f));
  people::BuildPoliceOfficer(*go, isStand, assets::PersonLook(assets::kPoliceStyle));
  return go;
}

// ------------------------------------------------------------------ set dressing

SceneObject* BuildBystanders(const CityLayout& city, Transform* parent) {
  // Built once per run and shared: a model per look.
  static const std::vector<std::shared_ptr<const people::PersonModel>> models = [] {
    std::vector<std::shared_ptr<const people::PersonModel>> out;
    for (int i = 0; i < assets::kPersonStyles; ++i) out.push_back(people::PersonModel::Make(assets::PersonLook(i).height));
    return out;
  }();
  SceneObject* root = Child(*parent, "Bystanders");
  int n = 0;
  for (const PropSpec& p : city.props) {
    if (p.kind != PropKind::Bench) continue;
    // On every bench somebody sits, facing the bench's front (+z), at one end or the other; every
    // other one is on the phone.
    const int look = n % assets::kPersonStyles;
    const eng::Quat turn = eng::Euler(0.f, p.yaw, 0.f);
    const Vec3 seat = Vec3(p.at.x, city.GroundHeightAt(p.at.x, p.at.y), p.at.y) +
                      turn * Vec3(n % 2 == 0 ? -0.45f : 0.45f, 0.f, 0.03f);
    SceneObject* person = Child(root->transform(), "Bystander_" + std::to_string(n));
    person->transform().SetPositionAndRotation(seat, turn);
    people::BuildBystander(*person, models[size_t(look)].get(), assets::PersonLook(look));
    if (n % 2 == 0) {
      auto* anim = person->AddComponent<CharacterAnimator>();
      anim->sit = true;
      anim->changeState = true;
    } else {
      auto* sel = person->AddComponent<CharacterAnimSelector>();
      sel->sitting = true;
      sel->talkingOnPhone = true;
      sel->_changeState = true;
    }
    ++n;
  }
  return root;
}

// ------------------------------------------------------------------ projectiles

eng::Template BulletTemplate() {
  return [](SceneObject& root) {
    auto* control = root.AddComponent<BulletControl>();
    // The bullet flies along the root's forward axis and spins about the vertical axis of its
    // mesh object, so that object stands with its vertical along the flight and carries the
    // shape (tip ahead) turned back to lie along the flight too: the spin is the rifling's roll.
    const eng::Quat upToFlight = glm::rotation(eng::vec3::up, eng::vec3::forward);
    SceneObject* mesh = Child(root.transform(), "BulletMesh");
    mesh->transform().SetLocalRotation(upToFlight);
    SceneObject* shape = Child(mesh->transform(), "Shape");
    shape->transform().SetLocalRotation(glm::inverse(upToFlight));
    shape->AddComponent<eng::MeshRenderer>(assets::Bullet(), assets::Plain(Rgb255(200, 160, 80)));
    // Large enough to follow on screen: the 6 cm mesh made kBulletLength long.
    shape->transform().SetLocalScale(Vec3(kBulletLength / 0.06f));
    SceneObject* trail = Child(root.transform(), "Trail", Vec3(0.f, 0.f, -0.05f));
    auto* ps = trail->AddComponent<eng::ParticleSystem>();
    ps->ApplySettings(models::Effects().bulletTrail);
    control->_bulletMesh = &mesh->transform();
    control->_bulletMeshEffect = trail;
    // Arrives on the first contact, so it needs a trigger and a body that the world reports.
    auto* trigger = root.AddComponent<eng::SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.05f;
    auto* rb = root.AddComponent<eng::RigidBody>();
    rb->isKinematic = true;
    rb->useGravity = false;
  };
}

eng::Template EnemyBulletTemplate() {
  return [](SceneObject& root) {
    root.AddComponent<eng::MeshRenderer>(assets::Bullet(), assets::Plain(Rgb255(230, 200, 120)));
    auto* trigger = root.AddComponent<eng::SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.06f;
    auto* rb = root.AddComponent<eng::RigidBody>();
    rb->useGravity = false;
    rb->mass = 1.f;  // an impulse of 100 sends it at 100 units a second
    root.AddComponent<EnemyBulletController>();
  };
}

eng::Template ShellTemplate() {
  return [](SceneObject& root) {
    root.AddComponent<eng::MeshRenderer>(assets::Cartridge(), assets::Plain(Rgb255(210, 170, 70)));
    auto* c = root.AddComponent<eng::CapsuleCollider>();
    c->radius = 0.007f;
    c->height = 0.05f;
    c->direction = 2;
    c->center = Vec3(0.f, 0.f, 0.025f);
    root.AddComponent<eng::RigidBody>()->mass = 1.f;
    auto* sh = root.AddComponent<shell>();
    sh->myAudioSource = root.AddComponent<eng::AudioSource>();
    sh->myAudioSource->SetPlayWhenCreated(false);
    if (auto clip = eng::AudioClip::Load("shell_drop")) sh->shellsounds.push_back(clip);
  };
}

eng::Template BulletHoleTemplate() {
  return [](SceneObject& root) {
    root.AddComponent<eng::MeshRenderer>(assets::BulletHole(), assets::White());
    eng::Destroy(&root, 30.f);
  };
}

eng::Template ImpactTemplate() {
  return [](SceneObject& root) {
    // The impact's up axis is the surface normal; the dust leaves along it.
    SceneObject* dust = Child(root.transform(), "Dust");
    dust->transform().SetLocalRotation(eng::Euler(-90.f, 0.f, 0.f));
    auto* ps = dust->AddComponent<eng::ParticleSystem>();
    ps->ApplySettings(models::Effects().impactDust);
    ps->playWhenCreated = true;
    eng::Destroy(&root, 3.f);
  };
}

}  // namespace scenes
