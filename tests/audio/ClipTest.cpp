// Clip loading: the shipped sounds, the decoders, the cache, and refusals of bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "audio/AudioClip.h"
#include "AudioDecode.h"
#include "core/Log.h"
#include "core/SystemInfo.h"

namespace fs = std::filesystem;
using eng::AudioClip;
using eng::Log;
using eng::LogLevel;

namespace {

// The bounds are fractions of the whole sample array, not seconds: 0 to 0.15 of 22050 samples
// covers indexes 0 to 3306. An empty range gives 0 instead of dividing by zero.
double Rms(const AudioClip& c, double from, double to) {
  const auto& d = c.data();
  const size_t a = static_cast<size_t>(from * d.size()), b = static_cast<size_t>(to * d.size());
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += static_cast<double>(d[i]) * d[i];
  return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0;
}

// Each sample is widened to int before abs, because -32768 has no positive counterpart in 16 bits.
// A clip with no data gives 0.
int Peak(const AudioClip& c) {
  int p = 0;
  for (int16_t s : c.data()) p = std::max(p, std::abs(static_cast<int>(s)));
  return p;
}

struct Shipped {
  const char* name;
  double minLength, maxLength;
  bool decays;  // a percussive sound: loud at once, fading out
};

// Every sound the game names, with the length it should have.
const Shipped kShipped[] = {
    {"menu_music", 20, 30, false},      {"gameplay_music", 20, 30, false}, {"button", 0.02, 0.2, true},
    {"level_fail", 0.5, 2.5, false},    {"level_complete", 0.5, 2.5, false}, {"car_change", 0.1, 1, false},
    {"crash_1", 0.4, 2, true},          {"crash_2", 0.4, 2, true},          {"crash_3", 0.4, 2, true},
    {"hit_1", 0.05, 0.6, true},         {"hit_2", 0.05, 0.6, true},         {"hit_3", 0.05, 0.6, true},
    {"hit_wall", 0.1, 0.8, true},       {"gunshot_light", 0.2, 1.5, true},  {"gunshot_medium", 0.2, 1.5, true},
    {"gunshot_heavy", 0.2, 1.8, true},  {"gunshot_silenced", 0.1, 1, true}, {"reload", 0.5, 2.5, false},
    {"zoom", 0.1, 1, false},            {"shell_drop", 0.1, 1, true},       {"bullet_whoosh", 0.3, 2, false},
    {"car_engine", 1, 5, false},        {"police_siren", 1, 6, false},      {"scream", 0.4, 2.5, false},
    {"heartbeat", 0.5, 1.5, false},     {"coin", 0.1, 1, false},            {"countdown_tick", 0.02, 0.3, true},
    {"body_fall", 0.2, 1.2, true},
};

TEST(AudioClipShipped, EverySoundLoadsWithASaneLength) {
  eng::Application::SetDataPath(SNIPER_DATA_DIR);
  // The data path and cache are shared by the whole process, so clearing here makes each Load read
  // the files under the path just set.
  AudioClip::ClearCache();
  Log::Capture log;
  for (const auto& s : kShipped) {
    SCOPED_TRACE(s.name);
    auto clip = AudioClip::Load(s.name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), s.name);
    EXPECT_EQ(clip->frequency(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_GE(clip->length(), s.minLength);
    EXPECT_LE(clip->length(), s.maxLength);
    // samples() counts frames, while data() holds one value per channel for each frame.
    EXPECT_EQ(clip->data().size(), static_cast<size_t>(clip->samples()) * clip->channels());
    EXPECT_GT(Peak(*clip), 8000) << "nearly silent";
    if (s.decays) {
      // The first 15% of the clip must be more than four times as loud, by RMS, as its last
      // quarter.
      EXPECT_GT(Rms(*clip, 0, 0.15), 4 * Rms(*clip, 0.75, 1)) << "does not die away";
    }
  }
  EXPECT_FALSE(log.Contains(LogLevel::Error, "audio"));
}

TEST(AudioClipShipped, LoadIsCachedByFileAndAcceptsAnExtension) {
  eng::Application::SetDataPath(SNIPER_DATA_DIR);
  AudioClip::ClearCache();
  auto a = AudioClip::Load("button");
  EXPECT_EQ(AudioClip::Load("button"), a);
  EXPECT_EQ(AudioClip::Load("button.wav"), a);
  auto music = AudioClip::Load("menu_music.ogg");
  EXPECT_EQ(AudioClip::Load("menu_music"), music);
  AudioClip::ClearCache();
  auto b = AudioClip::Load("button");
  ASSERT_NE(b, nullptr);
  // The old clip is still held by a, so a new one cannot land at the same address, and different
  // pointers prove that the file was loaded again.
  EXPECT_NE(b, a);
  EXPECT_EQ(b->data(), a->data());
}

// ------------------------------------------------------------------ bad files

class AudioClipFiles : public ::testing::Test {
 protected:
  // Gives each test its own data directory. The process id and test name in the path keep test
  // processes running side by side from overwriting each other's files.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("sniper_audio_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_ / "sounds");
    eng::Application::SetDataPath(dir_.string());
    AudioClip::ClearCache();
  }
  // Puts the shared data path back and drops clips cached from the temporary directory, so later
  // tests see neither.
  void TearDown() override {
    eng::Application::SetDataPath(SNIPER_DATA_DIR);
    AudioClip::ClearCache();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& file, const std::vector<uint8_t>& bytes) {
    auto p = dir_ / "sounds" / file;
    // The stream is a temporary that closes at the end of this statement, so the bytes are flushed
    // before the caller gets the path and loads the file.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir_;
};

// WAV fields are little-endian, so the low byte goes first: 0xFFFE is stored as FE FF.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
// Low byte first as well: 22050 is 0x5622 and becomes 22 56 00 00.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Copies exactly four characters and no terminator, so shorter tags need padding, as in "fmt "
// with its space.
void PutTag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// The tests fill this by position, as in {1, 16, 2, 44100}, so reordering the fields would
// silently change what those cases mean.
struct WavSpec {
  uint16_t format = 1;  // 1 PCM, 3 float
  uint16_t bits = 16;
  uint16_t channels = 1;
  uint32_t rate = 22050;
  bool extensible = false;
  bool oddChunkFirst = false;  // an odd-sized chunk (with its pad byte) before the format
};

// Builds a whole WAV file in memory. Samples are interleaved by channel and expected within -1 to
// 1. The sample bytes are encoded first because the data chunk must state their size, and the body
// is finished before the RIFF header for the same reason.
std::vector<uint8_t> MakeWav(const WavSpec& w, const std::vector<double>& samples) {
  std::vector<uint8_t> data;
  for (double v : samples) {
    if (w.format == 3 && w.bits == 32) {
      float f = static_cast<float>(v);
      uint32_t u;
      // Copying the bytes yields the float's bit pattern without breaking the aliasing rules.
      std::memcpy(&u, &f, 4);
      Put32(data, u);
    } else if (w.format == 3) {
      uint64_t u;
      std::memcpy(&u, &v, 8);
      // Low word first, then high, which together make a little-endian 64-bit value.
      Put32(data, static_cast<uint32_t>(u));
      Put32(data, static_cast<uint32_t>(u >> 32));
    } else if (w.bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128, so 0.5 rounds to 64 and is stored as
      // 192, and -0.5 is stored as 64.
      data.push_back(static_cast<uint8_t>(std::lround(v * 127) + 128));
    } else {
      // Full scale is 2^(bits-1) - 1: at 16 bits, 0.5 gives 16383.5, rounds to 16384 and is stored
      // as 00 40. The shift is done in 64 bits because 1 << 31 does not fit a 32-bit int.
      const auto full = static_cast<int64_t>(std::llround(v * ((int64_t{1} << (w.bits - 1)) - 1)));
      for (int i = 0; i < w.bits / 8; ++i) data.push_back(static_cast<uint8_t>((full >> (8 * i)) & 0xFF));
    }
  }
  std::vector<uint8_t> body;
  PutTag(body, "WAVE");
  if (w.oddChunkFirst) {
    PutTag(body, "LIST");
    // The stated size of 3 leaves out the pad byte that follows. A reader that fails to skip the
    // pad would look for the next chunk one byte early.
    Put32(body, 3);
    body.insert(body.end(), {'a', 'b', 'c', 0});
  }
  PutTag(body, "fmt ");
  // The extensible form has the 16 basic bytes, a 2-byte extension size and the 22 bytes of
  // extension written below, 40 in all.
  Put32(body, w.extensible ? 40 : 16);
  Put16(body, w.extensible ? 0xFFFE : w.format);
  Put16(body, w.channels);
  Put32(body, w.rate);
  // Bytes per second, then bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
  Put32(body, w.rate * w.channels * w.bits / 8);
  Put16(body, static_cast<uint16_t>(w.channels * w.bits / 8));
  Put16(body, w.bits);
  if (w.extensible) {
    Put16(body, 22);
    Put16(body, w.bits);
    Put32(body, 0);
    // The real format code sits at the front of the 16-byte sub-format field, since the main
    // format field holds only the extensible marker. The 14 zeros fill up the field to its
    // declared size.
    Put16(body, w.format);
    body.insert(body.end(), 14, 0);
  }
  PutTag(body, "data");
  Put32(body, static_cast<uint32_t>(data.size()));
  body.insert(body.end(), data.begin(), data.end());
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // The RIFF size counts everything after itself, including the WAVE tag, which is the length of
  // body.
  Put32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

TEST(AudioClipDecode, WavEncodingsDecodeToTheSameSamples) {
  const std::vector<double> wave = {0, 0.5, -0.5, 0.25, -0.999, 0.999};
  struct Case {
    const char* what;
    WavSpec spec;
    int tolerance;
  };
  // Tolerances are in 16-bit sample steps. One 8-bit step is worth 256 of them, hence 300 for the
  // first case, while the wider formats need room only for rounding.
  const Case cases[] = {
      {"pcm 8", {1, 8}, 300},
      {"pcm 16", {1, 16}, 1},
      {"pcm 24", {1, 24}, 2},
      {"pcm 32", {1, 32}, 2},
      {"float 32", {3, 32}, 1},
      {"float 64", {3, 64}, 1},
      {"extensible pcm 16", {1, 16, 1, 22050, true}, 1},
      {"odd chunk before format", {1, 16, 1, 22050, false, true}, 1},
      {"stereo 44100", {1, 16, 2, 44100}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto clip = AudioClip::Decode("w", MakeWav(c.spec, wave), &error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), c.spec.channels);
    EXPECT_EQ(clip->frequency(), static_cast<int>(c.spec.rate));
    // The same six values make six mono frames or three stereo ones.
    EXPECT_EQ(clip->samples(), static_cast<int>(wave.size()) / c.spec.channels);
    ASSERT_EQ(clip->data().size(), wave.size());
    for (size_t i = 0; i < wave.size(); ++i)
      EXPECT_NEAR(clip->data()[i], wave[i] * 32767, c.tolerance) << "sample " << i;
  }
}

TEST(AudioClipDecode, LengthComesFromFramesAndRate) {
  // The count comes to 24000 values, which is 12000 stereo frames, or 1.5 seconds at 8000 frames
  // per second.
  auto clip = AudioClip::Decode("w", MakeWav({1, 16, 2, 8000}, std::vector<double>(8000 * 2 * 3 / 2, 0.1)));
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 12000);
  EXPECT_DOUBLE_EQ(clip->lengthSeconds(), 1.5);
}

TEST_F(AudioClipFiles, BrokenFilesAreRefusedWithAnErrorNamingTheFile) {
  auto good = MakeWav({}, {0.1, 0.2, 0.3, 0.4});
  auto truncated = good;
  // The data chunk still claims 8 bytes for its four samples, but only 5 remain.
  truncated.resize(truncated.size() - 3);
  auto noData = MakeWav({}, {});
  auto badChannels = good;
  // Offset 22 is 12 bytes of RIFF header, 8 of chunk header and 2 of format code. Zeroing the low
  // byte turns a count of 1 into 0, as the high byte is already 0.
  badChannels[22] = 0;  // channel count
  // With no samples the encoder loop never runs, so just the header carries the 12-bit depth.
  auto badBits = MakeWav({1, 12}, {});
  std::vector<uint8_t> ogg = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  struct Case {
    const char* file;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"garbage.wav", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "unknown format"},
      {"empty.wav", {}, "empty file"},
      {"truncated.wav", truncated, "truncated"},
      {"nodata.wav", noData, "no samples"},
      {"channels.wav", badChannels, "channel count"},
      {"bits.wav", badBits, "unsupported encoding"},
      {"riffnotwave.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a RIFF WAVE"},
      {"broken.ogg", ogg, "Ogg Vorbis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = Write(c.file, c.bytes);
    // A new capture for each case keeps an earlier case's error from satisfying this one.
    Log::Capture log;
    EXPECT_EQ(AudioClip::Load(c.file), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, path)) << "error should name " << path;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.reason));
  }
  // A good file beside them still loads.
  Write("good.wav", good);
  EXPECT_NE(AudioClip::Load("good"), nullptr);
}

TEST_F(AudioClipFiles, MissingOrUnsafeNamesAreRefusedWithAnError) {
  struct Case {
    const char* name;
    const char* mention;
  };
  // A name without an extension is reported with .ogg, even though Load can also find a .wav for a
  // bare name, as the "late" test relies on.
  const Case cases[] = {
      {"no_such_sound", "sounds/no_such_sound.ogg"},
      {"no_such_sound.wav", "sounds/no_such_sound.wav"},
      {"../secret", "not a file name"},
      {"", "not a file name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Log::Capture log;
    EXPECT_EQ(AudioClip::Load(c.name), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.mention));
  }
}

// Guards against caching a failure: if the first null were remembered, the second Load would
// return it despite the new file.
TEST_F(AudioClipFiles, AFailedLoadIsRetriedOnceTheFileIsThere) {
  Log::Capture log;
  EXPECT_EQ(AudioClip::Load("late"), nullptr);
  Write("late.wav", MakeWav({}, {0.5, 0.5}));
  auto clip = AudioClip::Load("late");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->samples(), 2);
}

TEST(AudioClipCreate, RefusesAnImpossibleFormat) {
  Log::Capture log;
  // Zero channels or a zero rate would leave frame count and length undefined, so each is tried on
  // its own.
  EXPECT_EQ(AudioClip::Create("x", 0, 22050, {}), nullptr);
  EXPECT_EQ(AudioClip::Create("x", 1, 0, {}), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "invalid format"));
  auto silent = AudioClip::Silent("s", 0.5, 22050, 2);
  ASSERT_NE(silent, nullptr);
  EXPECT_FLOAT_EQ(silent->length(), 0.5f);
  // Half a second at 22050 is 11025 frames, and two channels make 22050 values.
  EXPECT_EQ(silent->data().size(), 22050u);
}

}  // namespace
