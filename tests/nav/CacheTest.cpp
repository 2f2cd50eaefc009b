// The first-run cache: bake once, load after; damaged or foreign files are baked again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "NavFixture.h"
#include "core/SystemInfo.h"
#include "NavMeshCache.h"

using namespace eng;
using namespace navtest;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Counts the entries of this one folder without going into subfolders. A folder that does not
// exist makes the iterator throw.
size_t FilesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

class NavCacheTest : public ::testing::Test {
 protected:
  // Each test gets a folder named after itself, so they do not find each other's files. The last
  // part is left for the cache to create. This member has to stay above the cache, which is built
  // from it.
  std::string dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/deeper";
  NavMeshCache cache{dir};
  NavMeshGeometry geometry = Plaza();
  NavMeshBuildSettings settings = Settings();
};

TEST_F(NavCacheTest, SecondBakeLoadsTheSameBlobFromTheCache) {
  auto first = cache.LoadOrBake(geometry, settings);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->source, NavMeshCache::Source::Baked);
  EXPECT_EQ(first->path, cache.PathFor(NavMeshBuilder::SourceHash(geometry, settings)));
  ASSERT_TRUE(fs::exists(first->path));  // the missing folder was made
  EXPECT_EQ(FilesIn(dir), 1u);           // and no temporary file is left behind

  Log::Capture cap;
  auto second = cache.LoadOrBake(geometry, settings);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->source, NavMeshCache::Source::Cache);
  // Loaded and baked data must agree byte for byte, and so must the file on disk.
  EXPECT_EQ(second->data.Serialize(), first->data.Serialize());
  EXPECT_EQ(ReadAll(second->path), first->data.Serialize());
  EXPECT_FALSE(cap.Contains(LogLevel::Warning, "navigation"));
}

TEST_F(NavCacheTest, OtherSettingsUseAnotherFile) {
  ASSERT_TRUE(cache.LoadOrBake(geometry, settings));
  auto tiled = cache.LoadOrBake(geometry, Settings(32));
  ASSERT_TRUE(tiled.has_value());
  EXPECT_EQ(tiled->source, NavMeshCache::Source::Baked);
  // The hash of geometry and settings names the file, so the second bake is stored beside the
  // first and does not replace it.
  EXPECT_EQ(FilesIn(dir), 2u);
}

TEST_F(NavCacheTest, DamagedOrForeignFilesAreBakedAgainWithAWarning) {
  // The name is computed from the real inputs, so whatever is written there is what the cache
  // finds on its next lookup.
  const std::string path = cache.PathFor(NavMeshBuilder::SourceHash(geometry, settings));
  const std::vector<uint8_t> good = Bake(geometry, settings).Serialize();
  struct Case {
    const char* name;
    std::vector<uint8_t> contents;
    const char* reason;
  };
  std::vector<uint8_t> flipped = good;
  flipped[flipped.size() - 7] ^= 0x55;
  std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 3));
  // The last case is a sound blob of another layout stored under this name. No checksum can tell
  // that; only comparing the hash inside with the expected one does.
  const Case cases[] = {
      {"flipped byte", flipped, "checksum"},
      {"cut short", cut, "truncated"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "too short"},
      {"other geometry", Bake(Corridor(), settings).Serialize(), "other geometry"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir);
    WriteAll(path, c.contents);
    Log::Capture cap;
    auto r = cache.LoadOrBake(geometry, settings);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->source, NavMeshCache::Source::Baked);
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, c.reason));
    EXPECT_TRUE(cap.Contains(LogLevel::Warning, path));
    EXPECT_EQ(ReadAll(path), good);  // replaced by a good file
    // Loading once more shows that the replacement is accepted, so the damage costs a single bake.
    EXPECT_EQ(cache.LoadOrBake(geometry, settings)->source, NavMeshCache::Source::Cache);
  }
}

TEST_F(NavCacheTest, AnUnwritableFolderStillGivesTheMesh) {
  fs::create_directories(fs::path(dir).parent_path());
  // With a plain file in its place the folder cannot be created. The write fails, but the baked
  // mesh must still be returned, with a warning only.
  WriteAll(dir, {1, 2, 3});  // a file where the folder should be
  Log::Capture cap;
  auto r = cache.LoadOrBake(geometry, settings);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->source, NavMeshCache::Source::Baked);
  EXPECT_TRUE(cap.Contains(LogLevel::Warning, "not written"));
}

TEST_F(NavCacheTest, SystemLoadsThroughTheCacheOfTheApplication) {
  // The path is shared by the whole program, so it is put back at the end for the tests that
  // follow.
  const std::string saved = Application::cachePath();
  Application::SetCachePath(dir);
  {
    NavWorld w;
    ASSERT_TRUE(w.nav->LoadFromCache(geometry, settings));
    EXPECT_TRUE(fs::exists(cache.PathFor(w.nav->sourceHash())));
    // The first call had to bake and store the file; this one finds it there and must end up with
    // the same hash.
    ASSERT_TRUE(w.nav->LoadFromCache(geometry, settings));
    EXPECT_EQ(w.nav->sourceHash(), NavMeshBuilder::SourceHash(geometry, settings));
  }
  Application::SetCachePath(saved);
}

}  // namespace
