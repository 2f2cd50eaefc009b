#pragma once
// A decoded sound: 16-bit interleaved samples with their rate and channel count. Clips are
// immutable once made and shared by every source that plays them.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // Loads data/sounds/NAME (Application::dataPath() + "/sounds/"). NAME is a basename, tried as
  // NAME.ogg then NAME.wav, or a file name with its extension. Loaded clips are cached by path.
  // A missing or undecodable file logs an error naming the file and returns null.
  static AudioClipPtr Load(std::string_view name);
  // Loads one file (WAV or Ogg Vorbis, told apart by content); not cached.
  static AudioClipPtr LoadFile(const std::string& path);
  // Decodes a file's bytes; on failure returns null and sets `error` (nothing is logged).
  static AudioClipPtr Decode(std::string name, std::span<const uint8_t> bytes, std::string* error = nullptr);
  // A clip from samples in memory (interleaved). Frequency and channels must be positive.
  static AudioClipPtr Create(std::string name, int channels, int frequency, std::vector<int16_t> samples);
  // A silent clip of `lengthSeconds`, for tests and placeholders.
  static AudioClipPtr Silent(std::string name, double lengthSeconds, int frequency = 22050, int channels = 1);
  static void ClearCache();

  const std::string& name() const { return name_; }
  // Sample frames (one sample per channel each).
  int samples() const { return frames_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Seconds.
  float length() const { return static_cast<float>(lengthSeconds()); }
  double lengthSeconds() const { return frequency_ > 0 ? static_cast<double>(frames_) / frequency_ : 0.0; }
  const std::vector<int16_t>& data() const { return data_; }

  AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> data);

 private:
  std::string name_;
  int channels_;
  int frequency_;
  int frames_;
  std::vector<int16_t> data_;
};

}  // namespace eng
