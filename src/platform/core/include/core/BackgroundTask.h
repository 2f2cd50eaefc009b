#pragma once
// The progress of work that completes over several frames (scene loads, downloads).
namespace eng {

class BackgroundTask {
 public:
  virtual ~BackgroundTask() = default;
  bool isDone() const { return done_; }
  float progress() const { return progress_; }
  // A scene load stops at progress 0.9 until this is true.
  bool activationAllowed = true;

  void SetProgress(float p) { progress_ = p; }
  void Complete() {
    progress_ = 1.f;
    done_ = true;
  }

 private:
  bool done_ = false;
  float progress_ = 0.f;
};

}  // namespace eng
