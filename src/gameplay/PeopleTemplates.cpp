/*
 * Builds people and vehicles from code: keyframed clips, the graphs that choose between them,
 * bodies of meshes and colliders, and templates that add the components driving them. Clips
 * address body parts by path, so the object names given in BuildPersonBody must match the path
 * constants such as kHead. A character or vehicle template makes its meshes once, when it is
 * created; the function it returns runs for each copy and shares them. Mission people use a graph
 * driven by triggers, bystanders one driven by flags, and both graphs are built on first use.
 * Without meshes the rigs keep their colliders but get no renderers.
 */
#include "gameplay/PeopleTemplates.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "gameplay/AIAnimationHandler.h"
#include "gameplay/AIHandler.h"
#include "gameplay/PoliceController.h"
#include "gameplay/VehicleMovementHandler.h"
#include "nav/NavAgent.h"
#include "core/Random.h"
#include "physics/Collider.h"
#include "render/MeshRenderer.h"
#include "render/ParticleSystem.h"
#include "scenes/models/Accessories.h"
#include "scenes/models/ParticleEffects.h"

namespace people {

namespace {

using eng::AnimationClip;
using eng::AnimationTrack;
using eng::GraphCondition;
using eng::Keyframe;
using eng::Vec3;
using Op = GraphCondition::Op;

// A whole-body pose: every clip sets every part, so no state leaves a limb where another put it.
struct Pose {
  // Local Euler angles in degrees, except modelPos, a local position in metres. BuildPersonBody
  // puts Model at zero, so modelPos reads as an offset from the feet.
  Vec3 model{0.f}, modelPos{0.f}, head{0.f}, neck{0.f}, body{0.f};
  // Arms rest 5 degrees out from the body. Spreading them further takes a more negative z on the
  // left and a more positive one on the right.
  Vec3 lArm{0.f, 0.f, -5.f}, rArm{0.f, 0.f, 5.f}, lLeg{0.f}, rLeg{0.f};
};

// Splits whole poses into one track per Pose field, all with the same key times. Callers list the
// keys in time order and put the last one at `length`; the looping clips repeat their first pose
// there, so the wrap shows no jump.
std::shared_ptr<const AnimationClip> MakeClip(const std::string& name, float length, eng::WrapMode wrap,
                                              const std::vector<std::pair<float, Pose>>& keys,
                                              std::vector<eng::ClipEvent> events = {}) {
  auto clip = std::make_shared<AnimationClip>(name, length, wrap);
  // `field` is a pointer to a Pose member, so the same loop can pull any part's value out of each
  // key.
  auto track = [&](const char* path, AnimationTrack::Property prop, Vec3 Pose::*field) {
    std::vector<Keyframe> k;
    for (auto& [t, pose] : keys) k.push_back({t, pose.*field});
    clip->Track(path, prop, std::move(k));
  };
  using P = AnimationTrack::Property;
  track(kModel, P::LocalEuler, &Pose::model);
  track(kModel, P::LocalPosition, &Pose::modelPos);
  track(kHead, P::LocalEuler, &Pose::head);
  track(kNeck, P::LocalEuler, &Pose::neck);
  track(kBody, P::LocalEuler, &Pose::body);
  track(kLeftArm, P::LocalEuler, &Pose::lArm);
  track(kRightArm, P::LocalEuler, &Pose::rArm);
  track(kLeftLeg, P::LocalEuler, &Pose::lLeg);
  track(kRightLeg, P::LocalEuler, &Pose::rLeg);
  for (auto& e : events) clip->Event(e.time, e.operation);
  return clip;
}

// A gait: legs and arms swing in opposition by the given amplitudes (negative x swings forward).
std::vector<std::pair<float, Pose>> Gait(float length, float leg, float arm, Pose base) {
  Pose a = base, b = base;
  // The left leg leads together with the right arm. For Walk, with leg 25, the left leg is at -25
  // and the right at 25 at time 0, they swap at 0.5 s and are back at 1 s. Any x that `base` gives
  // the legs is overwritten.
  a.lLeg.x = -leg, a.rLeg.x = leg, b.lLeg.x = leg, b.rLeg.x = -leg;
  // An arm that `base` already bends on x is busy and keeps its pose: `carry` holds the right arm
  // at -25 and `hurt` the left at -50, so only the other arm swings.
  if (base.lArm.x == 0.f) a.lArm.x = arm, b.lArm.x = -arm;
  if (base.rArm.x == 0.f) a.rArm.x = -arm, b.rArm.x = arm;
  return {{0.f, a}, {length * 0.5f, b}, {length, a}};
}

// Puts the trigger first and the narrowing conditions after it, so that several variants can
// answer to one trigger.
std::vector<GraphCondition> When(const char* trigger, std::vector<GraphCondition> more = {}) {
  std::vector<GraphCondition> c{{trigger, Op::Trigger, 0.f}};
  c.insert(c.end(), more.begin(), more.end());
  return c;
}

// Makes the clips of a mission person, then a single layer whose transitions may start from any
// state. States carry the names of their clips, and transitions name their target by that text, so
// a new clip needs both a row in the state table and an `any` line.
eng::ControllerPtr BuildController() {
  using W = eng::WrapMode;
  constexpr float kCarry = AIAnimationHandler::kEncumberedAnimVal;
  Pose stand;

  Pose breathe = stand;
  breathe.lArm.z = -8.f, breathe.rArm.z = 8.f, breathe.head.x = 3.f;
  auto idle = MakeClip("Idle", 2.f, W::Loop, {{0.f, stand}, {1.f, breathe}, {2.f, stand}});

  Pose lookL = stand, lookR = stand;
  lookL.head.y = -35.f, lookR.head.y = 35.f;
  auto idleLook = MakeClip("IdleLook", 3.f, W::Loop, {{0.f, stand}, {0.8f, lookL}, {2.f, lookR}, {3.f, stand}});

  Pose carry = stand;
  carry.rArm = {-25.f, 0.f, 5.f};
  Pose carryB = carry;
  carryB.head.y = 10.f, carryB.lArm.z = -9.f;
  auto idleCarry = MakeClip("IdleCarry", 2.f, W::Loop, {{0.f, carry}, {1.f, carryB}, {2.f, carry}});

  auto walk = MakeClip("Walk", 1.f, W::Loop, Gait(1.f, 25.f, 20.f, stand));
  auto walkCarry = MakeClip("WalkCarry", 1.f, W::Loop, Gait(1.f, 25.f, 20.f, carry));
  Pose hurt = stand;
  hurt.body.x = 10.f, hurt.head.x = 12.f, hurt.lArm = {-50.f, 0.f, 25.f};
  auto walkInjured = MakeClip("WalkInjured", 1.4f, W::Loop, Gait(1.4f, 13.f, 10.f, hurt));
  Pose lean = stand;
  lean.body.x = 12.f, lean.head.x = -6.f;
  auto run = MakeClip("Run", 0.6f, W::Loop, Gait(0.6f, 45.f, 50.f, lean));
  auto runInjured = MakeClip("RunInjured", 0.9f, W::Loop, Gait(0.9f, 28.f, 20.f, hurt));

  // Falls pivot on the feet; the model is lifted by half the body's depth so it lies on the ground.
  auto fall = [&](const char* name, Vec3 lying, float lift, Vec3 armSpread) {
    // `mid` is the first buckling: 12 percent of the final tilt, so DeadBack leans 10.8 degrees by
    // 0.15 s and covers the rest by 0.75 s. The last key repeats `end`, and ClampForever keeps the
    // body down after the clip has run out.
    Pose start = stand, mid = stand, end = stand;
    mid.model = lying * 0.12f, mid.lArm.z = -armSpread.z * 0.5f, mid.rArm.z = armSpread.z * 0.5f;
    end.model = lying, end.modelPos = {0.f, lift, 0.f};
    end.lArm = {armSpread.x, 0.f, -armSpread.z}, end.rArm = {armSpread.x, 0.f, armSpread.z};
    // The head bends against the tilt: -15 for a fall on the front, 15 for the rest, which
    // includes DeadSide because its x is 0.
    end.head.x = lying.x > 0 ? -15.f : 15.f, end.lLeg.z = -8.f, end.rLeg.z = 8.f;
    return MakeClip(name, 1.f, W::ClampForever, {{0.f, start}, {0.15f, mid}, {0.75f, end}, {1.f, end}});
  };
  auto deadBack = fall("DeadBack", {-90.f, 0.f, 0.f}, 0.12f, {-20.f, 0.f, 70.f});
  auto deadFront = fall("DeadFront", {90.f, 0.f, 0.f}, 0.12f, {-150.f, 0.f, 30.f});
  // On its side the body rests on half its width instead of half its depth: 0.22 for a body
  // collider 0.42 wide, where the other two falls use 0.12 for a depth of 0.24.
  auto deadSide = fall("DeadSide", {0.f, 0.f, 90.f}, 0.22f, {-30.f, 0.f, 20.f});

  Pose aim = stand;
  aim.rArm = {-90.f, 0.f, 0.f}, aim.lArm = {-80.f, 0.f, 25.f}, aim.head.x = 5.f;
  Pose recoil = aim;
  recoil.rArm.x = -98.f, recoil.lArm.x = -88.f, recoil.body.x = -3.f;
  // The event sits on the last level-armed key, 0.06 s before the recoil peaks, so the shot is
  // fired while the arm still points ahead. The clip loops, so the event comes round again every
  // 0.8 s of playing time.
  auto shoot = MakeClip("ShootPlayer", 0.8f, W::Loop, {{0.f, aim}, {0.4f, aim}, {0.46f, recoil}, {0.8f, aim}},
                        {{0.4f, "ShootPlayer"}});

  Pose kneel = aim;
  // The legs have no knee joint, so the whole model drops while one leg swings forward and the
  // other back. For the default person the hip goes from 0.86 to 0.46 m, and the right leg at 60
  // degrees reaches 0.86 * cos 60 = 0.43 m down, which leaves its foot about 3 cm above the
  // ground.
  kneel.modelPos = {0.f, -0.4f, 0.f}, kneel.lLeg.x = -80.f, kneel.rLeg.x = 60.f;
  auto kneeDown = MakeClip("KneeDown", 0.5f, W::ClampForever, {{0.f, stand}, {0.5f, kneel}});
  auto standClip = MakeClip("Stand", 1.f, W::Loop, {{0.f, stand}, {1.f, stand}});

  eng::GraphLayer L;
  L.name = "Base";
  L.defaultState = "Idle";
  for (auto& [n, c] : std::vector<std::pair<const char*, eng::ClipPtr>>{
           {"Idle", idle}, {"IdleLook", idleLook}, {"IdleCarry", idleCarry}, {"Walk", walk},
           {"WalkCarry", walkCarry}, {"WalkInjured", walkInjured}, {"Run", run}, {"RunInjured", runInjured},
           {"DeadBack", deadBack}, {"DeadFront", deadFront}, {"DeadSide", deadSide}, {"ShootPlayer", shoot},
           {"KneeDown", kneeDown}, {"Stand", standClip}})
    L.states.push_back({n, c, 1.f});

  // Each trigger's transitions are exclusive, so a trigger that finds its state already playing
  // cannot fall through to a sibling variant.
  auto any = [&](const char* to, std::vector<GraphCondition> c) { L.transitions.push_back({"", to, std::move(c)}); };
  // AnimVal picks the variant: 10 gives IdleCarry, 3 gives IdleLook and 1 gives Idle. The middle
  // row must exclude kCarry, because 10 is also greater than 2.5 and would satisfy two rows at
  // once.
  any("IdleCarry", When("Idle", {{"AnimVal", Op::Equals, kCarry}}));
  any("IdleLook", When("Idle", {{"AnimVal", Op::Greater, 2.5f}, {"AnimVal", Op::NotEquals, kCarry}}));
  any("Idle", When("Idle", {{"AnimVal", Op::Less, 2.5f}}));
  // Injury outranks AnimVal: an injured walker with AnimVal 10 gets WalkInjured, since both other
  // rows ask for Injury to be false.
  any("WalkInjured", When("Walk", {{"Injury", Op::True}}));
  any("WalkCarry", When("Walk", {{"Injury", Op::False}, {"AnimVal", Op::Equals, kCarry}}));
  any("Walk", When("Walk", {{"Injury", Op::False}, {"AnimVal", Op::NotEquals, kCarry}}));
  // Running has no carrying variant, so AnimVal is not consulted.
  any("RunInjured", When("Run", {{"Injury", Op::True}}));
  any("Run", When("Run", {{"Injury", Op::False}}));
  // The split of AnimVal used for Idle decides the fall here: 10 drops sideways, 3 on the front, 1
  // on the back.
  any("DeadSide", When("Dead", {{"AnimVal", Op::Equals, kCarry}}));
  any("DeadFront", When("Dead", {{"AnimVal", Op::Greater, 2.5f}, {"AnimVal", Op::NotEquals, kCarry}}));
  any("DeadBack", When("Dead", {{"AnimVal", Op::Less, 2.5f}}));
  any("ShootPlayer", When("ShootPlayer"));
  any("KneeDown", When("KneeDown"));
  any("Stand", When("Stand"));

  auto controller = std::make_shared<eng::AnimGraphDef>();
  controller->layers.push_back(std::move(L));
  return controller;
}

// The set dressing's states, chosen by the booleans that CharacterAnimSelector and
// CharacterAnimator set; the first transition whose flags hold wins, so a seated caller sits.
eng::ControllerPtr BuildBystanderController() {
  using W = eng::WrapMode;
  Pose stand;
  Pose breathe = stand;
  breathe.lArm.z = -8.f, breathe.rArm.z = 8.f, breathe.head.x = 3.f;
  auto idle = MakeClip("Idle", 2.f, W::Loop, {{0.f, stand}, {1.f, breathe}, {2.f, stand}});

  // Seated: the hips drop to a bench's seat, the thighs reach forward, the hands rest on them.
  Pose sit = stand;
  // Each leg is one piece, so -80 stretches the whole leg nearly level ahead while the default
  // person's hip sinks from 0.86 to 0.46 m.
  sit.modelPos = {0.f, -0.4f, 0.f}, sit.lLeg.x = -80.f, sit.rLeg.x = -80.f;
  sit.lArm = {-35.f, 0.f, -6.f}, sit.rArm = {-35.f, 0.f, 6.f};
  Pose sitLook = sit;
  sitLook.head.y = 25.f, sitLook.head.x = 5.f;
  auto sitClip = MakeClip("Sit", 4.f, W::Loop, {{0.f, sit}, {1.5f, sit}, {2.f, sitLook}, {3.5f, sitLook}, {4.f, sit}});

  // On the phone: the right hand at the ear, the head tipped toward it.
  Pose phone = stand;
  phone.rArm = {-150.f, 0.f, -28.f}, phone.head.z = 8.f;
  Pose phoneNod = phone;
  phoneNod.head.x = 8.f, phoneNod.lArm = {-25.f, 0.f, -10.f};
  auto phoneClip = MakeClip("TalkingOnPhone", 2.4f, W::Loop, {{0.f, phone}, {1.2f, phoneNod}, {2.4f, phone}});
  Pose sitPhone = sit;
  // Takes the arm from the standing phone pose, so both kinds of caller hold the hand alike, while
  // the legs and the lowered hips stay those of `sit`.
  sitPhone.rArm = phone.rArm, sitPhone.head.z = 8.f;
  Pose sitPhoneNod = sitPhone;
  sitPhoneNod.head.x = 8.f, sitPhoneNod.lArm = {-50.f, 0.f, 10.f};
  auto sitPhoneClip =
      MakeClip("SittingOnPhone", 2.4f, W::Loop, {{0.f, sitPhone}, {1.2f, sitPhoneNod}, {2.4f, sitPhone}});

  // At the wheel: seated, both hands forward.
  Pose drive = sit;
  drive.lArm = {-75.f, 0.f, 12.f}, drive.rArm = {-75.f, 0.f, -12.f};
  Pose steer = drive;
  // The arms move 7 degrees either way from -75, in opposite directions, as hands do on a turning
  // wheel.
  steer.lArm.x = -82.f, steer.rArm.x = -68.f;
  auto driveClip = MakeClip("Drive", 2.f, W::Loop, {{0.f, drive}, {1.f, steer}, {2.f, drive}});

  Pose up = stand;
  up.lArm = {-165.f, 0.f, -25.f}, up.rArm = {-165.f, 0.f, 25.f}, up.head.x = -15.f;
  Pose upHigh = up;
  upHigh.lArm.z = -40.f, upHigh.rArm.z = 40.f, upHigh.modelPos = {0.f, 0.05f, 0.f};
  auto yell = MakeClip("Yelling", 0.8f, W::Loop, {{0.f, up}, {0.4f, upHigh}, {0.8f, up}});

  Pose swayL = stand, swayR = stand;
  // swayR mirrors this pose: the trunk leans the other way and the other arm and leg are raised,
  // so one loop swings across and back in a second.
  swayL.body.z = 8.f, swayL.head.z = -6.f, swayL.lArm = {-120.f, 0.f, -30.f}, swayL.rLeg.x = -15.f;
  swayR.body.z = -8.f, swayR.head.z = 6.f, swayR.rArm = {-120.f, 0.f, 30.f}, swayR.lLeg.x = -15.f;
  auto dance = MakeClip("Dancing", 1.f, W::Loop, {{0.f, swayL}, {0.5f, swayR}, {1.f, swayL}});

  Pose fallen = stand;
  // Tilt, lift and arms match the end of DeadBack, reached in one movement without the buckling
  // key.
  fallen.model = {-90.f, 0.f, 0.f}, fallen.modelPos = {0.f, 0.12f, 0.f};
  fallen.lArm = {-20.f, 0.f, -70.f}, fallen.rArm = {-20.f, 0.f, 70.f};
  auto dead = MakeClip("Dead", 1.f, W::ClampForever, {{0.f, stand}, {0.75f, fallen}, {1.f, fallen}});

  eng::GraphLayer L;
  L.name = "Base";
  L.defaultState = "Idle";
  for (auto& [n, c] : std::vector<std::pair<const char*, eng::ClipPtr>>{
           {"Idle", idle}, {"Sit", sitClip}, {"SittingOnPhone", sitPhoneClip}, {"TalkingOnPhone", phoneClip},
           {"Drive", driveClip}, {"Yelling", yell}, {"Dancing", dance}, {"Dead", dead}})
    L.states.push_back({n, c, 1.f});
  // Each transition also needs every flag above it clear, so that no two can hold at once: an
  // any-state transition into another state would otherwise win back every other frame.
  std::vector<GraphCondition> clear;
  auto is = [](const char* flag) { return GraphCondition{flag, Op::True, 0.f}; };
  auto isNot = [](const char* flag) { return GraphCondition{flag, Op::False, 0.f}; };
  // Copies `clear` as it stands at the moment of the call, so the order of the calls and
  // push_backs below is the ranking of the flags. Moving one of them changes which state wins.
  auto when = [&](const char* to, std::vector<GraphCondition> c) {
    c.insert(c.end(), clear.begin(), clear.end());
    L.transitions.push_back({"", to, std::move(c)});
  };
  when("Dead", {is("Dead")});
  clear.push_back(isNot("Dead"));
  // Both seat flags lead to the same pair of states, and `clear` does not grow between them. With
  // Sitting and Sit both on, two rows hold, but they name the same target, so the states do not
  // compete.
  for (const char* seated : {"Sitting", "Sit"}) {
    when("SittingOnPhone", {is(seated), is("TalkingOnPhone")});
    when("Sit", {is(seated), isNot("TalkingOnPhone")});
  }
  clear.push_back(isNot("Sitting"));
  clear.push_back(isNot("Sit"));
  // Each flag yields to those before it: with Drive and Yelling both on, only the Drive row holds.
  // Idle comes last and needs seven other flags clear. With no flag set no row holds, so nothing
  // here moves the graph out of its present state.
  for (const char* flag : {"Drive", "TalkingOnPhone", "Yelling", "Dancing", "Idle"}) {
    when(flag, {is(flag)});
    clear.push_back(isNot(flag));
  }

  auto controller = std::make_shared<eng::AnimGraphDef>();
  controller->layers.push_back(std::move(L));
  return controller;
}

// Creates each object placed below a root. The layer is copied from the parent at this moment, so
// a root needs its layer before its parts are built. With a null mesh the object gets no renderer
// and `color` goes unused.
eng::SceneObject* Child(eng::SceneObject& parent, const std::string& name, Vec3 localPos,
                       const std::shared_ptr<eng::Mesh>& mesh, const eng::Vec4& color) {
  eng::SceneObject* go = eng::Engine::Get().CreateObject(name, &parent.transform());
  go->layer = parent.layer;
  go->transform().SetLocalPosition(localPos);
  if (mesh) go->AddComponent<eng::MeshRenderer>(mesh, eng::Material::Create(color));
  return go;
}

// `size` is the full extent, not the half: a leg box 0.86 high centred at -0.43 runs from the
// joint down to 0.86 below it.
template <class C>
C* Box(eng::SceneObject& go, Vec3 center, Vec3 size) {
  auto* c = go.AddComponent<C>();
  c->center = center;
  c->size = size;
  return c;
}

constexpr float kSplatSize = 0.34f;  // metres: a few pixels at a hundred metres through the scope
constexpr float kSplatGap = 0.02f;   // off the hit, so the body does not cover it

// A dark red splash with ragged edges and a few drops, on a clear ground.
std::shared_ptr<eng::Texture> BloodSplatTexture() {
  const int n = 64;
  std::vector<uint8_t> px(size_t(n) * n * 4, 0);
  // The fixed seed gives the same lobes and drops on each run.
  eng::Random rnd(11);
  float lobes[7], drops[6][3];
  for (float& l : lobes) l = rnd.Range(0.75f, 1.15f);
  for (auto& d : drops) {
    // Drops reach 0.9 + 0.1 = 1.0 from the centre at most, so none is cut off by the square. The
    // splash itself ends at 0.575 or less, half the largest lobe.
    float a = rnd.Range(0.f, 2.f * eng::kPi), r = rnd.Range(0.6f, 0.9f);
    d[0] = std::cos(a) * r, d[1] = std::sin(a) * r, d[2] = rnd.Range(0.05f, 0.1f);
  }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // Maps texel centres to the range -1 to 1: x = 0 becomes -0.984 and x = 63 becomes 0.984.
      float dx = (x + 0.5f) / n * 2.f - 1.f, dy = (y + 0.5f) / n * 2.f - 1.f;
      float ang = std::atan2(dy, dx) / (2.f * eng::kPi) * 7.f;
      // The circle is cut into seven sectors, and atan2 gives negative ones for half of it. C++
      // keeps the sign in %, so 7 is added before the second modulo: ang -0.5 floors to -1, which
      // becomes sector 6 with t = 0.5.
      int i = (int(std::floor(ang)) % 7 + 7) % 7;
      float t = ang - std::floor(ang);
      // Smoothstep eases the radius from this lobe to the next. The modulo on i + 1 joins lobe 6
      // to lobe 0, so the outline closes without a seam.
      float edge = 0.5f * (lobes[i] + (lobes[(i + 1) % 7] - lobes[i]) * (t * t * (3 - 2 * t)));
      // Opacity climbs from 0 at the edge to 1 at a twelfth of a unit inside it. The drops use a
      // steeper factor of 40, as a radius of 0.05 would never reach full opacity with 12.
      float a = std::clamp((edge - std::sqrt(dx * dx + dy * dy)) * 12.f, 0.f, 1.f);
      for (auto& d : drops) {
        float ex = dx - d[0], ey = dy - d[1];
        a = std::max(a, std::clamp((d[2] - std::sqrt(ex * ex + ey * ey)) * 40.f, 0.f, 1.f));
      }
      uint8_t* p = &px[(size_t(y) * n + x) * 4];
      // Clear texels get the colour too, so filtering across the rim blends towards red and not
      // towards black.
      p[0] = 110, p[1] = 6, p[2] = 8;
      p[3] = uint8_t(a * 235.f);
    }
  auto tex = eng::Texture::Create(n, n, std::move(px), "blood splat");
  tex->repeat = false;
  return tex;
}

}  // namespace

eng::SceneObject* BuildHitBloodProjector(eng::SceneObject& root, const PersonModel* model) {
  eng::SceneObject* projector = Child(root, "HitBloodProjector", Vec3(0.f), nullptr, {});
  if (model) {
    // The distance is the handler's own constant, so the splats stay around the hit if it changes.
    // At 1.5 m they lie at 1.48 and 1.52 along the projector's Z.
    const float at = AIHandler::kBloodProjectorDistance;
    auto splat = [&](const char* name, float z, float turn) {
      eng::SceneObject* go = Child(*projector, name, {0.f, 0.f, z}, nullptr, {});
      go->transform().SetLocalEulerAngles({0.f, turn, 0.f});
      go->AddComponent<eng::MeshRenderer>(model->bloodSplat, model->bloodSplatMaterial);
    };
    splat("Splat", at - kSplatGap, 0.f);          // the quad faces -Z: back at the projector
    splat("SplatBeyond", at + kSplatGap, 180.f);  // and this one away from it
  }
  projector->SetActive(false);
  return projector;
}

eng::ControllerPtr PersonAnimatorController() {
  static const eng::ControllerPtr controller = BuildController();
  return controller;
}

eng::ControllerPtr BystanderAnimatorController() {
  static const eng::ControllerPtr controller = BuildBystanderController();
  return controller;
}

// The graph goes on `root` because the clip paths start below it. The colliders can be switched
// off only after BuildPersonBody has created them.
void BuildBystander(eng::SceneObject& root, const PersonModel* model, const models::PersonStyle& style) {
  root.AddComponent<eng::AnimGraph>()->controller = BystanderAnimatorController();
  BuildPersonBody(root, model, style);
  // Set dressing, not a person of the mission: shots pass it by.
  for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(true)) c->SetEnabled(false);
}

// Only the height goes into the body meshes; the colours are applied later from the style given to
// BuildPersonBody. The accessories are made without regard to height.
std::shared_ptr<const PersonModel> PersonModel::Make(float height) {
  auto m = std::make_shared<PersonModel>();
  models::PersonStyle style;
  style.height = height;
  m->parts = models::Person(style);
  models::AccessoryMeshes a = models::Accessories();
  m->gun = a.gun;
  m->hat = a.hat;
  m->suitcase = a.suitcase;
  m->headphone = a.headphone;
  m->bag = a.bag;
  m->suicideBomb = a.suicideBomb;
  m->arrow = models::TargetArrow(0.22f);
  // Faces -Z, back at the projector it hangs from.
  eng::MeshBuilder splat;
  const float h = kSplatSize * 0.5f;
  // The corners go from lower left through upper left and upper right to lower right, with v equal
  // to 1 along the bottom edge.
  splat.AddQuad({-h, -h, 0.f}, {-h, h, 0.f}, {h, h, 0.f}, {h, -h, 0.f}, {0, 1}, {0, 0}, {1, 0}, {1, 1});
  m->bloodSplat = splat.Build("blood splat");
  m->bloodSplatMaterial = eng::Material::Create(eng::Vec4(1.f), BloodSplatTexture());
  // The splash texture has alpha 0 around it, so the quad needs blending for its ground to vanish.
  m->bloodSplatMaterial->transparent = true;
  return m;
}

// Builds the Model pivot with its seven parts, then the accessories. The part names are a contract
// with the clips' paths and with hit resolution, so renaming one stops its animation. The collider
// sizes are constants, while the joints follow the model's meshes when there are any.
PersonBody BuildPersonBody(eng::SceneObject& root, const PersonModel* model, const models::PersonStyle& style) {
  PersonBody b;
  const models::PersonMeshes fallback;
  // Lets the code below name any part without testing `model` each time; the `at` and `mesh`
  // helpers ignore the empty fallback.
  const models::PersonMeshes& parts = model ? model->parts : fallback;
  auto mesh = [&](const std::shared_ptr<eng::Mesh>& m) { return model ? m : nullptr; };
  // Joint positions of the default 1.8 m person, used when there are no meshes to take them from.
  auto at = [&](const eng::MeshPart& p, Vec3 bare) { return model ? p.localPosition : bare; };

  b.model = Child(root, kModel, Vec3(0.f), nullptr, {});
  b.head = Child(*b.model, "head", at(parts.head, {0, 1.68f, 0}), mesh(parts.head.mesh), style.skin);
  b.neck = Child(*b.model, "neck", at(parts.neck, {0, 1.44f, 0}), mesh(parts.neck.mesh), style.skin);
  b.body = Child(*b.model, "body", at(parts.torso, {0, 0.86f, 0}), mesh(parts.torso.mesh), style.shirt);
  b.leftArm = Child(*b.model, "leftArm", at(parts.leftArm, {-0.275f, 1.4f, 0}), mesh(parts.leftArm.mesh), style.shirt);
  b.rightArm = Child(*b.model, "rightArm", at(parts.rightArm, {0.275f, 1.4f, 0}), mesh(parts.rightArm.mesh), style.shirt);
  b.leftLeg = Child(*b.model, "leftLeg", at(parts.leftLeg, {-0.1f, 0.86f, 0}), mesh(parts.leftLeg.mesh), style.pants);
  b.rightLeg = Child(*b.model, "rightLeg", at(parts.rightLeg, {0.1f, 0.86f, 0}), mesh(parts.rightLeg.mesh), style.pants);

  // On the default joints the colliders stack up the body almost without gaps: legs 0 to 0.86 m,
  // body 0.87 to 1.45, neck 1.44 to 1.57, head 1.56 to 1.80. They sit on the animated parts, so
  // they move with the clips.
  b.head->AddComponent<eng::SphereCollider>()->radius = 0.12f;
  Box<eng::BoxCollider>(*b.neck, {0, 0.065f, 0}, {0.11f, 0.13f, 0.11f});
  Box<eng::BoxCollider>(*b.body, {0, 0.3f, 0}, {0.42f, 0.58f, 0.24f});
  for (auto* arm : {b.leftArm, b.rightArm}) Box<eng::BoxCollider>(*arm, {0, -0.33f, 0}, {0.12f, 0.68f, 0.13f});
  for (auto* leg : {b.leftLeg, b.rightLeg}) Box<eng::BoxCollider>(*leg, {0, -0.43f, 0}, {0.17f, 0.86f, 0.2f});

  // Accessories exist from the start but inactive, so showing one later is a matter of switching
  // it on through the pointer in PersonBody.
  auto acc = [&](eng::SceneObject& parent, const char* name, Vec3 pos, const std::shared_ptr<eng::Mesh>& m) {
    eng::SceneObject* go = Child(parent, name, pos, model ? m : nullptr, eng::Vec4(1.f));
    go->SetActive(false);
    return go;
  };
  const PersonModel* pm = model;
  auto m = [&](std::shared_ptr<eng::Mesh> PersonModel::*f) { return pm ? pm->*f : nullptr; };
  // The gun lies along the arm (the arm's -Y), so it points ahead when the arm is raised.
  b.gun = acc(*b.rightArm, "Gun", {0, -0.6f, 0.05f}, m(&PersonModel::gun));
  b.gun->transform().SetLocalEulerAngles({90.f, 0.f, 0.f});
  // A child of the gun, 0.4 m along its Z, so it follows the arm as it aims: with the gun 0.6 m
  // down the arm, it lies 1.0 m from the shoulder.
  b.muzzle = &Child(*b.gun, "Muzzle", {0, 0, 0.4f}, nullptr, {})->transform();
  b.suitcase = acc(*b.rightArm, "Suitcase", {0, -0.8f, 0}, m(&PersonModel::suitcase));
  b.hat = acc(*b.head, "Hat", {0, 0.12f, 0}, m(&PersonModel::hat));
  b.headphone = acc(*b.head, "Headphone", {0, 0.1f, 0}, m(&PersonModel::headphone));
  b.bag = acc(*b.body, "Bag", {0, 0.35f, -0.19f}, m(&PersonModel::bag));
  b.suicideBomb = acc(*b.body, "SuicideBomb", {0, 0.25f, 0.16f}, m(&PersonModel::suicideBomb));
  // Hangs from the root and not from Model, so a fall, which tilts Model, leaves the marker
  // upright above the person.
  b.arrow = acc(root, "Arrow", {0, 2.3f, 0}, m(&PersonModel::arrow));
  b.arrow->transform().SetLocalEulerAngles({45.f, 0.f, 45.f});
  return b;
}

// Creating a copy is all a caller has to do, since the burst starts by itself and needs no later
// cleanup.
eng::Template MakeBloodBurstTemplate() {
  return [](eng::SceneObject& root) {
    auto* ps = root.AddComponent<eng::ParticleSystem>();
    ps->ApplySettings(models::Effects().blood);
    ps->playWhenCreated = true;
    ps->destroyWhenDone = true;
  };
}

eng::Template MakeCharacterTemplate(CharacterOptions o) {
  // Made outside the returned function, so that copies share one set of meshes; the shared pointer
  // captured below keeps them alive as long as the template.
  std::shared_ptr<const PersonModel> model = o.meshes ? PersonModel::Make(o.style.height) : nullptr;
  eng::Template blood = o.bloodBurst ? o.bloodBurst : MakeBloodBurstTemplate();
  return [model, blood, style = o.style, bullet = o.enemyBullet](eng::SceneObject& root) {
    auto* agent = root.AddComponent<eng::NavAgent>();
    agent->radius = 0.3f;
    agent->height = 1.8f;
    agent->stoppingDistance = 0.3f;
    root.AddComponent<eng::AnimGraph>()->controller = PersonAnimatorController();
    PersonBody b = BuildPersonBody(root, model.get(), style);
    // The handler before the animation handler: its OnFirstFrame hands over the spawn point's accessories.
    auto* ai = root.AddComponent<AIHandler>();
    ai->obj_BloodParticle = blood;
    ai->obj_Arrow = b.arrow;
    ai->obj_HitBloodProjector = BuildHitBloodProjector(root, model.get());
    // The muzzle exists even in a bare rig and while the gun is hidden, so there is a bullet
    // origin in both cases.
    ai->_bulletCreatePos = b.muzzle;
    ai->_EnemyBullet = bullet;
    auto* anim = root.AddComponent<AIAnimationHandler>();
    anim->obj_Gun = b.gun;
    anim->obj_Hat = b.hat;
    anim->obj_Suitcase = b.suitcase;
    anim->obj_Headphone = b.headphone;
    anim->obj_Bag = b.bag;
    anim->obj_suicideBomb = b.suicideBomb;
  };
}

// Works at once on an existing object instead of returning a template, so each officer with meshes
// gets a model of its own. The shirt colour of `style` is replaced; its other settings are kept.
void BuildPoliceOfficer(eng::SceneObject& root, bool isStand, const models::PersonStyle& style, bool meshes) {
  models::PersonStyle s = style;
  s.shirt = eng::Rgb255(25, 35, 80);
  auto model = meshes ? PersonModel::Make(s.height) : nullptr;
  root.AddComponent<eng::AnimGraph>()->controller = PersonAnimatorController();
  PersonBody b = BuildPersonBody(root, model.get(), s);
  if (b.hat) b.hat->SetActive(true);
  root.tag = "civilians";
  // A shot meets the collider of a body part, not the root, so each part needs the tag as well.
  for (eng::Collider* c : root.GetComponentsInChildren<eng::Collider>(true)) c->sceneObject().tag = "civilians";
  root.AddComponent<PoliceController>()->isStand = isStand;
}

eng::Template MakeVehicleTemplate(VehicleOptions o) {
  // Stays empty for a bare vehicle; the function below then finds null meshes and uses its own
  // positions for the parts.
  auto meshes = std::make_shared<models::VehicleMeshes>();
  if (o.meshes) *meshes = models::Vehicle(o.style);
  std::shared_ptr<eng::Mesh> arrowMesh =
      o.meshes && o.isTarget ? models::TargetArrow(0.4f) : nullptr;
  return [meshes, arrowMesh, o](eng::SceneObject& root) {
    const models::VehicleStyle& st = o.style;
    auto* mover = root.AddComponent<eng::PathMover>();
    mover->loopType = o.loopType;
    // The text comes from the handler's constant, so the mover and the handler on this object
    // agree on the message.
    mover->endMessage = VehicleMovementHandler::kEndOfRouteMessage;
    mover->SetEnabled(false);
    auto* handler = root.AddComponent<VehicleMovementHandler>();
    handler->isTarget = o.isTarget;

    auto part = [&](const eng::MeshPart& p, const std::string& name, Vec3 fallback) {
      return Child(root, name, p.mesh ? p.localPosition : fallback, p.mesh, p.mesh ? o.style.body : eng::Vec4(1.f));
    };
    float r = st.wheelRadius, L = st.length, W = st.width;
    eng::SceneObject* body = part(meshes->body, "carbody", Vec3(0.f));
    // Heights grow with the wheel radius. With the parts at the origin and a radius of 0.3, this
    // box spans 0.20 to 0.82 m and the cabin's 0.81 to 1.31, so the two overlap by a centimetre
    // and leave no gap for a shot.
    Box<eng::BoxCollider>(*body, {0, r * 0.7f + 0.3f, 0}, {W, 0.62f, L});
    body->tag = "target";
    // Both kinds of cabin carry the same tag; the name alone sets a target's cabin apart.
    eng::SceneObject* cabin = part(meshes->cabin, o.isTarget ? "cartarget" : "carbody_cabin", Vec3(0.f));
    Box<eng::BoxCollider>(*cabin, {0, r * 0.7f + 0.85f, -L * 0.05f}, {W * 0.9f, 0.5f, L * 0.5f});
    cabin->tag = "target";
    const char* wheelNames[] = {"wheelFL", "wheelFR", "wheelRL", "wheelRR"};
    // Positive Z is the front and negative X the left. The axle sits one radius up, so the wheel
    // touches the ground; for a width of 2 and a length of 4, the front left wheel is at (-0.9, r,
    // 1.28).
    const Vec3 wheelAt[] = {{-W * 0.45f, r, L * 0.32f}, {W * 0.45f, r, L * 0.32f}, {-W * 0.45f, r, -L * 0.32f},
                            {W * 0.45f, r, -L * 0.32f}};
    for (int i = 0; i < 4; ++i) {
      eng::SceneObject* w = Child(root, wheelNames[i], meshes->wheels[i].mesh ? meshes->wheels[i].localPosition : wheelAt[i],
                                 meshes->wheels[i].mesh, eng::Rgb255(25, 25, 25));
      // Filled in the order of wheelNames, and with transforms even when there are no wheel
      // meshes.
      handler->_Wheels.push_back(&w->transform());
    }

    eng::SceneObject* fire = Child(root, "FireEffect", {0, r + 0.7f, L * 0.3f}, nullptr, {});
    // Turns the effect's local Z straight up.
    fire->transform().SetLocalEulerAngles({-90.f, 0.f, 0.f});
    auto* ps = fire->AddComponent<eng::ParticleSystem>();
    ps->ApplySettings(models::Effects().vehicleFire);
    fire->SetActive(false);
    handler->obj_FireEffct = fire;

    // For other vehicles CarArrow is not assigned. Unlike a person's marker, this arrow is not
    // switched off here.
    if (o.isTarget) {
      eng::SceneObject* arrow = Child(root, "CarArrow", {0, r + 2.6f, 0}, arrowMesh, eng::Vec4(1.f));
      arrow->transform().SetLocalEulerAngles({45.f, 0.f, 45.f});
      handler->CarArrow = arrow;
    }
  };
}

}  // namespace people
