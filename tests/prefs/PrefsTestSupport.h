/*
 * Gives the preferences tests a throwaway directory, raw file access and checks that work on any
 * store with the typed getters and setters. Set picks the setter from the alternative a PrefValue
 * holds. ExpectOnly then reads the key back through Typed as int, float and string in turn,
 * compares with SameValue and words mismatches with Describe. Mismatches are reported without
 * ending the test, so the caller carries on after one.
 */
#pragma once
// Scratch directories and file helpers shared by the preferences tests.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "prefs/PrefsStore.h"

namespace prefs_test {

class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An unset TMPDIR and an empty one both fall back to /tmp.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sniper-prefs-XXXXXX";
    // mkdtemp replaces the six X characters inside pattern itself, so the string is the real path
    // only after the call succeeds.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    // Tests may leave read-only directories behind.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      // The iterator opens a directory when it is advanced, so restoring owner access here comes
      // just in time for the descent.
      if (it->is_directory(ec)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would remove the directory while the other object still uses it.
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Floats compare by bits so -0 and 0 differ; any NaN matches any NaN.
inline bool SameValue(const eng::PrefValue& a, const eng::PrefValue& b) {
  // Int 1 and float 1 are different values here, and equal indices are what make the std::get on b
  // valid below.
  if (a.index() != b.index()) return false;
  if (const float* fa = std::get_if<float>(&a)) {
    float fb = std::get<float>(b);
    if (std::isnan(*fa) || std::isnan(fb)) return std::isnan(*fa) && std::isnan(fb);
    return std::memcmp(fa, &fb, sizeof fb) == 0;
  }
  return a == b;
}

inline std::string Describe(const eng::PrefValue& v) {
  if (const int* i = std::get_if<int>(&v)) return "int " + std::to_string(*i);
  if (const float* f = std::get_if<float>(&v)) {
    std::ostringstream s;
    // Nine significant digits are enough to tell any two floats apart.
    s.precision(9);
    s << "float " << *f;
    return s.str();
  }
  const std::string& str = std::get<std::string>(v);
  return "string of " + std::to_string(str.size()) + " bytes \"" + str.substr(0, 40) + "\"";
}

// What the typed getter reports for `key`, or nothing when it falls back to the default
// (told apart by asking with two different defaults).
template <typename Store>
std::optional<eng::PrefValue> Typed(const Store& store, std::string_view key, eng::PrefType type) {
  switch (type) {
    case eng::PrefType::Int: {
      // A stored 1 comes back as 1 from both calls; a missing key gives 1 and 2, which differ.
      int a = store.GetInt(key, 1), b = store.GetInt(key, 2);
      if (a != b) return std::nullopt;
      return a;
    }
    case eng::PrefType::Float: {
      float a = store.GetFloat(key, 1.f), b = store.GetFloat(key, 2.f);
      // A NaN is unequal to itself, so != would take a stored NaN for a fallback.
      if (std::memcmp(&a, &b, sizeof a) != 0) return std::nullopt;
      return a;
    }
    case eng::PrefType::String: {
      // The literals are split because a hex escape runs on through following hex digits and would
      // swallow the "defa" of "default".
      std::string a = store.GetString(key, "\x01" "default-a"), b = store.GetString(key, "\x01" "default-b");
      if (a != b) return std::nullopt;
      return a;
    }
  }
  return std::nullopt;
}

constexpr eng::PrefType kAllTypes[] = {eng::PrefType::Int, eng::PrefType::Float, eng::PrefType::String};

}  // namespace prefs_test

namespace prefs_test {

template <typename Store>
bool Set(Store& store, std::string_view key, const eng::PrefValue& value) {
  if (const int* i = std::get_if<int>(&value)) return store.SetInt(key, *i);
  if (const float* f = std::get_if<float>(&value)) return store.SetFloat(key, *f);
  return store.SetString(key, std::get<std::string>(value));
}

// Every typed getter agrees with `expected`: its own type returns it, the others fall back.
template <typename Store>
void ExpectOnly(const Store& store, std::string_view key, const eng::PrefValue& expected) {
  for (eng::PrefType type : kAllTypes) {
    std::optional<eng::PrefValue> got = Typed(store, key, type);
    // This relies on PrefType being numbered in the order of PrefValue's alternatives.
    if (static_cast<size_t>(type) == expected.index()) {
      if (!got) {
        ADD_FAILURE() << "getter of " << eng::PrefTypeName(type) << " fell back to the default";
      } else if (!SameValue(*got, expected)) {
        ADD_FAILURE() << "got " << Describe(*got) << ", want " << Describe(expected);
      }
    } else if (got) {
      ADD_FAILURE() << "getter of " << eng::PrefTypeName(type) << " returned " << Describe(*got)
                    << " for a key holding " << Describe(expected);
    }
  }
  EXPECT_TRUE(store.HasKey(key));
}

}  // namespace prefs_test
