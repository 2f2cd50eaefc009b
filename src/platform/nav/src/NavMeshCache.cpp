/*
 * Finds or builds the navigation mesh for one input and keeps it on disk. LoadOrBake derives the
 * file name from the input's hash and takes the file only if it can be read, deserializes and
 * carries that same hash inside; every other case falls through to Bake. Bake builds the mesh,
 * then hands its bytes to WriteAtomically, whose failure costs only the file.
 */
#include "NavMeshCache.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/Log.h"

namespace eng {

namespace fs = std::filesystem;

NavMeshCache::NavMeshCache(std::string directory) : directory_(std::move(directory)) {}

// The hash is padded to 16 hex digits, so 0x1f gives navmesh-000000000000001f.bin. A name is 28
// characters plus the terminator and fits the buffer.
std::string NavMeshCache::PathFor(uint64_t sourceHash) const {
  char name[40];
  std::snprintf(name, sizeof name, "navmesh-%016llx.bin", static_cast<unsigned long long>(sourceHash));
  return (fs::path(directory_) / name).string();
}

namespace {

// An empty file counts as read, with zero bytes; judging the content is left to Deserialize.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteAtomically(const std::string& dir, const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& why) {
  std::error_code ec;
  // A folder that already exists is not an error here.
  fs::create_directories(dir, ec);
  if (ec) return (why = "cannot create " + dir + ": " + ec.message(), false);
  // A unique temporary name, so that two processes baking the same mesh never share a half-written file.
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  {
    // The inner scope closes the stream before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return (why = "cannot open " + tmp, false);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    // Checked after the flush, since an error met only in the destructor would go unnoticed.
    if (!out) {
      fs::remove(tmp, ec);
      return (why = "cannot write " + tmp, false);
    }
  }
  // Both names are in the same folder, so the rename stays on one file system and replaces an
  // older file.
  fs::rename(tmp, path, ec);
  if (ec) {
    // The message is built first because the removal below overwrites ec.
    why = "cannot rename " + tmp + " to " + path + ": " + ec.message();
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace

std::optional<NavMeshCache::Result> NavMeshCache::LoadOrBake(const NavMeshGeometry& geometry,
                                                             const NavMeshBuildSettings& settings) {
  const uint64_t hash = NavMeshBuilder::SourceHash(geometry, settings);
  Result result;
  result.path = PathFor(hash);

  std::error_code ec;
  // With an error code, a failed lookup counts as no file and leads to a bake instead of an
  // exception.
  if (fs::exists(result.path, ec)) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!ReadFile(result.path, bytes)) {
      why = "cannot be read";
    } else if (auto data = NavMeshData::Deserialize(bytes, &why)) {
      if (data->sourceHash == hash) {
        result.data = std::move(*data);
        result.source = Source::Cache;
        return result;
      }
      why = "it was baked from other geometry or settings";
    }
    Log::Warning("navigation mesh cache " + result.path + " is unusable (" + why + "); baking again");
  }
  return Bake(geometry, settings);
}

std::optional<NavMeshCache::Result> NavMeshCache::Bake(const NavMeshGeometry& geometry,
                                                       const NavMeshBuildSettings& settings) {
  Result result;
  result.path = PathFor(NavMeshBuilder::SourceHash(geometry, settings));
  auto baked = NavMeshBuilder::Build(geometry, settings);
  if (!baked) return std::nullopt;
  result.data = std::move(*baked);
  result.source = Source::Baked;
  std::string why;
  if (!WriteAtomically(directory_, result.path, result.data.Serialize(), why))
    Log::Warning("navigation mesh cache not written: " + why);
  return result;
}

}  // namespace eng
