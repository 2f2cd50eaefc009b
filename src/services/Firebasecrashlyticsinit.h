#pragma once
// Starts crash reporting (sdk/crash) once the Firebase service says it can run here: at its first
// frame it asks, and the answer, handed to the main thread, starts the reports in the state
// directory's "crash_reports" folder, which also logs any report a crash left there. Lives on a
// long-lived object of the start-up scene.
#include "core/Component.h"
#include "sdk/analytics/EventService.h"

class Firebasecrashlyticsinit : public eng::Component {
 public:
  static Firebasecrashlyticsinit* Instance;

  bool crashReportsStarted = false;

 protected:
  void OnCreated() override;
  void OnFirstFrame() override;
  void OnDestroyed() override;
};
