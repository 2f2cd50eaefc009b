/*
 * Turns the bytes of a WAV or Ogg Vorbis file into interleaved 16-bit samples with their rate and
 * channel count. DecodeAny picks the decoder from the first four bytes; WAV is parsed here and Ogg
 * goes through stb_vorbis. Both paths accept 1 to 8 channels at 1000 to 384000 Hz and refuse a
 * stream with no frames. `out` is written only once every check has passed, so a failure leaves it
 * untouched and puts the reason in `error`.
 */
#include "AudioDecode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace eng::audio_detail {
namespace {

// Little-endian whatever the host: bytes 0x44 0xAC give 44100.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would not
  // fit when shifted by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

int16_t FromFloat(double v) {
  // std::clamp would let NaN through, and std::lround has no defined result for it.
  if (!(v == v)) return 0;  // NaN
  v = std::clamp(v, -1.0, 1.0);
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767.
  return static_cast<int16_t>(std::lround(v * 32767.0));
}

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
constexpr int kMaxChannels = 8;

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error) {
  const uint8_t* b = bytes.data();
  const size_t n = bytes.size();
  if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFmt = false;
  uint16_t format = 0, channels = 0, blockAlign = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  size_t pos = 12;
  // Chunks may come in any order, since samples are converted only after the walk; if one repeats,
  // the last wins. Fewer than 8 bytes left over cannot hold a chunk header and are ignored.
  while (pos + 8 <= n) {
    const uint8_t* id = b + pos;
    const size_t size = U32(b + pos + 4);
    const size_t body = pos + 8;
    // Compared with what remains, not as a sum, so a huge size cannot wrap; body <= n holds from
    // the loop test.
    if (size > n - body) {
      error = std::string("chunk '") + std::string(reinterpret_cast<const char*>(id), 4) +
              "' runs past the end of the file (truncated)";
      return false;
    }
    if (std::memcmp(id, "fmt ", 4) == 0) {
      if (size < 16) {
        error = "format chunk is too short";
        return false;
      }
      const uint8_t* f = b + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kExtensible) {
        if (size < 40) {
          error = "extensible format chunk is too short";
          return false;
        }
        format = U16(f + 24);  // the sub-format GUID starts with the plain format tag
      }
      haveFmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
      data = b + body;
      dataSize = size;
    }
    // Chunks are padded to an even length: a 5-byte body at 20 puts the next header at 26. If the
    // final pad byte is absent, pos passes n and the loop ends.
    pos = body + size + (size & 1);
  }
  if (!haveFmt) {
    error = "no format chunk";
    return false;
  }
  if (!data) {
    error = "no data chunk";
    return false;
  }
  if (channels < 1 || channels > kMaxChannels) {
    error = "unsupported channel count " + std::to_string(channels);
    return false;
  }
  if (rate < 1000 || rate > 384000) {
    error = "unsupported sample rate " + std::to_string(rate);
    return false;
  }
  const bool pcmOk = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool floatOk = format == kFloat && (bits == 32 || bits == 64);
  if (!pcmOk && !floatOk) {
    error = "unsupported encoding (format " + std::to_string(format) + ", " + std::to_string(bits) + " bits)";
    return false;
  }
  const size_t bytesPerSample = bits / 8;
  // Guarantees tightly packed samples, which the fixed stride below relies on, and a non-zero
  // divisor for the frame count.
  if (blockAlign != channels * bytesPerSample) {
    error = "block alignment " + std::to_string(blockAlign) + " does not match " + std::to_string(channels) +
            " channels of " + std::to_string(bits) + " bits";
    return false;
  }
  // An incomplete last frame is dropped: 10 bytes at 4 per frame give 2 frames.
  const size_t frames = dataSize / blockAlign;
  if (frames == 0) {
    error = "no samples";
    return false;
  }
  const size_t count = frames * channels;
  out.channels = channels;
  out.frequency = static_cast<int>(rate);
  out.samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bytesPerSample;
    int16_t v = 0;
    if (format == kPcm) {
      switch (bits) {
        // 8-bit samples are unsigned with silence at 128, so 0 becomes -32768 and 255 becomes
        // 32512.
        case 8: v = static_cast<int16_t>((static_cast<int>(s[0]) - 128) << 8); break;
        case 16: v = static_cast<int16_t>(U16(s)); break;
        // Keeps the top two bytes and drops the lowest: 0x123456 becomes 0x1234. The 32-bit case
        // drops two in the same way.
        case 24: v = static_cast<int16_t>(U16(s + 1)); break;
        case 32: v = static_cast<int16_t>(U16(s + 2)); break;
      }
    } else if (bits == 32) {
      float f;
      // Copied out because s may not be aligned for a float.
      std::memcpy(&f, s, 4);
      v = FromFloat(f);
    } else {
      double d;
      std::memcpy(&d, s, 8);
      v = FromFloat(d);
    }
    out.samples[i] = v;
  }
  return true;
}

bool DecodeOgg(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error) {
  // The decoder takes its length as an int, so a larger size would not survive the cast.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = "file is too large";
    return false;
  }
  int channels = 0, rate = 0;
  short* pcm = nullptr;
  // Returns frames per channel, negative on failure, and allocates pcm with malloc, so every path
  // below has to free it.
  const int frames = stb_vorbis_decode_memory(bytes.data(), static_cast<int>(bytes.size()), &channels, &rate, &pcm);
  if (frames < 0 || !pcm) {
    std::free(pcm);
    error = "not a valid Ogg Vorbis stream";
    return false;
  }
  if (frames == 0 || channels < 1 || channels > kMaxChannels || rate < 1000 || rate > 384000) {
    std::free(pcm);
    error = frames == 0 ? "no samples" : "unsupported stream (" + std::to_string(channels) + " channels, " +
                                             std::to_string(rate) + " Hz)";
    return false;
  }
  out.channels = channels;
  out.frequency = rate;
  // Widened before multiplying, so the sample total is not computed in int.
  out.samples.assign(pcm, pcm + static_cast<size_t>(frames) * channels);
  std::free(pcm);
  return true;
}

bool DecodeAny(std::span<const uint8_t> bytes, DecodedAudio& out, std::string& error) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return DecodeWav(bytes, out, error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return DecodeOgg(bytes, out, error);
  error = bytes.empty() ? "empty file" : "unknown format (neither WAV nor Ogg)";
  return false;
}

}  // namespace eng::audio_detail
