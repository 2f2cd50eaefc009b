#pragma once
// What the single-purpose buttons share: at their first frame they add their action to the button
// of their object; the action runs while the component lives.
#include <functional>
#include <string>
#include <type_traits>

#include "core/Component.h"
#include "core/Log.h"
#include "core/SceneObject.h"
#include "ui/Button.h"

namespace social_button {

template <class C>
void OnClick(C& component, std::type_identity_t<std::function<void(C&)>> action) {
  eng::ui::Button* b = component.sceneObject().template GetComponent<eng::ui::Button>();
  if (!b) {
    eng::Log::Warning("button handler on \"" + component.sceneObject().name + "\": no button");
    return;
  }
  eng::Ref<C> self(&component);
  b->onClick.AddListener([self, action = std::move(action)] {
    if (C* c = self.get()) action(*c);
  });
}

}  // namespace social_button
