/*
 * Waits out the delay, then creates one person from a random template of GameManager and hands
 * over this spawn point's settings. A missing GameManager or an empty template list ends the
 * attempt with an error, and it is not repeated.
 */
#include "gameplay/AICreator.h"

#include "core/Engine.h"
#include "core/Log.h"
#include "core/Random.h"
#include "gameplay/AIHandler.h"
#include "gameplay/GameManager.h"

void AICreator::OnCreated() {
  // A 3 anywhere in the scene's name counts, as in "Level13" or "Level30". The flag is only ever
  // raised here, so a value set in the scene is kept.
  if (eng::SceneLoader::GetActiveScene().name.find('3') != std::string::npos) isScalePlayer = true;
  StartRoutine(CreateAfterDelay());
}

eng::Routine AICreator::CreateAfterDelay() {
  co_await eng::WaitSeconds(_fDelayToCreate);  // scaled game time
  CreateAI();
}

void AICreator::CreateAI() {
  GameManager* gm = GameManager::_instance;
  if (!gm) {
    eng::Log::Error("AICreator " + name() + ": no GameManager; nobody is created");
    return;
  }
  if (gm->mg_AICharacters.empty()) {
    eng::Log::Error("AICreator " + name() + ": GameManager has no character templates; nobody is created");
    return;
  }
  eng::Transform* at = _StPt;
  if (!at) {
    eng::Log::Warning("AICreator " + name() + ": no _StPt; the person is created at the spawn point");
    at = &transform();
  }
  // The upper bound is left out, so the pick is always a valid index; the list was checked for
  // being empty above.
  int pick = eng::Random::RangeInt(0, static_cast<int>(gm->mg_AICharacters.size()));
  eng::SceneObject* person = eng::SpawnTemplate(gm->mg_AICharacters[static_cast<size_t>(pick)], at->position(),
                                             at->rotation(), nullptr, "AI_" + name());
  if (isScalePlayer) person->transform().SetLocalScale(person->transform().localScale() * kLargeScale);
  AIHandler* ai = person->GetComponent<AIHandler>();
  if (!ai) {
    eng::Log::Error("AICreator " + name() + ": character template " + std::to_string(pick) +
                    " has no AIHandler on its root");
    return;
  }
  created_ = ai;
  // Has to come before the person's first frame, when AIHandler looks for its spawn point and
  // starts the route.
  ai->SetDataInStart(this);
}
