// The person's animation: states and their variants, accessories, visible motion, and the two
// flag-driven animator components.
#include <gmock/gmock.h>

#include "anim/AnimGraph.h"
#include "gameplay/AIAnimationHandler.h"
#include "gameplay/CharacterAnimSelector.h"
#include "gameplay/CharacterAnimator.h"
#include "gameplay/PeopleTemplates.h"
#include "physics/Collider.h"
#include "gameplay/people/PeopleFixture.h"

namespace {

using eng::Vec3;
using S = eANIMATIONSTATE;

// Builds people and set dressing in code, asks for an animation through ChangeState or through
// flags, steps a few frames so that the animator can change state, and reads back its state and
// parameters. The parameters are set during the ChangeState call, whereas the state needs frames
// to follow. Some variants are drawn at random, so those checks accept a list or a range. The two
// flag components are tested on bare animators, which hold parameters without a controller.
class AnimationTest : public PeopleFixture {
 protected:
  // A bare person: rig, animator and animation handler, no route.
  AIAnimationHandler* Person(Wearables w = {}) {
    eng::SceneObject* go = engine.CreateObject("Person");
    // Stays open until the return, so the handler comes to life only when its wearables and
    // accessory objects are filled in.
    eng::Engine::Batch batch(engine);
    go->AddComponent<eng::AnimGraph>()->controller = people::PersonAnimatorController();
    people::PersonBody b = people::BuildPersonBody(*go);
    auto* h = go->AddComponent<AIAnimationHandler>();
    h->_wearablesRef = w;
    h->obj_Gun = b.gun, h->obj_Hat = b.hat, h->obj_Suitcase = b.suitcase;
    h->obj_Headphone = b.headphone, h->obj_Bag = b.bag, h->obj_suicideBomb = b.suicideBomb;
    return h;
  }
  static Wearables Gun() {
    Wearables w;
    w.Gun = true;
    return w;
  }
};

// One row: what the person wears, whether it is injured, the state asked for and the animator
// states that may answer.
struct StateCase {
  const char* name;
  S state;
  Wearables wear;
  bool injured;
  std::vector<std::string> animatorStates;  // any of these
};

TEST_F(AnimationTest, EachStateChoosesItsVariant) {
  Wearables gun, suitcase, phone, sit, none;
  gun.Gun = true, suitcase.Suitcase = true, phone.Phone = true, sit.Sit = true;
  // Injury outranks carrying, so an injured walker with a gun plays WalkInjured, and running
  // ignores the gun. For the dead only a gun fixes the variant; a suitcase leaves it to chance
  // between back and front.
  const StateCase cases[] = {
      {"idle", S::Idle, none, false, {"Idle", "IdleLook"}},
      {"idle with a gun", S::Idle, gun, false, {"IdleCarry"}},
      {"idle on the phone", S::Idle, phone, false, {"IdleCarry"}},
      {"idle sitting", S::Idle, sit, false, {"IdleCarry"}},
      {"walk", S::Walk, none, false, {"Walk"}},
      {"walk with a suitcase", S::Walk, suitcase, false, {"WalkCarry"}},
      {"walk injured", S::Walk, none, true, {"WalkInjured"}},
      {"walk injured with a gun", S::Walk, gun, true, {"WalkInjured"}},
      {"run", S::Run, gun, false, {"Run"}},
      {"run injured", S::Run, none, true, {"RunInjured"}},
      {"dead with a gun", S::Dead, gun, false, {"DeadSide"}},
      {"dead", S::Dead, suitcase, false, {"DeadBack", "DeadFront"}},
      {"shoot", S::ShootPlayer, gun, false, {"ShootPlayer"}},
      {"kneel", S::KneeDown, none, false, {"KneeDown"}},
  };
  for (const StateCase& c : cases) {
    SCOPED_TRACE(c.name);
    AIAnimationHandler* h = Person(c.wear);
    Frames(1);
    // Injury comes before the state change, so the state asked for has to pick its injured variant
    // by itself.
    if (c.injured) h->SetInjury();
    h->ChangeState(c.state);
    Frames(2);
    EXPECT_THAT(c.animatorStates, testing::Contains(h->_animator->currentState()));
    EXPECT_EQ(h->mAnimState, c.state);
  }
}

TEST_F(AnimationTest, AnimValIsTenForACarrierElseARandomVariant) {
  // The variant is random, so thirty people are tried; one draw could fall inside the range by
  // luck.
  for (int i = 0; i < 30; ++i) {
    AIAnimationHandler* h = Person();
    h->ChangeState(S::Idle);
    EXPECT_THAT(h->_animator->GetInteger("AnimVal"), testing::AllOf(testing::Ge(0), testing::Le(5)));
    h->ChangeState(S::Walk);
    EXPECT_THAT(h->_animator->GetInteger("AnimVal"), testing::AllOf(testing::Ge(0), testing::Le(3)));
    // Changed on a living person: ChangeState looks at the wearables at each call, so the next
    // walk already carries.
    h->_wearablesRef.Suitcase = true;
    h->ChangeState(S::Walk);
    EXPECT_EQ(h->_animator->GetInteger("AnimVal"), 10);
    // A suitcase is no gun: the dead variant stays random.
    h->ChangeState(S::Dead);
    EXPECT_THAT(h->_animator->GetInteger("AnimVal"), testing::AllOf(testing::Ge(0), testing::Le(5)));
  }
}

TEST_F(AnimationTest, InjuryReplaysTheCurrentStateInItsInjuredVariant) {
  AIAnimationHandler* h = Person();
  h->ChangeState(S::Walk);
  Frames(2);
  ASSERT_EQ(h->_animator->currentState(), "Walk");
  // No ChangeState follows, so SetInjury itself has to start the walk again in its injured form.
  h->SetInjury();
  Frames(2);
  EXPECT_TRUE(h->isInjured);
  EXPECT_TRUE(h->_animator->GetBool("Injury"));
  EXPECT_EQ(h->_animator->currentState(), "WalkInjured");
}

TEST_F(AnimationTest, ATriggerForTheStateAlreadyPlayingDoesNotFireLater) {
  AIAnimationHandler* h = Person(Gun());
  h->ChangeState(S::Walk);
  Frames(2);
  h->ChangeState(S::Walk);  // already walking: the trigger finds no transition
  Frames(2);
  // A Walk trigger left over from the second call would pull the person straight out of Idle; five
  // frames give it time to do so.
  h->ChangeState(S::Idle);
  Frames(5);
  EXPECT_EQ(h->_animator->currentState(), "IdleCarry");
}

TEST_F(AnimationTest, AccessoriesShowWhatThePersonCarries) {
  Wearables w;
  w.Hat = true, w.Bag = true, w.SuicideBomb = true;
  AIAnimationHandler* h = Person(w);
  // Opened before the first frame, in which the handler shows the accessories and writes its gun
  // line to the log.
  eng::Log::Capture log;
  Frames(1);
  EXPECT_TRUE(h->obj_Hat->selfActive());
  EXPECT_TRUE(h->obj_Bag->selfActive());
  EXPECT_TRUE(h->obj_suicideBomb->selfActive());
  EXPECT_FALSE(h->obj_Gun->selfActive());
  EXPECT_FALSE(h->obj_Suitcase->selfActive());
  EXPECT_FALSE(h->obj_Headphone->selfActive());
  EXPECT_TRUE(log.Contains("GUN::False"));
  EXPECT_FALSE(h->_animator->GetBool("Gun"));
}

TEST_F(AnimationTest, WalkingSwingsTheLegsAndDyingLaysTheBodyDown) {
  AIAnimationHandler* h = Person();
  eng::Transform& root = h->transform();
  eng::Transform* leg = root.Find(people::kLeftLeg);
  eng::Transform* model = root.Find(people::kModel);
  h->ChangeState(S::Walk);
  // The limits start the wrong way round, so the first sample sets both.
  float lo = 180.f, hi = -180.f;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // Wrapped because a leg slightly behind zero may read as nearly 360 degrees, which would make
    // a small swing look like a full turn.
    float pitch = eng::WrapAngle(leg->localEulerAngles().x);
    lo = std::min(lo, pitch), hi = std::max(hi, pitch);
  }
  EXPECT_GT(hi - lo, 40.f);
  h->ChangeState(S::Dead);
  Seconds(1.5);
  // The angle alone is checked, since the body may fall on its back or its front; either way it
  // turns 90 degrees from upright.
  EXPECT_NEAR(eng::Angle(eng::QuatIdentity(), model->localRotation()), 90.f, 1.f);
  Vec3 up = model->rotation() * eng::vec3::up;
  EXPECT_LT(std::abs(up.y), 0.02f);  // lying flat
}

TEST_F(AnimationTest, CharacterAnimSelectorHandsItsFlagsOverOnce) {
  eng::SceneObject* go = engine.CreateObject("Dancer");
  auto* animator = go->AddComponent<eng::AnimGraph>();
  auto* sel = go->AddComponent<CharacterAnimSelector>();
  sel->dancing = true;
  sel->withGun = true;
  sel->sitOnRoad = true;
  Frames(1);
  EXPECT_FALSE(animator->GetBool("Dancing"));  // nothing until asked
  sel->_changeState = true;
  Frames(1);
  EXPECT_FALSE(sel->_changeState);
  EXPECT_TRUE(animator->GetBool("Dancing"));
  EXPECT_TRUE(animator->GetBool("WithGun"));
  EXPECT_TRUE(animator->GetBool("SittingOnRoad"));
  EXPECT_FALSE(animator->GetBool("Dead"));
  EXPECT_EQ(animator->speed, 1.f);

  // Clearing one flag while setting another shows that the handover writes false as well as true;
  // otherwise Dancing would stay on beside Dead.
  sel->dancing = false;
  sel->dead = true;
  sel->_changeState = true;
  Frames(1);
  EXPECT_FALSE(animator->GetBool("Dancing"));
  EXPECT_TRUE(animator->GetBool("Dead"));
  EXPECT_THAT(animator->GetInteger("DeadNumber"), testing::AllOf(testing::Ge(0), testing::Le(5)));
  // Death also speeds up the animator, from 1 to 1.5.
  EXPECT_EQ(animator->speed, 1.5f);
}

TEST_F(AnimationTest, TheSetDressingsControllerPlaysWhatTheFlagComponentsAskFor) {
  struct Case {
    const char* what;
    std::vector<const char*> flags;  // booleans set true
    const char* state;
  };
  // The two flag components use different names for the same pose, Sitting and Sit, and both must
  // lead to the Sit state. Dead wins over any flag set with it.
  const Case cases[] = {
      {"nothing set stays put", {}, "Idle"},
      {"seated (CharacterAnimSelector)", {"Sitting"}, "Sit"},
      {"seated (CharacterAnimator)", {"Sit"}, "Sit"},
      {"seated, on the phone", {"Sitting", "TalkingOnPhone"}, "SittingOnPhone"},
      {"standing, on the phone", {"TalkingOnPhone"}, "TalkingOnPhone"},
      {"at the wheel", {"Drive"}, "Drive"},
      {"yelling", {"Yelling"}, "Yelling"},
      {"dancing", {"Dancing"}, "Dancing"},
      {"dead before all else", {"Dead", "Sitting", "Dancing"}, "Dead"},
      {"idle again", {"Idle"}, "Idle"},
  };
  eng::SceneObject* go = nullptr;
  {
    eng::Engine::Batch batch(engine);  // as a scene builds it: created once it is whole
    go = engine.CreateObject("Bystander");
    people::BuildBystander(*go, nullptr);
  }
  auto* animator = go->GetComponent<eng::AnimGraph>();
  ASSERT_NE(animator, nullptr);
  // The argument takes in inactive children too, so no hidden part keeps a collider that could
  // stop a shot.
  for (eng::Collider* c : go->GetComponentsInChildren<eng::Collider>(true))
    EXPECT_FALSE(c->enabled()) << c->sceneObject().name << ": shots pass the set dressing by";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // One animator serves all the rows, so the flags of the row before are cleared first; a Dead
    // left set would win over the rows after it.
    for (const char* f : {"Sitting", "Sit", "TalkingOnPhone", "Drive", "Yelling", "Dancing", "Dead", "Idle"})
      animator->SetBool(f, false);
    for (const char* f : c.flags) animator->SetBool(f, true);
    Frames(2);
    EXPECT_EQ(animator->currentState(), c.state);
  }
}

TEST_F(AnimationTest, CharacterAnimatorKeepsTheFirstSetFlag) {
  struct Case {
    const char* set;  // of w r s d i
    const char* kept;
  };
  // The order of precedence is w, r, s, d, i. The rows drop the leading flags in turn, and "wi"
  // shows that flags between the two need not be set.
  const Case cases[] = {{"wrsdi", "w"}, {"rsdi", "r"}, {"sd", "s"}, {"di", "d"}, {"i", "i"}, {"", ""}, {"wi", "w"}};
  eng::SceneObject* go = engine.CreateObject("Driver");
  auto* animator = go->AddComponent<eng::AnimGraph>();
  auto* ca = go->AddComponent<CharacterAnimator>();
  EXPECT_EQ(CharacterAnimator::_self, ca);
  Frames(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    std::string s = c.set;
    auto has = [&](char f) { return s.find(f) != std::string::npos; };
    ca->walk = has('w'), ca->run = has('r'), ca->sit = has('s'), ca->drive = has('d'), ca->idle = has('i');
    // Asked for anew in each row. The frame then clears the losing flags in the component itself
    // as well as in the animator.
    ca->changeState = true;
    Frames(1);
    std::string k = c.kept;
    EXPECT_EQ(ca->walk, k == "w");
    EXPECT_EQ(ca->run, k == "r");
    EXPECT_EQ(ca->sit, k == "s");
    EXPECT_EQ(ca->drive, k == "d");
    EXPECT_EQ(ca->idle, k == "i");
    EXPECT_EQ(animator->GetBool("Walk"), k == "w");
    EXPECT_EQ(animator->GetBool("Run"), k == "r");
    EXPECT_EQ(animator->GetBool("Sit"), k == "s");
    EXPECT_EQ(animator->GetBool("Drive"), k == "d");
    EXPECT_EQ(animator->GetBool("Idle"), k == "i");
  }
  // Without changeState the flags are left alone.
  ca->changeState = false;
  // Two flags at once would normally cost run its place; it survives here because no change was
  // asked for.
  ca->walk = ca->run = true;
  Frames(1);
  EXPECT_TRUE(ca->run);
  // Deactivating the object clears the shared pointer at once, without a frame, so nobody finds an
  // inactive component through it.
  go->SetActive(false);
  EXPECT_EQ(CharacterAnimator::_self, nullptr);
}

}  // namespace
