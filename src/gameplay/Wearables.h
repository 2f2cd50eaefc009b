#pragma once
// The accessories a person carries (scene data of its spawn point).
struct Wearables {
  bool Gun = false;
  bool Hat = false;
  bool Suitcase = false;
  bool Headphone = false;
  bool Bag = false;
  bool SuicideBomb = false;
  bool Phone = false;
  bool Sit = false;
};
