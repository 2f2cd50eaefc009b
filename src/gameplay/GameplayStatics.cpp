/*
 * Writes the start value into each static by hand, so a static added to one of these components
 * needs its own line here. The instance pointers are only cleared; the components they pointed to
 * are not destroyed.
 */
#include "gameplay/GameplayStatics.h"

#include "gameplay/CameraController.h"
#include "gameplay/CameraSmoothFollow.h"
#include "gameplay/GameManager.h"
#include "gameplay/LevelData.h"
#include "gameplay/ShotFeedback.h"
#include "gameplay/UIHandler.h"
#include "gameplay/BleedBehavior.h"
#include "gameplay/CharacterAnimator.h"
#include "gameplay/ZoomScript.h"
#include "gameplay/ZoomSlider.h"
#include "gameplay/genericShooter.h"
#include "gameplay/raycastfire.h"

void ResetGameplayStatics() {
  GameManager::_instance = nullptr;
  GameManager::fadeOverlayOut = nullptr;
  LevelData::Instance = nullptr;
  genericShooter::myScript = nullptr;
  ZoomSlider::myScript = nullptr;
  ZoomScript::myScript = nullptr;
  raycastfire::_instance = nullptr;
  CameraController::myScript = nullptr;
  // These two start at nonzero values, which must match their definitions in CameraController.
  CameraController::_targetFieldOfView = 60.f;
  CameraController::speed = 20.f;
  CameraSmoothFollow::_instance = nullptr;
  UIHandler::Instance = nullptr;
  UIHandler::levelDifficulty = nullptr;
  BleedBehavior::BloodAmount = 0.f;
  CharacterAnimator::_self = nullptr;
  ShotFeedback::Instance = nullptr;
}
