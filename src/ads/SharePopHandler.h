#pragma once
// The share pop-up of the shared canvas: offered after the configured levels; Share sends the
// game's link through the plug-in's share and pays ShareCoins 2 s later. Its close button pops in
// 2.5 s after the panel.
//
// `instance` is set when created and cleared when destroyed; the pop-up hides itself when created.
#include "core/Component.h"

namespace eng::ui {
class Text;
}

class SharePopHandler : public eng::Component {
 public:
  static SharePopHandler* instance;

  static constexpr float kCloseDelaySeconds = 2.5f;
  static constexpr float kPayAfterSeconds = 2.f;

  eng::SceneObject* PopUp = nullptr;
  eng::SceneObject* CloseBtn = nullptr;
  eng::ui::Text* Desc = nullptr;

  void OnCreated() override;
  void OnDestroyed() override;

  void Open();
  void Close();
  // Stores "IsFBShared" and pays ShareCoins when the share went out; a share the plug-in refused
  // stores nothing and pays nothing (the pop-up closes either way).
  void ShareClick();

  bool isOpen() const;
};

// Adds the "SharePopHandler" section to the automation driver's dump.
void RegisterSharePopDump();
