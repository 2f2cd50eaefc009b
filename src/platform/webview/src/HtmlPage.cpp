/*
 * Turns an HTML string into a litehtml document, lays it out at a CSS width and draws it through
 * Renderer2D as batches of triangles. Container receives litehtml's callbacks for fonts, text,
 * pictures, boxes and clips, and holds the state they share. Load comes first, then Layout, which
 * places the boxes, and then Draw, Click or Anchors, which rely on those places. Pictures arrive
 * later by themselves and make the next Layout render again. EstimateNesting turns away pages that
 * nest too deeply before they are parsed, and ResolveUrl makes full addresses out of relative
 * ones.
 */
#include "webview/HtmlPage.h"
#include "core/Utf8.h"

#include <litehtml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "DefaultStyle.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "ui/Font.h"
#include "ui/Texture.h"
#include "web/Transfer.h"

namespace eng::webview {

namespace {

// "http", "https", "file", ... of an absolute address; empty for a relative one.
std::string SchemeOf(std::string_view url) {
  // The scan stops at the first character a scheme cannot hold, so "page?a:b" ends at the '?' and
  // counts as relative. A colon in first place gives no scheme either.
  for (size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    if (c == ':') return i > 0 ? AsciiLower(url.substr(0, i)) : std::string();
    if (!(std::isalnum(static_cast<unsigned char>(c)) || ((c == '+' || c == '-' || c == '.') && i > 0))) break;
  }
  return {};
}

// Removes "." and ".." segments of a path.
std::string NormalisePath(const std::string& path) {
  std::vector<std::string> parts;
  size_t i = 0;
  const bool trailing = !path.empty() && path.back() == '/';
  // The bound includes size() so that the segment after the last slash gets its turn; when that is
  // empty it is simply dropped.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string seg = path.substr(i, j - i);
    if (seg == "..") {
      // At the root there is nothing left to remove and ".." is ignored: "/../a" gives "/a", and
      // "/a/b/../c/" gives "/a/c/".
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    i = j + 1;
  }
  std::string out;
  for (const auto& p : parts) out += "/" + p;
  if (out.empty() || trailing) out += "/";
  return out;
}

// Expects a lower-case name. The doctype is listed because it has no end tag and would otherwise
// count as an open element for the whole page.
bool IsVoidTag(std::string_view t) {
  static const char* const kVoid[] = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link",
                                      "meta", "param", "source", "track", "wbr", "!doctype"};
  for (const char* v : kVoid)
    if (t == v) return true;
  return false;
}

// Elements a parser closes by itself when the next of their kind (or their parent's end) comes.
bool ClosesItself(std::string_view t) {
  static const char* const kSelf[] = {"p", "li", "dt", "dd", "option", "tr", "td", "th", "thead", "tbody", "tfoot"};
  for (const char* v : kSelf)
    if (t == v) return true;
  return false;
}

Vec4 Colour(const litehtml::web_color& c) { return {c.red / 255.f, c.green / 255.f, c.blue / 255.f, c.alpha / 255.f}; }

// What a litehtml font handle stands for: handle h is fonts[h - 1], which leaves 0 free to mean
// "no font".
struct FontEntry {
  std::shared_ptr<ui::Font> font;
  int size = 16;
  bool underline = false;
  bool strike = false;
};

// Holds a transfer while the fetch runs; the completion handler then drops it and sets either the
// texture or the failed flag. The gpu handle is made at the first draw and can be dropped and made
// again from the texture.
struct Picture {
  std::shared_ptr<web::Transfer> transfer;
  std::shared_ptr<ui::Texture2D> texture;
  TextureHandle gpu;
  bool failed = false;
};

// What one Draw call draws with: the renderer, the scale and scroll, the clip and the batch.
struct DrawContext {
  Renderer2D* r = nullptr;
  float scale = 1;
  float scrollY = 0;
  std::vector<ScissorRect> clips;
  std::vector<Vertex2D> batch;
  // The texture and clip the queued vertices were gathered under. Flush submits with these, not
  // with the current clip, which may have changed since.
  TextureHandle batchTexture;
  ScissorRect batchClip;

  ScissorRect clip() const { return clips.empty() ? ScissorRect{} : clips.back(); }
  void Flush() {
    if (!batch.empty()) r->SubmitTriangles(batch.data(), batch.size(), batchTexture, batchClip);
    batch.clear();
  }
  // Takes screen pixels and queues two triangles. Neighbouring quads with the same texture and
  // clip go out in one submission; a change of either flushes first, so later things are still
  // painted over earlier ones.
  void Quad(float x0, float y0, float x1, float y1, Vec2 uv0, Vec2 uv1, Vec4 colour, TextureHandle tex) {
    const ScissorRect c = clip();
    if (tex.id != batchTexture.id || c.x != batchClip.x || c.y != batchClip.y || c.w != batchClip.w ||
        c.h != batchClip.h) {
      Flush();
      batchTexture = tex;
      batchClip = c;
    }
    const Vertex2D tl{{x0, y0}, {uv0.x, uv0.y}, colour}, tr{{x1, y0}, {uv1.x, uv0.y}, colour},
        br{{x1, y1}, {uv1.x, uv1.y}, colour}, bl{{x0, y1}, {uv0.x, uv1.y}, colour};
    for (const Vertex2D& v : {tl, tr, br, tl, br, bl}) batch.push_back(v);
  }
  // A rectangle of the page in CSS pixels, document coordinates.
  void Box(float x, float y, float w, float h, Vec4 colour) {
    if (w <= 0 || h <= 0 || colour.w <= 0) return;
    // With scale 2 and scrollY 100, a box at y 150 and 20 high covers screen rows 100 to 140. Each
    // box uses the same empty texture handle, so boxes in a row share a batch.
    Quad(x * scale, (y - scrollY) * scale, (x + w) * scale, (y + h - scrollY) * scale, {0, 0}, {1, 1}, colour, {});
  }
};

// The bold face, checked and loaded once per engine (a check costs a few milliseconds).
struct BoldFace {
  bool looked = false;
  std::shared_ptr<ui::Font> font;
};
std::shared_ptr<ui::Font> BoldFont() {
  BoldFace& b = Engine::Get().ModuleState<BoldFace>();
  if (!b.looked) {
    // Set before the search, so that a search that finds nothing is not repeated either.
    b.looked = true;
    b.font = ui::Font::FirstUsable({"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                    std::string(SNIPER_DATA_DIR) + "/fonts/DejaVuSans-Bold.ttf"});
  }
  // The fallback is not stored: without a bold face the default one is asked for at each call, and
  // bold text is drawn in the default weight.
  return b.font ? b.font : ui::Font::Default();
}

}  // namespace

// Measuring callbacks work at any time. The drawing ones do nothing unless dc is set, which is so
// only inside HtmlPage::Draw.
class HtmlPage::Container : public litehtml::document_container {
 public:
  litehtml::context context;
  litehtml::document::ptr doc;
  std::string baseUrl;
  // Taken from the address given to Load and not from baseUrl: a base address set by the page
  // moves its relative links but cannot change which kind of pictures PictureUrl admits.
  std::string pageScheme;
  std::string title;
  std::vector<FontEntry> fonts;
  // Keyed by the resolved address, so different spellings that resolve alike share one fetch and
  // one texture.
  std::map<std::string, Picture> pictures;
  // A picture may arrive after its page has gone: its handler holds only this token's weak half.
  std::shared_ptr<int> lifetime = std::make_shared<int>(0);
  // One uploaded atlas for each face and pixel size. The key is a bare pointer; the faces outlive
  // it because the members regular and bold keep them, even after Load has emptied fonts.
  std::map<std::pair<const ui::Font*, int>, TextureHandle> atlases;
  std::string clicked;
  // Set by the picture handler and cleared by Layout, which otherwise skips a width it has already
  // rendered.
  bool picturesChanged = false;
  // Layout updates the width only. The height stays at 540, and that is what media rules and the
  // client rectangle are given.
  int viewWidth = 960, viewHeight = 540;
  // Points at a local variable of HtmlPage::Draw, so it must be null again before that call
  // returns.
  DrawContext* dc = nullptr;

  Container() { context.load_master_stylesheet(kDefaultStyle); }

  std::shared_ptr<ui::Font> regular, bold;

  // The face name and the italic style are not used: the choice is between one regular and one
  // bold face, split at weight 600. The metrics are rounded because litehtml lays out in whole
  // pixels.
  litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                 unsigned int decoration, litehtml::font_metrics* fm) override {
    if (!regular) regular = ui::Font::Default();
    if (weight >= 600 && !bold) bold = BoldFont();
    FontEntry e;
    e.font = weight >= 600 ? bold : regular;
    e.size = std::clamp(size, 1, 512);
    e.underline = (decoration & litehtml::font_decoration_underline) != 0;
    e.strike = (decoration & litehtml::font_decoration_linethrough) != 0;
    // Font() turns the handle 0 into null, so text in such a font measures 0 and is not drawn.
    if (!e.font) return 0;
    if (fm) {
      const float s = static_cast<float>(e.size);
      fm->ascent = static_cast<int>(std::lround(e.font->Ascent(s)));
      fm->descent = static_cast<int>(std::lround(-e.font->Descent(s)));
      fm->height = static_cast<int>(std::lround(e.font->LineHeight(s)));
      // The height of a small x is estimated from the ascent: an ascent of 20 gives 10.6, rounded
      // to 11.
      fm->x_height = static_cast<int>(std::lround(e.font->Ascent(s) * 0.53f));
      // A space has no visible glyph, so it needs a draw call only when a line has to run under or
      // through it.
      fm->draw_spaces = e.underline || e.strike;
    }
    fonts.push_back(std::move(e));
    return fonts.size();
  }
  // Handles are positions in fonts, so erasing one entry would shift all later ones. Load empties
  // the whole list once the old document is gone.
  void delete_font(litehtml::uint_ptr) override {}
  const FontEntry* Font(litehtml::uint_ptr h) const {
    return h >= 1 && h <= fonts.size() ? &fonts[h - 1] : nullptr;
  }
  int text_width(const char* text, litehtml::uint_ptr hFont) override {
    const FontEntry* f = Font(hFont);
    if (!f || !text) return 0;
    return static_cast<int>(std::lround(f->font->Measure(ui::DecodeUtf8(text), static_cast<float>(f->size))));
  }
  // Walks the pen along the text in screen pixels, one quad for each visible glyph, and then adds
  // the lines as boxes in CSS pixels. The kerning and advance are taken at the true size, not at
  // the atlas size.
  void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                 const litehtml::position& pos) override {
    const FontEntry* f = Font(hFont);
    if (!f || !dc || !text) return;
    const float scale = dc->scale;
    const float em = f->size * scale;
    // The atlas comes in whole pixel sizes within a fixed range; the factor k below makes up the
    // difference to the wanted size.
    const int px = std::clamp(static_cast<int>(std::lround(em)), 4, ui::Font::kMaxPixelSize);
    const ui::FontAtlas* atlas = f->font->Atlas(px);
    if (!atlas || !atlas->texture) return;
    TextureHandle& tex = atlases[{f->font.get(), px}];
    // Uploaded at the first use of this face and size and kept over later draws, until Forget
    // clears the map.
    if (!tex) tex = ui::UploadTexture(*dc->r, *atlas->texture);
    const Vec4 colour = Colour(color);
    const std::vector<uint32_t> chars = ui::DecodeUtf8(text);
    // For an em of 24.4 the atlas asked for is 24 pixels; if it is built at that size, k is about
    // 1.017 and stretches each glyph quad to fit.
    const float k = em / atlas->pixelSize;
    float x = pos.x * scale;
    // litehtml gives the top of the text, so the ascent is added to reach the baseline. Glyph
    // quads count y upwards from there, which is why their y is subtracted and max.y becomes the
    // upper edge.
    const float baseline = (pos.y - dc->scrollY) * scale + f->font->Ascent(em);
    for (size_t i = 0; i < chars.size(); ++i) {
      if (i > 0) x += f->font->Kerning(chars[i - 1], chars[i], em);
      ui::GlyphQuad q;
      // Glyphs without area, such as a space, add no quad, but the pen still moves on below.
      if (atlas->Glyph(f->font->Drawable(chars[i]), &q) && q.max.x > q.min.x && q.max.y > q.min.y)
        dc->Quad(x + q.min.x * k, baseline - q.max.y * k, x + q.max.x * k, baseline - q.min.y * k,
                 {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMin.y}, colour, tex);
      x += f->font->Advance(chars[i], em);
    }
    // Back to CSS pixels, because Box applies the scale itself.
    const float width = x / scale - pos.x;
    // The line lies one CSS pixel under the baseline and is a fourteenth of the font size thick,
    // but at least 1: size 28 gives 2.
    if (f->underline)
      dc->Box(static_cast<float>(pos.x), pos.y + f->font->Ascent(static_cast<float>(f->size)) + 1.f, width,
              std::max(1.f, f->size / 14.f), colour);
    if (f->strike)
      dc->Box(static_cast<float>(pos.x), pos.y + f->font->Ascent(static_cast<float>(f->size)) * 0.65f, width,
              std::max(1.f, f->size / 14.f), colour);
  }
  // Multiplying first keeps the whole-number division useful: 12pt gives 16, and 10pt gives 960 /
  // 72 = 13.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const char* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
    if (!dc) return;
    // The largest square that fits the marker's box, centred in it: a box of 10 by 6 gives a
    // 6-pixel square moved 2 to the right.
    const float s = static_cast<float>(std::min(marker.pos.width, marker.pos.height));
    dc->Box(marker.pos.x + (marker.pos.width - s) * 0.5f, marker.pos.y + (marker.pos.height - s) * 0.5f, s, s,
            Colour(marker.color));
  }

  // A picture's full address, or empty when the page may not fetch it.
  std::string PictureUrl(const char* src, const char* baseurl) const {
    if (!src || !*src) return {};
    const std::string url = ResolveUrl(baseurl && *baseurl ? baseurl : baseUrl, src);
    const std::string scheme = SchemeOf(url);
    const bool local = pageScheme == "file";
    // A page loaded from a file may show only files, and a page of any other scheme, or none, only
    // http and https pictures. The test is on the resolved address, so a relative one is judged by
    // its base.
    if (local ? scheme != "file" : (scheme != "http" && scheme != "https")) {
      Log::Warning("web view: picture refused: " + url + ": a " + (local ? "local" : "network") +
                   " page's pictures come from " + (local ? "files" : "http or https"));
      return {};
    }
    return url;
  }
  void load_image(const char* src, const char* baseurl, bool) override {
    const std::string url = PictureUrl(src, baseurl);
    // An entry exists from the start of the fetch and stays after a failure, so an address is
    // fetched once for each loaded page and not tried again.
    if (url.empty() || pictures.count(url)) return;
    Picture& p = pictures[url];
    p.transfer = web::FetchPicture(url);
    p.transfer->WhenDone([this, url, alive = std::weak_ptr<int>(lifetime)](const web::Transfer& t) {
      // This test must come before anything that uses "this", which is no longer valid once the
      // token is gone.
      if (alive.expired()) return;
      auto it = pictures.find(url);
      // Load clears the map, so the entry may be missing even though the page object is still
      // there.
      if (it == pictures.end()) return;
      if (t.ok())
        it->second.texture = t.picture();
      else
        it->second.failed = true;
      it->second.transfer.reset();
      picturesChanged = true;
    });
  }
  // Resolves the address just as PictureUrl does, or the keys would not match. A refused picture
  // was never entered and gives null, without a second warning.
  const Picture* Find(const char* src, const char* baseurl) const {
    if (!src || !*src) return nullptr;
    auto it = pictures.find(ResolveUrl(baseurl && *baseurl ? baseurl : baseUrl, src));
    return it == pictures.end() ? nullptr : &it->second;
  }
  void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
    const Picture* p = Find(src, baseurl);
    if (p && p->texture) {
      sz.width = p->texture->width();
      sz.height = p->texture->height();
    } else {
      // A picture that is not there yet takes no room. When it arrives, picturesChanged makes the
      // next Layout ask again.
      sz.width = sz.height = 0;
    }
  }
  // litehtml paints img elements through this call too, with the picture as the background image,
  // so the colour and the picture are handled one after the other.
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    if (!dc) return;
    const auto& b = bg.clip_box;
    if (bg.is_root && bg.color.alpha > 0) {
      // The root's background is the canvas's: it fills the view, beyond the page's boxes.
      const Vec2 screen = dc->r->screenSize();
      // Box subtracts the scroll, so starting at scrollY puts the top edge at screen row 0.
      dc->Box(0, dc->scrollY, screen.x / dc->scale, screen.y / dc->scale, Colour(bg.color));
    } else if (bg.color.alpha > 0)
      dc->Box(static_cast<float>(b.x), static_cast<float>(b.y), static_cast<float>(b.width),
              static_cast<float>(b.height), Colour(bg.color));
    if (bg.image.empty()) return;
    // The entry lives in this container's own map, which is not const, so it may be changed to
    // keep the gpu handle.
    Picture* p = const_cast<Picture*>(Find(bg.image.c_str(), bg.baseurl.c_str()));
    if (!p || !p->texture) return;
    if (!p->gpu) p->gpu = dc->r->CreateTexture(p->texture->pixels().data(), p->texture->width(), p->texture->height());
    // A size of 0 or less means none was worked out, and the picture's own size is used.
    const float w = static_cast<float>(bg.image_size.width > 0 ? bg.image_size.width : p->texture->width());
    const float h = static_cast<float>(bg.image_size.height > 0 ? bg.image_size.height : p->texture->height());
    const float x = static_cast<float>(bg.position_x), y = static_cast<float>(bg.position_y);
    const float s = dc->scale;
    dc->Quad(x * s, (y - dc->scrollY) * s, (x + w) * s, (y + h - dc->scrollY) * s, {0, 0}, {1, 1}, Vec4(1.f), p->gpu);
  }
  // Borders are filled strips along the inside of the box: for a box at y 10 and 50 high, a bottom
  // border of 2 starts at 58. The side strips run the full height and come last, so they cover the
  // corners.
  void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders, const litehtml::position& pos,
                    bool) override {
    if (!dc) return;
    const float x = static_cast<float>(pos.x), y = static_cast<float>(pos.y);
    const float w = static_cast<float>(pos.width), h = static_cast<float>(pos.height);
    auto shown = [](const litehtml::border& b) {
      return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden;
    };
    if (shown(borders.top)) dc->Box(x, y, w, static_cast<float>(borders.top.width), Colour(borders.top.color));
    if (shown(borders.bottom))
      dc->Box(x, y + h - borders.bottom.width, w, static_cast<float>(borders.bottom.width), Colour(borders.bottom.color));
    if (shown(borders.left)) dc->Box(x, y, static_cast<float>(borders.left.width), h, Colour(borders.left.color));
    if (shown(borders.right))
      dc->Box(x + w - borders.right.width, y, static_cast<float>(borders.right.width), h, Colour(borders.right.color));
  }
  void set_caption(const char* caption) override { title = caption ? caption : ""; }
  void set_base_url(const char* base) override {
    // Resolved against the address so far, so a relative base address works as well.
    if (base && *base) baseUrl = ResolveUrl(baseUrl, base);
  }
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  // Only keeps the address as the page wrote it; Click returns it, and nothing is followed or
  // resolved here.
  void on_anchor_click(const char* url, const litehtml::element::ptr&) override { clicked = url ? url : ""; }
  void set_cursor(const char*) override {}
  // Works byte by byte: in the plain C locale only ASCII letters change, and the bytes of longer
  // UTF-8 characters stay as they are.
  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (tt == litehtml::text_transform_uppercase)
      for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (tt == litehtml::text_transform_lowercase)
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Style sheets of other files are not fetched: a page brings its CSS with it.
  void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring&) override {
    Log::Warning("web view: the style sheet " + url + " is not loaded (pages bring their CSS inline)");
    text.clear();
  }
  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
    if (!dc) return;
    const float s = dc->scale;
    // The scroll and scale are applied here, once, so the stack holds screen pixels. At scale 1.5,
    // a clip at x 5 and 11 wide starts at 7 and is 17 wide. Neither side gets smaller than 1.
    ScissorRect c{static_cast<int>(std::floor(pos.x * s)), static_cast<int>(std::floor((pos.y - dc->scrollY) * s)),
                  std::max(1, static_cast<int>(std::ceil(pos.width * s))),
                  std::max(1, static_cast<int>(std::ceil(pos.height * s)))};
    dc->clips.push_back(c);
  }
  void del_clip() override {
    if (dc && !dc->clips.empty()) dc->clips.pop_back();
  }
  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, viewWidth, viewHeight);
  }
  std::shared_ptr<litehtml::element> create_element(const char*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    // Null tells litehtml to create its own element for the tag.
    return nullptr;
  }
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = viewWidth;
    media.height = media.device_height = viewHeight;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }
};

HtmlPage::HtmlPage() : c_(std::make_unique<Container>()) {}
HtmlPage::~HtmlPage() = default;

// A failed load leaves no document behind, not the previous one: width and height are then 0, and
// Layout, Draw and Click do nothing. The reason is written only on failure and only if the pointer
// is given.
bool HtmlPage::Load(std::string_view html, const std::string& url, std::string* reason) {
  // The old document goes first, while the font list its handles point into is still filled.
  c_->doc.reset();
  c_->pictures.clear();
  c_->fonts.clear();
  c_->title.clear();
  url_ = url;
  // Layout never uses a width under 64, so 0 matches none and the new page is sure to be rendered.
  layoutWidth_ = 0;
  c_->baseUrl = url;
  c_->pageScheme = SchemeOf(url);
  // litehtml works through nested elements by recursion, so a very deep page would use up the
  // stack. The check therefore comes before the parser sees the text.
  const size_t depth = EstimateNesting(html);
  if (depth > kMaxNesting) {
    if (reason)
      *reason = "the page nests " + std::to_string(depth) + " levels deep (at most " + std::to_string(kMaxNesting) + ")";
    return false;
  }
  const std::string text(html);  // litehtml reads a terminated string
  // litehtml calls the container while it builds the document, for fonts, the title and the base
  // address, so the resets above have to be done by now.
  c_->doc = litehtml::document::createFromUTF8(text.c_str(), c_.get(), &c_->context);
  if (!c_->doc || !c_->doc->root()) {
    c_->doc.reset();
    if (reason) *reason = "the page could not be parsed";
    return false;
  }
  return true;
}

void HtmlPage::Layout(int cssWidth) {
  if (!c_->doc) return;
  cssWidth = std::max(cssWidth, 64);
  // Cheap to call again with the same width: it renders only for a new width or after a picture
  // has arrived or failed.
  if (cssWidth == layoutWidth_ && !c_->picturesChanged) return;
  // Set before rendering, because the callbacks report it to litehtml as the width of the view.
  c_->viewWidth = cssWidth;
  // Pictures that arrived since take their sizes in the new layout.
  c_->picturesChanged = false;
  c_->doc->render(cssWidth);
  layoutWidth_ = cssWidth;
}

bool HtmlPage::loaded() const { return c_->doc != nullptr; }
int HtmlPage::width() const { return c_->doc ? c_->doc->width() : 0; }
int HtmlPage::height() const { return c_->doc ? c_->doc->height() : 0; }
std::string HtmlPage::title() const { return c_->title; }

// Draws the places the last Layout worked out. The scale must be above zero, as the visible area
// is found by dividing by it.
void HtmlPage::Draw(Renderer2D& r, float scale, float scrollY) {
  if (!c_->doc) return;
  DrawContext dc;
  dc.r = &r;
  dc.scale = scale;
  dc.scrollY = scrollY;
  c_->dc = &dc;
  const Vec2 screen = r.screenSize();
  // The visible part of the document in CSS pixels: 1080 screen rows at scale 2 are 540. litehtml
  // can pass over what lies outside it.
  const litehtml::position clip(0, static_cast<int>(scrollY), static_cast<int>(std::ceil(screen.x / scale)),
                                static_cast<int>(std::ceil(screen.y / scale)));
  // The document is drawn at 0, 0 because the DrawContext takes off the scroll; an offset here
  // would count it twice.
  c_->doc->draw(0, 0, 0, &clip);
  // The last batch is still queued at this point; without this the end of the page would not
  // appear.
  dc.Flush();
  c_->dc = nullptr;
}

// With a renderer the textures are destroyed; with null the handles are only dropped. Fonts and
// decoded pictures stay, so the next Draw uploads again what it needs.
void HtmlPage::Forget(Renderer2D* r) {
  if (r) {
    for (auto& [key, tex] : c_->atlases)
      if (tex) r->DestroyTexture(tex);
    for (auto& [url, p] : c_->pictures)
      if (p.gpu) r->DestroyTexture(p.gpu);
  }
  c_->atlases.clear();
  for (auto& [url, p] : c_->pictures) p.gpu = {};
}

// Takes document coordinates in CSS pixels, with any scroll already added. Returns the link's
// address as written, or an empty string when no link was hit.
std::string HtmlPage::Click(int x, int y) {
  if (!c_->doc) return {};
  c_->clicked.clear();
  litehtml::position::vector redraw;
  // litehtml reports a click on release, for the element under the pointer, so the hover and the
  // press have to come first. Leaving at the end takes the hover state off again.
  c_->doc->on_mouse_over(x, y, x, y, redraw);
  c_->doc->on_lbutton_down(x, y, x, y, redraw);
  c_->doc->on_lbutton_up(x, y, x, y, redraw);
  c_->doc->on_mouse_leave(redraw);
  return c_->clicked;
}

std::vector<HtmlPage::Anchor> HtmlPage::Anchors() const {
  std::vector<Anchor> out;
  if (!c_->doc) return out;
  // Depth-first without recursion; the depth is bounded by the load check anyway.
  std::vector<litehtml::element::ptr> stack{c_->doc->root()};
  while (!stack.empty()) {
    litehtml::element::ptr el = stack.back();
    stack.pop_back();
    if (!el) continue;
    const char* tag = el->get_tagName();
    if (tag && AsciiLower(tag) == "a") {
      // An anchor without an href is not a link and is left out, but its children are still
      // visited.
      if (const char* href = el->get_attr("href")) {
        Anchor a;
        a.href = href;
        el->get_text(a.text);
        litehtml::position p = el->get_placement();
        if (p.width <= 0 || p.height <= 0) {
          // An inline link: the boxes of its lines.
          litehtml::position::vector boxes;
          el->get_inline_boxes(boxes);
          // Those are placed in the parent's box.
          const litehtml::position origin = el->have_parent() ? el->parent()->get_placement() : litehtml::position();
          // One rectangle around all lines: boxes at 10, 0 of 50 by 16 and at 0, 16 of 30 by 16
          // give 0, 0 of 60 by 32. With no boxes at all, the placement from above is kept.
          int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
          for (size_t i = 0; i < boxes.size(); ++i) {
            const auto& b = boxes[i];
            x0 = i ? std::min(x0, b.x) : b.x;
            y0 = i ? std::min(y0, b.y) : b.y;
            x1 = i ? std::max(x1, b.right()) : b.right();
            y1 = i ? std::max(y1, b.bottom()) : b.bottom();
          }
          if (!boxes.empty()) p = litehtml::position(origin.x + x0, origin.y + y0, x1 - x0, y1 - y0);
        }
        a.x = p.x;
        a.y = p.y;
        a.w = p.width;
        a.h = p.height;
        out.push_back(std::move(a));
      }
    }
    // Pushed last to first, so the first child is taken off next and the links come out in
    // document order.
    for (size_t i = el->get_children_count(); i-- > 0;) stack.push_back(el->get_child(static_cast<int>(i)));
  }
  return out;
}

// Refused pictures never enter the map and are not counted; an address used twice counts once.
size_t HtmlPage::picturesWanted() const { return c_->pictures.size(); }
size_t HtmlPage::picturesLoaded() const {
  size_t n = 0;
  for (const auto& [url, p] : c_->pictures) n += p.texture != nullptr;
  return n;
}
size_t HtmlPage::picturesFailed() const {
  size_t n = 0;
  for (const auto& [url, p] : c_->pictures) n += p.failed;
  return n;
}

// Reads the tags without building a tree and returns the greatest size the stack of open names
// reaches. A div with two unclosed p elements gives 2: the second p replaces the first, and the
// end of the div drops both.
size_t EstimateNesting(std::string_view html) {
  std::vector<std::string> open;
  size_t deepest = 0;
  size_t i = 0;
  while ((i = html.find('<', i)) != std::string_view::npos) {
    if (html.compare(i, 4, "<!--") == 0) {
      const size_t end = html.find("-->", i + 4);
      if (end == std::string_view::npos) break;
      i = end + 3;
      continue;
    }
    const size_t end = html.find('>', i + 1);
    if (end == std::string_view::npos) break;
    std::string_view tag = html.substr(i + 1, end - i - 1);
    i = end + 1;
    const bool closing = !tag.empty() && tag[0] == '/';
    if (closing) tag.remove_prefix(1);
    size_t n = 0;
    while (n < tag.size() && (std::isalnum(static_cast<unsigned char>(tag[n])) || tag[n] == '!' || tag[n] == '-')) ++n;
    const std::string name = AsciiLower(tag.substr(0, n));
    // A '<' with no name after it is not a tag and changes nothing.
    if (name.empty()) continue;
    if (closing) {
      // An end tag closes its nearest match and everything opened inside it. One without a match
      // is ignored.
      for (size_t k = open.size(); k-- > 0;)
        if (open[k] == name) {
          open.resize(k);
          break;
        }
      continue;
    }
    if (IsVoidTag(name) || (!tag.empty() && tag.back() == '/')) continue;
    // Only the innermost element is compared: an li in an inner list does not close the outer li,
    // because the ul between them is on top.
    if (ClosesItself(name) && !open.empty() && open.back() == name) open.pop_back();
    if (name == "script" || name == "style") {
      // Their text is not markup.
      const size_t close = AsciiLower(html.substr(i)).find("</" + name);
      if (close == std::string::npos) break;
      // Stops at the end tag, not after it. The name was never pushed, so that tag then finds no
      // match and does no harm to the count.
      i += close;
      continue;
    }
    open.push_back(name);
    deepest = std::max(deepest, open.size());
  }
  return deepest;
}

std::string ResolveUrl(const std::string& base, const std::string& ref) {
  if (ref.empty()) return base;
  // A full address is returned as it is, without tidying its path.
  if (!SchemeOf(ref).empty()) return ref;
  const std::string scheme = SchemeOf(base);
  // With no scheme in the base there is nothing to build on, and the reference comes back
  // unresolved.
  if (scheme.empty()) return ref;
  // scheme://authority/path?query#fragment
  size_t rest = scheme.size() + 1;
  std::string authority;
  if (base.compare(rest, 2, "//") == 0) {
    const size_t end = base.find_first_of("/?#", rest + 2);
    authority = base.substr(rest + 2, (end == std::string::npos ? base.size() : end) - rest - 2);
    rest = end == std::string::npos ? base.size() : end;
  }
  std::string path = base.substr(rest);
  if (const size_t q = path.find_first_of("?#"); q != std::string::npos) path.resize(q);
  // Tests the base for "//" and not the authority for being empty: a file address has the slashes
  // with nothing between them and the path, and must keep them.
  const std::string prefix = scheme + ":" + (base.compare(scheme.size() + 1, 2, "//") == 0 ? "//" + authority : "");
  if (ref.compare(0, 2, "//") == 0) return scheme + ":" + ref;
  if (ref[0] == '#' || ref[0] == '?') return prefix + (path.empty() ? "/" : path) + ref;
  std::string refPath = ref, suffix;
  if (const size_t q = refPath.find_first_of("?#"); q != std::string::npos) {
    // Set aside so that dots and slashes in a query or fragment are not treated as path segments.
    suffix = refPath.substr(q);
    refPath.resize(q);
  }
  std::string joined;
  if (refPath[0] == '/') {
    joined = refPath;
  } else {
    const size_t slash = path.rfind('/');
    // The last part of the base path is replaced: "/a/b.html" with "../c.png" joins to
    // "/a/../c.png", which becomes "/c.png".
    joined = (slash == std::string::npos ? "/" : path.substr(0, slash + 1)) + refPath;
  }
  return prefix + NormalisePath(joined) + suffix;
}

}  // namespace eng::webview
