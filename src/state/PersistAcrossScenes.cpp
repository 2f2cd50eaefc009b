/*
 * Registers its object with the engine on creation, not first frame.
 */
#include "state/PersistAcrossScenes.h"

#include "core/Engine.h"

void PersistAcrossScenes::OnCreated() { eng::KeepAcrossLoads(&sceneObject()); }
