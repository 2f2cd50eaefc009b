#pragma once
// The least of a level-fail page for the shared pre-fail page to close into: it shows and hides.
// `instance` is set when created and cleared when destroyed; the page hides itself when created.
#include "core/Component.h"

class LevelFailSample : public eng::Component {
 public:
  static LevelFailSample* instance;

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  void Close();
  bool isOpen() const;
};
