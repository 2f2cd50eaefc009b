/*
 * Lets game scripts show web pages and short toast messages over the game by calling a native
 * class through the bridge. A bridge call arrives by method name in CallStatic, which passes it to
 * the one WebViewHost service the engine holds. Showing a page starts or reuses a transfer; when
 * it is done its text is loaded into an HtmlPage, and from then on each frame lays the page out
 * and turns presses into scrolling or link clicks. A clicked link is classified and ends in a
 * message back to the game, a browser call or a closed view. InstallWebViewPlugin has to run
 * first: without a host the functions at the end report nothing and do nothing.
 */
#include "webview/WebViewPlugin.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <deque>
#include <map>
#include <memory>

#include "bridge/NativeBridge.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "ui/Font.h"
#include "web/Links.h"
#include "web/Transfer.h"
#include "webview/HtmlPage.h"
#include "webview/PageLinks.h"

namespace eng::webview {

namespace {

// A further toast pushes the oldest one out, even if that one still has time left.
constexpr size_t kMaxToastsShown = 4;
constexpr size_t kRecentToastsKept = 16;
constexpr float kDragStartPixels = 10.f;
constexpr int kViewOrder = RenderHooks::kTopOrder;
constexpr int kToastOrder = RenderHooks::kTopOrder + 1;

// Screen pixels per CSS pixel: a 960 x 540 page fills a 1280 x 720 window, as a phone shows it.
float PageScale(Vec2 screen) { return std::max(1.f, std::min(screen.x / 960.f, screen.y / 540.f)); }

// Percent-encodes every byte that is not a letter, a digit or one of - _ . ~ so that a whole link
// can travel as one parameter: "a b/c" becomes "a%20b%2Fc". The loop variable is unsigned because
// isalnum and the shift both need a value from 0 to 255; a two-byte UTF-8 letter gives two
// escapes.
std::string Encode(const std::string& s) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Fail replaces the word SCHEME with the plug-in's own link scheme, so the button goes through
// Pressed like a link on a fetched page. The word has to stay in the text: without it find gives
// npos and replace throws.
constexpr const char* kFailedPage = R"html(<!DOCTYPE html><html><head><style>
body { margin: 0; background: #141c24; color: #f0f0f0; font-family: sans-serif; text-align: center; }
h1 { font-size: 26px; margin: 120px 0 12px; } p { color: #b8c4cc; margin: 0 0 30px; }
a { display: inline-block; padding: 12px 34px; background: #2c3e50; color: #ffffff; text-decoration: none; font-size: 20px; }
</style></head><body><h1>This page could not be loaded</h1><p>Check the connection and try again later.</p>
<a href="SCHEME://close">Back to the game</a></body></html>)html";

// The time in until is a reading of the engine's realTime at which the toast goes, not a duration.
struct Toast {
  std::string text;
  double until = 0;
};

class WebViewHost;

// The host pointer is borrowed, so the host has to outlive this object.
class PluginClass : public bridge::NativeClass {
 public:
  explicit PluginClass(WebViewHost* host) : host_(host) {}
  bridge::Value CallStatic(std::string_view method, const bridge::Arguments& args) override;

 private:
  WebViewHost* host_;
};

// Holds at most one page. Both page and hold are made in Show and given up in CloseView, so they
// exist exactly while open is true; the text and recent-link fields are what Status copies out.
class WebViewHost : public EngineService {
 public:
  WebViewPluginSettings settings;
  // Decides just whether ShowToast logs a warning; toasts are shown either way.
  bool toastsReady = false;
  // Oldest first. OnFrameBegin relies on this order when it takes out the ones whose time is up.
  std::deque<Toast> toasts;
  // Keeps texts after their toasts have left the screen, so a status report can still tell what
  // was shown.
  std::deque<std::string> recentToasts;
  uint64_t toastCount = 0;
  std::string exitUrl, moreGamesUrl;
  // An entry stays until Arrived has used it for a page. The transfer is shared with fetching, so
  // closing a page that is still loading does not lose the preload.
  std::map<std::string, std::shared_ptr<web::Transfer>> preloaded;  // by address

  // The page that is up.
  bool open = false;
  // The state is empty with no page up, "loading" from Show on, then "shown" or "failed"; error
  // has text just in "failed".
  std::string kind, url, state, error;
  std::unique_ptr<HtmlPage> page;
  // Set while the page is loading and null afterwards. Its address in memory also tells the
  // callback in Show whether the transfer that finished is still the one wanted.
  std::shared_ptr<web::Transfer> fetching;
  std::unique_ptr<InputHold> hold;
  // The hold of a page closed by a press is kept to the next frame, so the game does not see the
  // release that closed it.
  std::unique_ptr<InputHold> closingHold;
  // In CSS pixels from the top of the page, kept between 0 and MaxScroll.
  float scroll = 0;
  // Not cleared by CloseView, so the outcome of a press that closed the page can still be read.
  std::string lastLink, lastLinkOutcome;

  // The press being followed.
  bool pressing = false, dragging = false;
  // In input coordinates: screen pixels with y going up.
  Vec2 pressAt{0.f}, lastAt{0.f};
  int pressFinger = -2;  // -1 the mouse, else a finger id

  int viewDrawer = -1, toastDrawer = -1;

  // Both drawers capture this, so the destructor has to remove them; otherwise the renderer would
  // call into a destroyed host.
  WebViewHost() {
    viewDrawer = RenderHooks::AddOverlayDrawer([this](Renderer2D& r) { DrawView(r); }, kViewOrder);
    toastDrawer = RenderHooks::AddOverlayDrawer([this](Renderer2D& r) { DrawToasts(r); }, kToastOrder);
  }
  ~WebViewHost() override {
    RenderHooks::RemoveOverlayDrawer(viewDrawer);
    RenderHooks::RemoveOverlayDrawer(toastDrawer);
  }

  static WebViewHost* Find() { return Engine::Get().GetService<WebViewHost>(); }

  // With the null renderer the drawers return early, while loading, layout and presses still work,
  // so the page can be driven without a screen.
  static bool Headless() { return dynamic_cast<NullRenderer*>(RenderSystem::Current()) != nullptr; }
  static Vec2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }

  // --- Plug-in calls

  void ShowToast(const std::string& text) {
    if (!toastsReady) Log::Warning("web view plug-in: a toast before SetToastObj; shown all the same");
    const double now = Engine::Get().realTime();
    // The end time is fixed here, so a later change of toastSeconds does not affect toasts already
    // queued.
    toasts.push_back({text, now + settings.toastSeconds});
    while (toasts.size() > kMaxToastsShown) toasts.pop_front();
    recentToasts.push_back(text);
    while (recentToasts.size() > kRecentToastsKept) recentToasts.pop_front();
    ++toastCount;
    Log::Info("web view plug-in: toast \"" + text + "\"");
  }

  // Remembers the address for the status and starts fetching it ahead of time. An empty address
  // clears the remembered one and fetches nothing.
  void Preload(const std::string& address, bool exitPage) {
    (exitPage ? exitUrl : moreGamesUrl) = address;
    if (address.empty()) return;
    // The same address given for both pages is fetched once, and it is not fetched again until a
    // showing has used the entry up.
    if (!preloaded.count(address)) preloaded[address] = web::FetchText(address);
  }

  // Puts a page up in place of the one that may be open. The view counts as open at once, before
  // the text has come, and the game's input is held from this moment.
  void Show(const std::string& address, const std::string& which) {
    // Closing first drops the earlier transfer, so its late arrival cannot fill the new page.
    if (open) CloseView();
    open = true;
    kind = which;
    url = address;
    error.clear();
    scroll = 0;
    page = std::make_unique<HtmlPage>();
    hold = std::make_unique<InputHold>("web view", KeyId::Escape);
    pressing = dragging = false;
    Log::Info("web view plug-in: " + which + " view " + address);
    auto it = preloaded.find(address);
    fetching = it != preloaded.end() ? it->second : web::FetchText(address);
    // Set before WhenDone is called: if the callback ran at once for a finished preload, setting
    // it afterwards would overwrite "shown" with "loading".
    state = "loading";
    fetching->WhenDone([this](const web::Transfer& t) {
      // The transfer can finish after the view was closed or another page was asked for. If page A
      // is still loading when B is shown, A's callback finds fetching pointing at B's transfer and
      // returns. After Arrived has emptied fetching, a second callback on the same transfer is
      // passed over too.
      if (!open || fetching.get() != &t) return;
      Arrived(t);
    });
  }

  // Takes the finished transfer to "shown" or "failed". A failed fetch and a text that cannot be
  // loaded both end in Fail, so the player gets a page with a way back either way.
  void Arrived(const web::Transfer& t) {
    // Kept alive to the end: `t` is the transfer being let go of.
    const std::shared_ptr<web::Transfer> keep = std::move(fetching);
    preloaded.erase(t.url());  // the next showing fetches the page again
    if (!t.ok()) {
      Fail(t.error());
      return;
    }
    std::string why;
    if (!page->Load(t.text(), url, &why)) {
      Fail(why);
      return;
    }
    state = "shown";
    // Laid out now, so the page has its layout before the next OnFrameBegin.
    LayOut();
  }

  // Shows the built-in page in place of the one that failed. The view stays open and url keeps the
  // failed address, so the status still names it.
  void Fail(const std::string& why) {
    error = why;
    state = "failed";
    Log::Warning("web view plug-in: " + url + ": " + why);
    std::string failed = kFailedPage;
    // The 6 is the length of "SCHEME".
    failed.replace(failed.find("SCHEME"), 6, settings.scheme);
    page->Load(failed, "about:blank", nullptr);
    LayOut();
  }

  // Does nothing until the page has loaded. It runs every frame, so a resized window gets a new
  // page width and a scroll position that fits.
  void LayOut() {
    if (!page || !page->loaded()) return;
    const Vec2 screen = ScreenSize();
    // The width is in CSS pixels. A 1920 x 1080 window has scale 2 and is laid out 960 wide; 2560
    // x 1080 has scale 2 as well, limited by its height, and is laid out 1280 wide. Scale does not
    // go below 1, so an 800 x 600 window gets 800.
    page->Layout(static_cast<int>(std::floor(screen.x / PageScale(screen))));
    ClampScroll();
  }

  // How far the page can be scrolled, 0 if it fits. In a 1920 x 1080 window 540 CSS pixels are
  // visible, so a page 1000 high can move by 460.
  float MaxScroll() const {
    if (!page) return 0;
    const Vec2 screen = ScreenSize();
    return std::max(0.f, page->height() - screen.y / PageScale(screen));
  }
  void ClampScroll() { scroll = std::clamp(scroll, 0.f, MaxScroll()); }

  void CloseView() {
    // Needed for more than speed: on a second close in the same frame, hold is already null, and
    // moving it would drop the closingHold that must last to the next frame.
    if (!open) return;
    if (page) page->Forget(RenderSystem::Current());
    page.reset();
    closingHold = std::move(hold);
    // Only this reference goes. A preloaded transfer lives on in the map, and the next Show of the
    // address picks it up.
    if (fetching) fetching.reset();
    open = false;
    kind.clear();
    url.clear();
    state.clear();
    error.clear();
    scroll = 0;
    pressing = dragging = false;
  }

  // The operation strings passed in are the names the game's callback object is addressed with, so
  // they must match what the game handles.
  void Callback(const std::string& operation, const std::string& text) {
    bridge::NativeBridge::Get().PostMessage(settings.callbackObject, operation, text);
  }

  void OpenInBrowser(const std::string& link) {
    if (!web::Links::Open(link)) Log::Warning("web view plug-in: the link " + link + " was not opened");
  }

  // --- Links pressed on the page

  void Pressed(const std::string& href) {
    lastLink = href;
    // Classified before acting, because closing the view clears url, which the classification
    // needs.
    const PageLink l = ClassifyLink(href, url, settings.scheme);
    lastLinkOutcome = l.action == LinkAction::Refused ? "refused: " + l.reason : LinkActionName(l.action);
    switch (l.action) {
      case LinkAction::Refused: Log::Warning("web view plug-in: link refused: " + href + ": " + l.reason); break;
      case LinkAction::Close:
        // Closed before the game is told, so a page the game shows in answer to the message is not
        // the one that gets closed.
        CloseView();
        Callback("zarvohideWebView", "");
        break;
      // The page stays up here, as it does for OpenGame and Browser; just Close takes it down.
      case LinkAction::Exit: Callback("ExitApp", ""); break;
      case LinkAction::OpenGame: Callback("OpenLink", l.target); break;
      case LinkAction::Browser: OpenInBrowser(l.target); break;
    }
  }

  // --- The frame: the page's layout and the player's presses

  void OnFrameBegin() override {
    // A view closed during the last frame has kept the input until now; from here on the game gets
    // it back.
    closingHold.reset();
    // The loop stops at the first toast that still has time, which is enough because the front one
    // was queued first.
    const double now = Engine::Get().realTime();
    while (!toasts.empty() && toasts.front().until <= now) toasts.pop_front();
    if (!open || !page) return;
    // Comes before the presses are looked at, so a click is matched against the layout for the
    // current window size.
    LayOut();
    if (!hold) return;
    // The mouse, or else the first finger.
    bool down = false, held = false, up = false;
    Vec2 at = hold->mousePosition();
    int finger = -1;
    // Any mouse activity wins over touches in the same frame, and finger stays -1 for it.
    if (hold->MousePressed(0) || hold->MouseHeld(0) || hold->MouseReleased(0)) {
      down = hold->MousePressed(0);
      held = hold->MouseHeld(0);
      up = hold->MouseReleased(0);
    } else if (!hold->touches().empty()) {
      const Touch& t = hold->touches().front();
      finger = t.fingerId;
      at = t.position;
      down = t.phase == TouchPhase::Began;
      up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
      held = !up;
    }
    // The first frame of a press just records where it began and by which pointer; movement is
    // measured from there in later frames.
    if (down && !pressing) {
      pressing = true;
      dragging = false;
      pressAt = lastAt = at;
      pressFinger = finger;
      return;
    }
    // Input from a pointer other than the one that began the press is ignored, so a second finger
    // can neither drag nor click.
    if (!pressing || finger != pressFinger) return;
    const float scale = PageScale(ScreenSize());
    if (held && !up) {
      // The limit is in screen pixels and counts in both directions. A wobble of 8 pixels stays a
      // click; a sideways move of 11 becomes a drag, though only vertical movement scrolls.
      if (!dragging && (std::fabs(at.y - pressAt.y) > kDragStartPixels || std::fabs(at.x - pressAt.x) > kDragStartPixels))
        dragging = true;
      if (dragging) {
        // Input's y goes up: a finger moving up pulls the page up, showing what is below.
        scroll += (at.y - lastAt.y) / scale;
        ClampScroll();
      }
      // Also updated before the drag has begun, so the page does not jump by the first 10 pixels
      // once the limit is passed.
      lastAt = at;
      return;
    }
    if (up) {
      pressing = false;
      // While the page is loading there is nothing to click; the failure page takes clicks like a
      // fetched one.
      if (!dragging && state != "loading") {
        const float h = ScreenSize().y;
        const int x = static_cast<int>(std::floor(at.x / scale));
        // Turns input's upward y into a distance from the top of the page. With a screen 1080
        // high, scale 2 and scroll 300, a press at y 980 is 100 pixels below the top edge, so 50 +
        // 300 gives 350.
        const int y = static_cast<int>(std::floor((h - at.y) / scale + scroll));
        // Held as a string of its own, because Pressed may close the view and destroy the page.
        const std::string href = page->Click(x, y);
        if (!href.empty()) Pressed(href);
      }
      dragging = false;
    }
  }

  // --- Drawing

  std::map<int, TextureHandle> toastAtlases;

  // Draws a plain coloured rectangle as two triangles with no texture. The coordinates are screen
  // pixels from the top left with y going down, unlike those of the input.
  void Box(Renderer2D& r, float x, float y, float w, float h, Vec4 c) {
    const Vertex2D tl{{x, y}, {0, 0}, c}, tr{{x + w, y}, {1, 0}, c}, br{{x + w, y + h}, {1, 1}, c},
        bl{{x, y + h}, {0, 1}, c};
    const Vertex2D v[6] = {tl, tr, br, tl, br, bl};
    r.SubmitTriangles(v, 6, {});
  }

  // Draws one line of text that is already broken, starting at x with the letters standing on
  // baseline. All glyphs go out in one batch; if the font gives no atlas for the size, nothing is
  // drawn.
  void Line(Renderer2D& r, const std::vector<uint32_t>& chars, const ui::Font& font, int px, float x, float baseline,
            Vec4 colour) {
    const ui::FontAtlas* atlas = font.Atlas(px);
    if (!atlas || !atlas->texture) return;
    // The atlas is uploaded the first time a pixel size is used and the handle is kept as long as
    // the host, so a window resized to a new text size adds an entry.
    TextureHandle& tex = toastAtlases[px];
    if (!tex) tex = ui::UploadTexture(r, *atlas->texture);
    // Glyph boxes are in the atlas's own pixel size; k brings them to the wanted size and is 1
    // when the two are equal.
    const float em = static_cast<float>(px), k = em / atlas->pixelSize;
    std::vector<Vertex2D> v;
    for (size_t i = 0; i < chars.size(); ++i) {
      if (i > 0) x += font.Kerning(chars[i - 1], chars[i], em);
      ui::GlyphQuad q;
      // A glyph with no area, such as a space, adds no triangles, but the advance below still
      // moves x on.
      if (atlas->Glyph(font.Drawable(chars[i]), &q) && q.max.x > q.min.x && q.max.y > q.min.y) {
        // Glyph boxes measure up from the baseline while the screen's y goes down, so q.max.y
        // gives the top edge. The texture coordinates below are paired the same way, uvMax.y with
        // the top.
        const float x0 = x + q.min.x * k, x1 = x + q.max.x * k, y0 = baseline - q.max.y * k,
                    y1 = baseline - q.min.y * k;
        const Vertex2D tl{{x0, y0}, {q.uvMin.x, q.uvMax.y}, colour}, tr{{x1, y0}, {q.uvMax.x, q.uvMax.y}, colour},
            br{{x1, y1}, {q.uvMax.x, q.uvMin.y}, colour}, bl{{x0, y1}, {q.uvMin.x, q.uvMin.y}, colour};
        for (const Vertex2D& c : {tl, tr, br, tl, br, bl}) v.push_back(c);
      }
      x += font.Advance(chars[i], em);
    }
    if (!v.empty()) r.SubmitTriangles(v.data(), v.size(), tex);
  }

  void DrawView(Renderer2D& r) {
    if (!open || Headless()) return;
    const Vec2 screen = r.screenSize();
    const float scale = PageScale(screen);
    // Until the text has arrived a dark fill covers the game.
    if (!page || !page->loaded()) {
      Box(r, 0, 0, screen.x, screen.y, Vec4(0.08f, 0.11f, 0.14f, 1.f));
      return;
    }
    // What the page leaves transparent is the browser's white.
    Box(r, 0, 0, screen.x, screen.y, Vec4(1.f));
    page->Draw(r, scale, scroll);
    // The test also protects the division by MaxScroll() below.
    if (MaxScroll() > 0) {
      // A thin bar that tells how far down the page is.
      const float viewH = screen.y / scale, total = static_cast<float>(page->height());
      // The bar takes the visible share of the page, but at least 24 pixels. With a screen 1080
      // high, 540 CSS pixels visible and a page of 2160, it is 270 high, and halfway down the page
      // it starts at 405.
      const float barH = std::max(24.f, screen.y * viewH / total);
      const float barY = (screen.y - barH) * (scroll / MaxScroll());
      Box(r, screen.x - 6 * scale, barY, 4 * scale, barH, Vec4(0.5f, 0.5f, 0.5f, 0.6f));
    }
  }

  // Works from the toast queue alone, so toasts appear with or without a page up.
  void DrawToasts(Renderer2D& r) {
    if (toasts.empty() || Headless()) return;
    const auto font = ui::Font::Default();
    if (!font) return;
    const Vec2 screen = r.screenSize();
    // Sized for a phone held at arm's length: a line is about 1/24 of the screen's height.
    const float unit = std::max(0.75f, screen.y / 720.f);
    const int px = std::clamp(static_cast<int>(std::lround(26 * unit)), 12, ui::Font::kMaxPixelSize);
    const float em = static_cast<float>(px), padX = 24 * unit, padY = 12 * unit, gap = 10 * unit;
    // Lines are broken so that the box with its padding fits in 80% of the screen: at 1280 x 720
    // that is 1024 - 48 = 976 pixels of text.
    const float maxWidth = screen.x * 0.8f - 2 * padX;
    float bottom = screen.y - 64 * unit;
    // Newest at the bottom, older ones above it.
    for (auto it = toasts.rbegin(); it != toasts.rend(); ++it) {
      const ui::TextLines lines = ui::BreakLines(*font, it->text, em, maxWidth);
      const float lineH = font->LineHeight(em);
      const float h = lines.lines.size() * lineH + 2 * padY, w = lines.maxWidth + 2 * padX;
      // The boxes grow upwards from bottom, so a toast of several lines pushes the older ones
      // higher.
      const float top = bottom - h;
      Box(r, (screen.x - w) * 0.5f, top, w, h, Vec4(0.13f, 0.13f, 0.13f, 0.88f));
      for (size_t i = 0; i < lines.lines.size(); ++i)
        Line(r, lines.lines[i], *font, px, (screen.x - lines.widths[i]) * 0.5f,
             top + padY + i * lineH + font->Ascent(em), Vec4(1.f));
      bottom = top - gap;
    }
  }
};

// Maps a method name to a call on the host. Arguments are checked before the host is touched,
// wrong use is raised as a BridgeError, and every method that succeeds returns an empty value.
bridge::Value PluginClass::CallStatic(std::string_view method, const bridge::Arguments& args) {
  using bridge::ExpectArguments;
  using bridge::TextArgument;
  WebViewHost& h = *host_;
  if (method == "SetToastObj") {
    ExpectArguments(method, args, 0);
    h.toastsReady = true;
  } else if (method == "ShowToastMessage") {
    ExpectArguments(method, args, 1);
    h.ShowToast(TextArgument(method, args, 0));
  } else if (method == "LoadDummyExitView" || method == "LoadDummyMoreGamesView") {
    ExpectArguments(method, args, 1);
    h.Preload(TextArgument(method, args, 0), method == "LoadDummyExitView");
  } else if (method == "showExitView" || method == "showMoreGamesView") {
    ExpectArguments(method, args, 2);
    const std::string& address = TextArgument(method, args, 0);
    // The second text argument is read but has no effect on the page.
    TextArgument(method, args, 1);
    if (address.empty()) throw bridge::BridgeError(std::string(method) + ": no page address");
    h.Show(address, method == "showExitView" ? "exit" : "moregames");
  } else if (method == "hideWebView") {
    ExpectArguments(method, args, 0);
    h.CloseView();
  } else if (method == "FBShare") {
    ExpectArguments(method, args, 1);
    const std::string& link = TextArgument(method, args, 0);
    std::string why;
    // Checked here because, once encoded, the link is just a part of the share address that
    // OpenInBrowser is given.
    if (!web::Links::Check(link, &why)) throw bridge::BridgeError("FBShare: the link " + link + " is refused: " + why);
    h.OpenInBrowser(h.settings.shareBase + Encode(link));
  } else if (method == "shareIt") {
    ExpectArguments(method, args, 1);
    const int64_t reason = bridge::IntArgument(method, args, 0);
    // The shared link comes from the settings, not from the caller; the number passed in is just
    // logged.
    if (h.settings.shareLink.empty()) throw bridge::BridgeError("shareIt: the plug-in has no share link");
    Log::Info("web view plug-in: share (reason " + std::to_string(reason) + ")");
    h.OpenInBrowser(h.settings.shareBase + Encode(h.settings.shareLink));
  } else {
    throw bridge::BridgeError(std::string(h.settings.className) + " has no method " + std::string(method));
  }
  return {};
}

// Still gives a full object without a host: installed is false and the other fields have their
// defaults.
nlohmann::json StatusJson() {
  const WebViewStatus s = Status();
  nlohmann::json j;
  j["installed"] = WebViewPluginInstalled();
  j["open"] = s.open;
  j["kind"] = s.kind;
  j["url"] = s.url;
  j["state"] = s.state;
  j["error"] = s.error;
  j["scroll"] = std::lround(s.scroll);
  j["pageHeight"] = s.pageHeight;
  j["links"] = s.links;
  j["lastLink"] = s.lastLink;
  j["lastLinkOutcome"] = s.lastLinkOutcome;
  j["exitUrl"] = s.exitUrl;
  j["moreGamesUrl"] = s.moreGamesUrl;
  j["toastCount"] = s.toastCount;
  j["toasts"] = s.toasts;
  j["recentToasts"] = s.recentToasts;
  return j;
}

}  // namespace

// Can be called again: the host is reused, so a page or toasts on screen remain, while the
// settings are replaced and the class is registered under the name they give.
void InstallWebViewPlugin(const WebViewPluginSettings& settings) {
  WebViewHost* host = WebViewHost::Find();
  if (!host) host = Engine::Get().AddService<WebViewHost>();
  host->settings = settings;
  bridge::NativeBridge::Get().RegisterClass(settings.className, std::make_shared<PluginClass>(host));
}

void RegisterWebViewCommands() {
  StateDump::Register("webview", StatusJson);
  ScriptCommands::Register(
      "webview", "webview press HREF | webview scroll CSS_PIXELS",
      [](const std::vector<std::string>& args) -> CommandResult {
        if (args.size() == 2 && args[0] == "press") {
          if (!PressLink(args[1])) return CommandResult::Fail("webview press: no link " + args[1] + " on a page that is up");
          return CommandResult::Ok();
        }
        if (args.size() == 2 && args[0] == "scroll") {
          char* end = nullptr;
          const double d = std::strtod(args[1].c_str(), &end);
          // The whole argument must be one finite number of at most a million either way: "12px"
          // leaves text at end, an empty argument moves end nowhere, and "nan" fails isfinite.
          if (end == args[1].c_str() || *end || !std::isfinite(d) || std::fabs(d) > 1e6)
            return CommandResult::Fail("webview scroll: expected a number of CSS pixels, got " + args[1]);
          ScrollBy(static_cast<float>(d));
          return CommandResult::Ok();
        }
        return CommandResult::Fail("usage: webview press HREF | webview scroll CSS_PIXELS");
      });
}

bool WebViewPluginInstalled() { return Engine::Get().GetService<WebViewHost>() != nullptr; }

// Copies everything out, so the result stays valid after the view closes. Without a host it
// returns the defaults.
WebViewStatus Status() {
  WebViewStatus s;
  WebViewHost* h = WebViewHost::Find();
  if (!h) return s;
  s.open = h->open;
  s.kind = h->kind;
  s.url = h->url;
  s.state = h->state;
  s.error = h->error;
  s.scroll = h->scroll;
  if (h->page) {
    s.pageHeight = h->page->height();
    s.links = static_cast<int>(h->page->Anchors().size());
  }
  s.lastLink = h->lastLink;
  s.lastLinkOutcome = h->lastLinkOutcome;
  s.exitUrl = h->exitUrl;
  s.moreGamesUrl = h->moreGamesUrl;
  s.toastCount = h->toastCount;
  for (const Toast& t : h->toasts) s.toasts.push_back(t.text);
  s.recentToasts.assign(h->recentToasts.begin(), h->recentToasts.end());
  return s;
}

// Presses a link by sending a mouse click to the input system, so it takes the same path as a
// player's press. True means that the click was sent, not that the link has acted. It returns
// false while the page is loading.
bool PressLink(const std::string& href) {
  WebViewHost* h = WebViewHost::Find();
  InputSystem* input = InputSystem::Get();
  if (!h || !h->open || !h->page || h->state == "loading" || !input) return false;
  for (const HtmlPage::Anchor& a : h->page->Anchors()) {
    // Links without an area cannot be hit; of several with the same address, the first that has
    // one is pressed.
    if (a.href != href || a.w <= 0 || a.h <= 0) continue;
    const Vec2 screen = WebViewHost::ScreenSize();
    const float scale = PageScale(screen);
    // Brought into view first, as a player would scroll to it.
    const float viewH = screen.y / scale;
    if (a.y < h->scroll || a.y + a.h > h->scroll + viewH) {
      // Puts the link's middle in the middle of the screen: for a link at 1000, 20 high, with 540
      // visible, scroll becomes 1000 - 260 = 740, before clamping to the ends of the page.
      h->scroll = static_cast<float>(a.y) - (viewH - a.h) * 0.5f;
      h->ClampScroll();
    }
    const float x = (a.x + a.w * 0.5f) * scale;
    // The reverse of the conversion in OnFrameBegin, giving input's upward y.
    const float y = screen.y - (a.y + a.h * 0.5f - h->scroll) * scale;
    input->MouseDown(x, y);
    input->MouseUp(x, y);
    return true;
  }
  return false;
}

// Boxes are in screen pixels from the top left, y going down. Links scrolled out of view are
// included, so a y can be negative or past the screen's height.
std::vector<LinkBox> LinkBoxes() {
  std::vector<LinkBox> out;
  WebViewHost* h = WebViewHost::Find();
  if (!h || !h->open || !h->page) return out;
  const float scale = PageScale(WebViewHost::ScreenSize());
  for (const HtmlPage::Anchor& a : h->page->Anchors())
    out.push_back({a.href, a.x * scale, (a.y - h->scroll) * scale, a.w * scale, a.h * scale});
  return out;
}

// A positive amount moves further down the page; the result is clamped, so a large value simply
// goes to the end.
void ScrollBy(float cssPixels) {
  WebViewHost* h = WebViewHost::Find();
  if (!h || !h->open) return;
  h->scroll += cssPixels;
  h->ClampScroll();
}

}  // namespace eng::webview
