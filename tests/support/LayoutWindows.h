#pragma once
// The windows the layout tests lay the game's pages out on: desktop sizes from 800x600 to
// 3440x1440, and windows outside 4:3..21:9 (a square, portrait phones, ultra-wide) with the
// letterboxed content area the game gets in each.
#include "render/Window.h"

struct WindowSize {
  int width, height;
  eng::ContentArea screen;  // what the game gets
};

inline const WindowSize kLayoutWindows[] = {
    {1024, 768, {0, 0, 1024, 768}},     {800, 600, {0, 0, 800, 600}},        {1280, 800, {0, 0, 1280, 800}},
    {1280, 720, {0, 0, 1280, 720}},     {1920, 1080, {0, 0, 1920, 1080}},    {2520, 1080, {0, 0, 2520, 1080}},
    {2560, 1080, {20, 0, 2520, 1080}},  {3440, 1440, {40, 0, 3360, 1440}},    {720, 1280, {0, 370, 720, 540}},
    {1000, 1000, {0, 125, 1000, 750}},  {1080, 2340, {0, 765, 1080, 810}},
};
