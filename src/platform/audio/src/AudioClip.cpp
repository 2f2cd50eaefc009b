/*
 * Builds clips from a sound name, a file, bytes or raw samples, and keeps those loaded by name in
 * one process-wide cache. Load settles on a path and looks in the cache, LoadFile reads the bytes
 * through ReadFile, and Decode hands them to the decoders. Failures come back as null. Decode only
 * passes the reason to its caller and LoadFile logs it, so Load returns that null without logging
 * again.
 */
#include "audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <unordered_map>

#include "AudioDecode.h"
#include "core/Log.h"
#include "core/SystemInfo.h"

namespace eng {
namespace {

// Larger files are not sounds of this game; refusing them keeps a bad path from eating memory.
constexpr uintmax_t kMaxFileBytes = 64u << 20;

std::unordered_map<std::string, AudioClipPtr>& Cache() {
  static std::unordered_map<std::string, AudioClipPtr> cache;
  return cache;
}

std::string Basename(const std::string& path) {
  std::filesystem::path p(path);
  return p.stem().string();
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    error = ec.message();
    return false;
  }
  // Tested before the resize below, so an oversized file never gets a buffer; exactly 64 MB still
  // passes.
  if (size > kMaxFileBytes) {
    error = "file is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open it";
    return false;
  }
  bytes.resize(static_cast<size_t>(size));
  // A size of 0 skips the read and succeeds with no bytes; DecodeAny then reports the empty file.
  if (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    error = "read failed";
    return false;
  }
  return true;
}

}  // namespace

// frames_ is declared before data_, so its initialiser reads data.size() before the vector is
// moved from. A trailing partial frame is not counted: 5 samples in 2 channels give 2 frames.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<int16_t> data)
    : name_(std::move(name)),
      channels_(channels),
      frequency_(frequency),
      frames_(channels > 0 ? static_cast<int>(data.size() / static_cast<size_t>(channels)) : 0),
      data_(std::move(data)) {}

AudioClipPtr AudioClip::Create(std::string name, int channels, int frequency, std::vector<int16_t> samples) {
  if (channels < 1 || frequency < 1) {
    Log::Error("audio clip '" + name + "': invalid format (" + std::to_string(channels) + " channels, " +
               std::to_string(frequency) + " Hz)");
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), channels, frequency, std::move(samples));
}

AudioClipPtr AudioClip::Silent(std::string name, double lengthSeconds, int frequency, int channels) {
  // Adding 0.5 rounds to the nearest frame: 0.0001 s at 22050 Hz is 2.205, so 2 frames. A negative
  // length counts as 0.
  const auto frames = static_cast<size_t>(std::max(0.0, lengthSeconds) * frequency + 0.5);
  // A negative channel count yields an empty vector here, so that Create gets to refuse it.
  return Create(std::move(name), channels, frequency, std::vector<int16_t>(frames * std::max(channels, 0)));
}

AudioClipPtr AudioClip::Decode(std::string name, std::span<const uint8_t> bytes, std::string* error) {
  audio_detail::DecodedAudio d;
  std::string err;
  if (!audio_detail::DecodeAny(bytes, d, err)) {
    if (error) *error = err;
    return nullptr;
  }
  return std::make_shared<AudioClip>(std::move(name), d.channels, d.frequency, std::move(d.samples));
}

AudioClipPtr AudioClip::LoadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string err;
  if (!ReadFile(path, bytes, err)) {
    Log::Error("audio clip file " + path + " cannot be read: " + err);
    return nullptr;
  }
  auto clip = Decode(Basename(path), bytes, &err);
  if (!clip) Log::Error("audio clip file " + path + " is not a usable sound: " + err);
  return clip;
}

AudioClipPtr AudioClip::Load(std::string_view name) {
  const std::string dir = Application::dataPath() + "/sounds/";
  if (name.empty() || name.find('/') != std::string_view::npos || name.find("..") != std::string_view::npos) {
    Log::Error("audio clip name '" + std::string(name) + "' is not a file name in " + dir);
    return nullptr;
  }
  std::vector<std::string> candidates;
  if (std::filesystem::path(name).has_extension()) {
    candidates.push_back(dir + std::string(name));
  } else {
    candidates.push_back(dir + std::string(name) + ".ogg");
    candidates.push_back(dir + std::string(name) + ".wav");
  }
  for (const auto& path : candidates) {
    if (auto it = Cache().find(path); it != Cache().end()) return it->second;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) continue;
    // The first file that exists decides: a broken .ogg returns null without trying the .wav.
    // Failures are not cached, so the next Load reads the file again.
    auto clip = LoadFile(path);
    if (clip) Cache()[path] = clip;
    return clip;
  }
  std::string tried;
  for (const auto& p : candidates) tried += (tried.empty() ? "" : " or ") + p;
  Log::Error("audio clip '" + std::string(name) + "' not found: no file " + tried);
  return nullptr;
}

// Drops only the cache's own references; clips still held elsewhere live on.
void AudioClip::ClearCache() { Cache().clear(); }

}  // namespace eng
