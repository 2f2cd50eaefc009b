#pragma once
// Keeps its object (a back button's) across scene loads; its press operation does nothing.
#include "core/Component.h"

class BackButtonScript : public eng::Component {
 public:
  void OnCreated() override;

  void OnBackButtonClick() {}
};
