#pragma once
// A spawn point of one person. When created it waits _fDelayToCreate seconds (scaled game time),
// then creates a person from a character template of GameManager (chosen uniformly) at _StPt and
// hands it its settings (AIHandler::SetDataInStart).
#include <vector>

#include "core/Component.h"
#include "core/SceneObject.h"
#include "core/Object.h"
#include "core/Routine.h"
#include "gameplay/AIPointProperties.h"
#include "gameplay/Wearables.h"

class AIHandler;

class AICreator : public eng::Component {
 public:
  static constexpr float kLargeScale = 1.25f;

  eng::Transform* _StPt = nullptr;  // empty: the spawn point's own transform (with a warning)
  bool isTarget = false;
  Wearables _Wearbles;
  std::vector<AIPointProperties> _AiMovementProperties;
  bool isLoopable = false;
  bool isAttackOnAlert = false;
  bool isAlertLevelFail = false;
  float _fDelayToCreate = 0.f;
  bool isScalePlayer = false;

  void OnCreated() override;

  // The person created, once it exists.
  AIHandler* createdAI() const { return created_.get(); }

 private:
  eng::Routine CreateAfterDelay();
  void CreateAI();
  eng::Ref<AIHandler> created_;
};
