#include "gameplay/AIHandler.h"

#include "anim/Animator.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "nav/NavMeshAgent.h"

void AIHandler::OnBulletHit(const eng::RaycastHit& hit, bool isHeadShot) {
  eng::Log::Warning("AIHandler::OnBulletHit on " + gameObject().name + ": hit reactions are not built yet");
}

void AIHandler::StopMovement(bool isMove) {
  if (auto* animator = GetComponent<eng::Animator>()) animator->SetEnabled(isMove);
  if (auto* agent = GetComponent<eng::NavMeshAgent>()) agent->SetEnabled(isMove);
}
