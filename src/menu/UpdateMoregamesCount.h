#pragma once
// The more-games badge: each time it becomes active it shows the count the native bridge gives
// for the more-games button (empty when it gives none).
#include "core/Component.h"

namespace eng::ui {
class Text;
}

class UpdateMoregamesCount : public eng::Component {
 public:
  eng::ui::Text* _CountText = nullptr;  // the object's own text when unset

  void OnEnabled() override;
};
