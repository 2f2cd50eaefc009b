#pragma once
// Base of the UI's own components. Layout, hit testing and drawing visit every object of a canvas
// each frame; the kind bits let them sort an object's components with one cast each.
#include <cstdint>

#include "core/Component.h"

namespace eng::ui {

class UIComponent : public Component {
 public:
  enum Kind : uint32_t {
    kRect = 1u << 0,
    kGraphic = 1u << 1,
    kGroup = 1u << 2,
    kMask = 1u << 3,
    kControl = 1u << 4,
    kSlider = 1u << 5,
    kRowLayout = 1u << 6,
    kCanvas = 1u << 7,
    kOther = 1u << 8,
  };
  uint32_t uiKind() const { return kind_; }

 protected:
  explicit UIComponent(uint32_t kind) : kind_(kind) {}

 private:
  uint32_t kind_;
};

}  // namespace eng::ui
