#pragma once
// A first-run cache of baked navigation meshes: one file per input, named by the hash of the
// geometry and settings, in a cache folder (usually Application::cachePath()).
#include <optional>
#include <string>

#include "nav/NavMeshBuilder.h"

namespace eng {

class NavMeshCache {
 public:
  // The folder is created when a mesh is first written to it.
  explicit NavMeshCache(std::string directory);

  enum class Source { Cache, Baked };
  struct Result {
    NavMeshData data;
    Source source = Source::Baked;
    std::string path;
  };

  // Loads the mesh for this input from its file when that is present and valid; otherwise bakes it
  // and writes the file (through a temporary file renamed into place). A damaged or mismatched file
  // logs a warning and is replaced. A file that cannot be written logs a warning; the baked mesh is
  // still returned. Nothing is returned only when the bake itself fails.
  std::optional<Result> LoadOrBake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);
  // Bakes and writes the file whatever is there: for a cached mesh that was read but then refused.
  std::optional<Result> Bake(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings);

  std::string PathFor(uint64_t sourceHash) const;
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

}  // namespace eng
