/*
 * Hands its object to the engine's KeepAcrossLoads on creation.
 */
#include "ads/KeepAliveOnLoad.h"

#include "core/Engine.h"

void KeepAliveOnLoad::OnCreated() { eng::KeepAcrossLoads(&sceneObject()); }
