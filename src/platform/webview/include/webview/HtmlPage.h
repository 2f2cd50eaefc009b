#pragma once
// One web page laid out and drawn by litehtml: its HTML and CSS, pictures fetched through the web
// module (a page's pictures come from its own kind of place: a local page's from files, a page
// off the network from http and https only), text in the UI's fonts, and everything drawn
// through a Renderer2D. The page is laid out in CSS pixels; drawing scales it to the screen.
//
// Input is checked before litehtml sees it: a page nested deeper than kMaxNesting is refused
// (litehtml and its parser recurse once a level).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Math.h"
#include "render/Renderer2D.h"

namespace eng::webview {

class HtmlPage {
 public:
  static constexpr size_t kMaxNesting = 200;

  HtmlPage();
  ~HtmlPage();
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // Parses `html` of the page at `url` (the base of its relative links and pictures) and starts
  // fetching its pictures. False, with the reason, when it is refused; the page is then empty.
  bool Load(std::string_view html, const std::string& url, std::string* reason);
  // Lays the page out `cssWidth` CSS pixels wide (again when pictures have arrived since).
  void Layout(int cssWidth);
  bool loaded() const;
  int width() const;   // CSS pixels, after Layout
  int height() const;  // the whole document's
  int layoutWidth() const { return layoutWidth_; }
  const std::string& url() const { return url_; }
  std::string title() const;

  // Draws the part of the page from `scrollY` down, `scale` screen pixels to a CSS pixel, with
  // its top-left corner at the screen's top left.
  void Draw(Renderer2D& r, float scale, float scrollY);
  // Gives back the renderer's textures (when the view closes).
  void Forget(Renderer2D* r);

  // A press and release at a point of the page (CSS pixels, document coordinates): the link's
  // address as written in the page when it was a link, else empty.
  std::string Click(int x, int y);

  struct Anchor {
    std::string href;   // as written
    std::string text;   // its words
    int x = 0, y = 0, w = 0, h = 0;  // document coordinates, CSS pixels
  };
  std::vector<Anchor> Anchors() const;

  size_t picturesWanted() const;
  size_t picturesLoaded() const;
  size_t picturesFailed() const;

 private:
  class Container;
  std::unique_ptr<Container> c_;
  std::string url_;
  int layoutWidth_ = 0;
};

// How deeply the tags of `html` nest, as a parser would build them (void elements and elements
// whose end tag may be left out do not nest).
size_t EstimateNesting(std::string_view html);

// `ref` resolved against the page address `base` (absolute, or relative with "..", ".", "/").
std::string ResolveUrl(const std::string& base, const std::string& ref);

}  // namespace eng::webview
