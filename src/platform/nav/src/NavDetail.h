#pragma once
// Private to the navigation module: hashing and the flags the baked polygons carry.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace eng::navdetail {

// Polygon flags written by the builder; the query filters include them.
inline constexpr unsigned short kPolyWalk = 0x01;

// A 64-bit hash of bytes, eight at a time, good enough to tell inputs apart and to catch damage.
class Hasher {
 public:
  void Bytes(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    while (n >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      Mix(w);
      p += 8;
      n -= 8;
    }
    uint64_t tail = 0;
    if (n) std::memcpy(&tail, p, n);
    Mix(tail ^ (uint64_t(n) << 56));
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  uint64_t Result() const {
    uint64_t h = h_ ^ (h_ >> 33);
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    return h ^ (h >> 33);
  }

 private:
  void Mix(uint64_t w) {
    h_ ^= w * 0x9e3779b97f4a7c15ULL;
    h_ = (h_ << 27 | h_ >> 37) * 0x100000001b3ULL + 0x52dce729ULL;
  }
  uint64_t h_ = 0xcbf29ce484222325ULL;
};

}  // namespace eng::navdetail
