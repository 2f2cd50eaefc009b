#include "state/PersistAcrossScenes.h"

#include "core/Engine.h"

void PersistAcrossScenes::Awake() { eng::DontDestroyOnLoad(&gameObject()); }
