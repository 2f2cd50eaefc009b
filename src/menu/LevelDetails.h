#pragma once
// The level page's description of one level: its title, its description and the bullet power it
// asks for, which the page compares with the selected rifle's to grade the difficulty.
#include <cstdint>
#include <string>

struct LevelDetails {
  std::string _Title;
  std::string _description;
  int32_t _ReqFireRate = 0;
};
