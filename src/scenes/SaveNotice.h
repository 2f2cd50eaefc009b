#pragma once
// Tells the player, on a line at the top of the screen, that progress cannot be saved: shown for
// kShowSeconds (real time) when the preferences store starts failing to save, once per stretch of
// failures. The store keeps the progress in memory meanwhile and saves it once it can.
#include <string>

#include "core/Component.h"

namespace eng::ui {
class Text;
}

namespace scenes {

class SaveNotice : public eng::Component {
 public:
  static constexpr float kShowSeconds = 8.f;

  // Makes the notice's own canvas, kept across scene loads; once per run.
  static SaveNotice* Create();
  static SaveNotice* Current() { return current_; }

  // What the line says for a problem reported by the store.
  static std::string TextFor(const std::string& problem);

  bool visible() const;
  const std::string& text() const;

  void OnCreated() override;
  void OnFrame() override;
  void OnDestroyed() override;

 private:
  void Show(const std::string& problem);

  static SaveNotice* current_;
  eng::ui::Text* label_ = nullptr;
  eng::SceneObject* panel_ = nullptr;
  float left_ = 0.f;
};

}  // namespace scenes
