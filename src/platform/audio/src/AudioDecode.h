#pragma once
// File decoders behind AudioClip (private to the audio module).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace eng::audio_detail {

struct DecodedAudio {
  int channels = 0;
  int frequency = 0;
  std::vector<int16_t> samples;  // interleaved
};

// RIFF WAVE: PCM 8/16/24/32-bit, IEEE float 32/64, plain or extensible header.
bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error);
// Ogg Vorbis, through stb_vorbis.
bool DecodeOgg(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error);
// Picks the decoder by the file's magic bytes.
bool DecodeAny(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error);

}  // namespace eng::audio_detail
