#pragma once
// A police officer. Only what hit resolution calls is declared here.
#include "core/Component.h"

class PoliceController : public eng::Component {
 public:
  bool isStand = false;  // the officer stands still

  // The player shot this officer. Virtual so that tests can stand in for the officer.
  virtual void OnShootByPlayer();
};
