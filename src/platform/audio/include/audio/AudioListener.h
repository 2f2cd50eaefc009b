#pragma once
// The global listener: one volume over every sound (0 silences everything while sounds still
// play and are recorded) and a global pause, used while the window is minimised.
namespace eng {

class AudioListener {
 public:
  static float volume();
  // Clamped to [0, 1]; NaN is refused with a warning.
  static void SetVolume(float volume);
  static bool pause();
  static void SetPause(bool paused);
  // Back to volume 1, not paused. Without an AudioSystem the values are kept here; creating an
  // AudioSystem resets them too, so tests start clean.
  static void Reset();
};

}  // namespace eng
