#pragma once
// Draws the page of a shown ad through a Renderer2D: a backdrop in the network's colour, its name,
// what kind of ad it is, the ad itself (a panel the player may press), the close button when it
// may be pressed, and a video's countdown.
#include <map>

#include "render/Renderer2D.h"
#include "sdk/ads/AdService.h"

namespace eng::sdk {

class AdPageView {
 public:
  void Draw(Renderer2D& r, const AdPage& page, double seconds);
  // Gives the renderer's textures back (when the page goes).
  void Forget();

 private:
  void Box(Renderer2D& r, const AdPageLayout::Box& b, Vec4 color);
  void Line(Renderer2D& r, std::string_view text, float px, float centreX, float centreY, Vec4 color);
  std::map<int, TextureHandle> atlases_;  // by pixel size
};

// The countdown's words ("Reward in 3 s", "Reward earned") for a video `seconds` after it showed.
std::string CountdownText(const AdPage& page, double seconds);

}  // namespace eng::sdk
