#pragma once
// A stand-in for a city scene's walkable geometry: a 14 x 14 grid of blocks (196) over about
// 400 x 400 units, streets 8 wide between them, a raised pavement round each block and a building
// of seeded height on it. Used by the navigation benchmarks; not part of the library.
#include <vector>

#include "core/Random.h"
#include "nav/NavMeshBuilder.h"

namespace navbench {

struct SyntheticCity {
  eng::NavMeshGeometry geometry;
  eng::NavMeshBuildSettings settings;
  std::vector<eng::Vec3> crossings;   // street intersections, on the ground
  std::vector<eng::Vec3> pavements;   // one point on the pavement of each block
};

inline SyntheticCity BuildSyntheticCity(int tileSize = 64, uint64_t seed = 7) {
  constexpr int kBlocks = 14;
  constexpr float kStreet = 8.f, kBlock = 20.f, kPavement = 2.5f, kKerb = 0.15f;
  constexpr float kPitch = kStreet + kBlock;
  constexpr float kSize = kBlocks * kPitch + kStreet;  // 400
  constexpr float kOrigin = -kSize / 2;

  SyntheticCity city;
  eng::Random rng(seed);
  auto& g = city.geometry;
  g.AddFloor(kOrigin, kOrigin, kOrigin + kSize, kOrigin + kSize, 0.f);
  for (int i = 0; i <= kBlocks; ++i)
    for (int j = 0; j <= kBlocks; ++j)
      city.crossings.emplace_back(kOrigin + kStreet / 2 + i * kPitch, 0.f, kOrigin + kStreet / 2 + j * kPitch);
  for (int i = 0; i < kBlocks; ++i)
    for (int j = 0; j < kBlocks; ++j) {
      const float x0 = kOrigin + kStreet + i * kPitch, z0 = kOrigin + kStreet + j * kPitch;
      const float x1 = x0 + kBlock, z1 = z0 + kBlock;
      // The pavement, a kerb's height above the street (a step any walker takes).
      g.AddFloor(x0, z0, x1, z1, kKerb);
      const float height = rng.Range(8.f, 40.f);
      g.AddBox({x0 + kPavement, kKerb, z0 + kPavement}, {x1 - kPavement, kKerb + height, z1 - kPavement});
      city.pavements.emplace_back(x0 + kPavement / 2, kKerb, (z0 + z1) / 2);
    }

  auto& s = city.settings;
  s.cellSize = 0.3f;
  s.cellHeight = 0.2f;
  s.agentRadius = 0.4f;
  s.agentHeight = 1.8f;
  s.agentMaxClimb = 0.4f;
  s.tileSize = tileSize;
  return city;
}

}  // namespace navbench
