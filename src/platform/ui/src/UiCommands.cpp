/*
 * Lets scripts press UI controls through synthetic pointer events and reports the visible UI as
 * JSON. A press command joins its arguments into a path, brings the layout up to date, finds the
 * object and checks that a press at its centre would reach it; a refusal comes back as a sentence
 * naming the cause. Otherwise the pointer goes down at once, and the result carries an untilDone
 * callback that lifts it on a later call. The commands share one driver pointer id. The dump
 * presses nothing: it walks the root canvases and keys its entries by object path.
 */
#include "ui/UiCommands.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/Engine.h"
#include "core/SceneObject.h"
#include "core/ScriptCommands.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/PointerCallbacks.h"
#include "ui/Image.h"
#include "ui/ScrollView.h"
#include "ui/Slider.h"
#include "ui/Text.h"
#include "ui/UISystem.h"

namespace eng::ui {

namespace {

SceneObject* Parent(const SceneObject* g) {
  return g->transform().parent() ? &g->transform().parent()->sceneObject() : nullptr;
}

bool UnderCanvas(const SceneObject& go) {
  for (const SceneObject* g = &go; g; g = Parent(g))
    if (g->GetComponent<Canvas>()) return true;
  return false;
}

// An object counts as within itself, and a null `inner` is within nothing.
bool IsWithin(const SceneObject* inner, const SceneObject* outer) {
  for (const SceneObject* g = inner; g; g = Parent(g))
    if (g == outer) return true;
  return false;
}

std::string Quote(const SceneObject& go) { return "'" + PathOf(go) + "'"; }

std::string Point(Vec2 p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "(%.0f, %.0f)", p.x, p.y);
  return buf;
}

// Joins the half-open range [from, to) with single spaces, so a name containing spaces survives
// being split into arguments: {"Main", "Menu", "2"} from 0 to 2 gives "Main Menu".
std::string Join(const std::vector<std::string>& args, size_t from, size_t to) {
  std::string s;
  for (size_t i = from; i < to; ++i) s += (i > from ? " " : "") + args[i];
  return s;
}

// The whole string must be one finite number: "1.5x" fails because parsing stops before the end,
// and "inf" or "nan" parse but fail the isfinite test. `*out` may have been written even when the
// result is false.
bool ParseFloat(const std::string& s, float* out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, *out);
  return r.ec == std::errc() && r.ptr == e && std::isfinite(*out);
}

// Releases a driver press just before the frame after the one it was held in.
std::function<bool()> ReleaseAfterOneFrame(Vec2 at) {
  // The count sits behind a shared pointer because std::function may copy the callback, and the
  // copies must agree on which call is the first.
  auto calls = std::make_shared<int>(0);
  return [calls, at] {
    if ((*calls)++ == 0) return false;
    if (UISystem* ui = UISystem::Current()) ui->PointerUp(kDriverPointer, at);
    return true;
  };
}

// When `go` is set, `ui` is set too and `error` is empty; callers test `go` alone.
struct Resolved {
  UISystem* ui = nullptr;
  SceneObject* go = nullptr;
  std::string error;
};

Resolved Resolve(const std::string& command, const std::string& path) {
  Resolved r;
  r.ui = UISystem::Current();
  if (!r.ui) {
    r.error = command + ": no UI system is running";
    return r;
  }
  // The press checks that follow work from rectangles and matrices, so pending layout changes have
  // to be applied before the control's centre is taken.
  r.ui->UpdateLayout();
  std::string err;
  r.go = FindControl(path, &err);
  if (!r.go) r.error = command + ": " + err;
  return r;
}

}  // namespace

std::string PathOf(const SceneObject& go) {
  std::string p = go.name;
  for (const SceneObject* g = Parent(&go); g; g = Parent(g)) p = g->name + "/" + p;
  return p;
}

// A path with a slash is tried against each parentless object bearing the first name until one
// holds the rest: "Canvas/Menu/Play" looks for "Menu/Play" below "Canvas". A bare name is matched
// against objects under a canvas and must settle on one. A leading slash is dropped first, so
// "/Play" and "Play" are the same search. `error` may be null.
SceneObject* FindControl(std::string_view path, std::string* error) {
  auto fail = [&](std::string e) -> SceneObject* {
    if (error) *error = std::move(e);
    return nullptr;
  };
  Engine* e = Engine::Current();
  if (!e) return fail("no engine is running");
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  if (path.empty()) return fail("no control named");
  size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    std::string_view root = path.substr(0, slash), rest = path.substr(slash + 1);
    for (auto& o : e->objects()) {
      if (o->isDestroyed() || o->transform().parent() || o->name != root) continue;
      if (Transform* t = o->transform().Find(rest)) return &t->sceneObject();
    }
    return fail("no control '" + std::string(path) + "'");
  }
  std::vector<SceneObject*> all, active;
  for (auto& o : e->objects()) {
    if (o->isDestroyed() || o->name != path || !UnderCanvas(*o)) continue;
    all.push_back(o.get());
    if (o->activeInTree()) active.push_back(o.get());
  }
  // A sole match is returned even when inactive, so that WhyNotPressable can say what hides it.
  // Among several, one active match wins over the inactive ones.
  if (all.size() == 1) return all.front();
  if (all.empty()) return fail("no control '" + std::string(path) + "'");
  if (active.size() == 1) return active.front();
  std::string list;
  // Lists the active candidates, or all of them when none is active, as full paths that can be
  // pasted back into the command.
  for (SceneObject* g : active.empty() ? all : active) list += (list.empty() ? "" : ", ") + PathOf(*g);
  return fail("'" + std::string(path) + "' is ambiguous: " + list + "; give its path");
}

// An empty result means a press at the centre reaches the control. The tests run from hidden,
// through not interactable, to off screen or covered, so the first reason found is the one told.
// `at` is filled before the last tests and may be set even when a reason is returned; use it only
// with an empty result.
std::string WhyNotPressable(SceneObject& control, Vec2* at) {
  if (!control.activeInTree()) {
    const SceneObject* off = nullptr;
    // The walk goes on to the top, so `off` ends as the outermost inactive object: with both Menu
    // and its child Play switched off, Menu is named, the one to activate first.
    for (const SceneObject* g = &control; g; g = Parent(g))
      if (!g->selfActive()) off = g;
    return Quote(control) + " is hidden: " + (off ? Quote(*off) + " is inactive" : std::string("it is inactive"));
  }
  const Canvas* root = nullptr;
  // Each canvas found higher up replaces the one before, which leaves the outermost.
  for (const SceneObject* g = &control; g; g = Parent(g))
    if (auto* c = g->GetComponent<Canvas>()) root = c;
  if (!root) return Quote(control) + " is not under a canvas";
  if (!root->enabled()) return Quote(control) + " is hidden: its canvas " + Quote(root->sceneObject()) + " is disabled";
  GroupState group = EffectiveGroup(control);
  if (group.alpha <= 0.f)
    return Quote(control) + " is hidden: the canvas group on " +
           (group.transparentBy ? Quote(*group.transparentBy) : std::string("an ancestor")) + " has alpha 0";
  if (!group.blocksRaycasts)
    return Quote(control) + " does not take presses: the canvas group on " +
           (group.nonBlockingBy ? Quote(*group.nonBlockingBy) : std::string("an ancestor")) + " does not block raycasts";
  // An object without a Control skips the interactable tests, and the ray cast below decides
  // alone.
  if (auto* sel = control.GetComponent<Control>()) {
    if (!sel->enabled()) return Quote(control) + " is not interactable: its control is disabled";
    if (!sel->interactable) return Quote(control) + " is not interactable";
    if (!group.interactable)
      return Quote(control) + " is not interactable: the canvas group on " +
             (group.nonInteractableBy ? Quote(*group.nonInteractableBy) : std::string("an ancestor")) +
             " is not interactable";
  }
  Rect local = LocalRectOf(control);
  // The transformed centre is used directly as a screen position in pixels, both for the bounds
  // test and for the ray.
  Vec2 centre(control.transform().localToWorldMatrix() * Vec4(local.center(), 0.f, 1.f));
  if (at) *at = centre;
  UISystem* ui = UISystem::Current();
  if (!ui) return "no UI system is running";
  Vec2 screen = ui->screenSize();
  if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y)
    return Quote(control) + " is off screen at " + Point(centre);
  auto hits = ui->CastRayAll(centre);
  if (hits.empty()) return "nothing at the centre of " + Quote(control) + " " + Point(centre) + " takes presses";
  SceneObject* hit = hits.front().sceneObject;
  // What the ray hits is often a child, such as the label of a button, so the object that would
  // handle the press is looked up from the hit; a click handler counts when nothing handles the
  // press down.
  SceneObject* press = events::GetEventHandler(hit, PointerEventType::Down);
  if (!press) press = events::GetEventHandler(hit, PointerEventType::Click);
  if (press == &control) return {};
  // The hit lies inside the control and nothing nearer takes the press: either there is no
  // handler, or the handler is an ancestor of the control.
  if (IsWithin(hit, &control) && (!press || IsWithin(&control, press))) return {};
  // `press` cannot be null here, since a hit inside the control without a handler has already
  // returned.
  if (IsWithin(hit, &control))
    return "the press on " + Quote(control) + " is taken by " + Quote(*press) + " inside it";
  return Quote(control) + " is covered by " + Quote(*hit) + " at " + Point(centre);
}

nlohmann::json DumpUi() {
  using nlohmann::json;
  json j = json::object();
  UISystem* ui = UISystem::Current();
  Engine* e = Engine::Current();
  if (!ui || !e) return j;
  j["screen"] = {ui->screenSize().x, ui->screenSize().y};
  json canvases = json::array(), pages = json::array(), controls = json::object();
  std::vector<const Canvas*> roots;
  for (const Canvas* c : Canvas::ActiveCanvases())
    if (c->isRootCanvas() && c->enabledAndActive()) roots.push_back(c);
  // Equal sort orders fall back to the instance id, which keeps the order, and with it the
  // numbering of duplicate paths, well defined.
  std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->instanceId() < b->instanceId();
  });

  std::function<void(const SceneObject&)> visit = [&](const SceneObject& go) {
    // Returning here also leaves out the whole subtree below a hidden object.
    if (!go.activeInTree() || EffectiveGroup(go).alpha <= 0.f) return;
    json entry = json::object();
    auto* text = go.GetComponent<Text>();
    auto* image = go.GetComponent<Image>();
    // The first enabled match names the type, so a button that also carries an image is a
    // "Button". Plain images without a fill method make no entry.
    if (auto* s = go.GetComponent<Slider>(); s && s->enabled()) {
      entry["type"] = "Slider";
      entry["value"] = s->value();
      entry["interactable"] = s->IsInteractable();
    } else if (auto* b = go.GetComponent<Button>(); b && b->enabled()) {
      entry["type"] = "Button";
      entry["interactable"] = b->IsInteractable();
    } else if (auto* sr = go.GetComponent<ScrollView>(); sr && sr->enabled()) {
      entry["type"] = "ScrollView";
      Vec2 p = sr->normalizedPosition();
      entry["normalizedPosition"] = {p.x, p.y};
    } else if (auto* et = go.GetComponent<PointerCallbacks>(); et && et->enabled()) {
      entry["type"] = "PointerCallbacks";
    } else if (text && text->enabled()) {
      entry["type"] = "Text";
    } else if (image && image->enabled() && image->fillMethod != FillMethod::None) {
      entry["type"] = "Image";
    }
    if (!entry.empty()) {
      if (text && text->enabled()) entry["text"] = text->text;
      if (image && image->enabled() && image->fillMethod != FillMethod::None) entry["fillAmount"] = image->fillAmount();
      std::string key = PathOf(go);
      // Siblings may share a name; the second object with a path gets "#2", the third "#3", so
      // none overwrites another.
      for (int n = 2; controls.contains(key); ++n) key = PathOf(go) + "#" + std::to_string(n);
      controls[key] = std::move(entry);
    }
    for (Transform* k : go.transform().children()) visit(k->sceneObject());
  };
  for (const Canvas* c : roots) {
    const SceneObject& go = c->sceneObject();
    canvases.push_back({{"name", go.name}, {"sortOrder", c->sortOrder}});
    // Pages are the visible direct children of a root canvas, listed whether or not they make a
    // control entry.
    for (Transform* k : go.transform().children())
      if (k->sceneObject().activeInTree() && EffectiveGroup(k->sceneObject()).alpha > 0.f)
        pages.push_back(PathOf(k->sceneObject()));
    visit(go);
  }
  j["canvases"] = std::move(canvases);
  j["pages"] = std::move(pages);
  j["controls"] = std::move(controls);
  return j;
}

void RegisterUiCommands() {
  ScriptCommands::Register("click", "click PATH", [](const std::vector<std::string>& args) {
    if (args.empty()) return CommandResult::Fail("usage: click PATH");
    Resolved r = Resolve("click", Join(args, 0, args.size()));
    if (!r.go) return CommandResult::Fail(r.error);
    Vec2 at;
    if (std::string why = WhyNotPressable(*r.go, &at); !why.empty()) return CommandResult::Fail("click: " + why);
    r.ui->PointerDown(kDriverPointer, at);
    CommandResult ok;
    ok.untilDone = ReleaseAfterOneFrame(at);
    return ok;
  });

  ScriptCommands::Register("hold", "hold PATH SECONDS", [](const std::vector<std::string>& args) {
    float seconds = 0;
    if (args.size() < 2 || !ParseFloat(args.back(), &seconds) || seconds < 0)
      return CommandResult::Fail("usage: hold PATH SECONDS (seconds a number of at least 0)");
    // The last argument is the time; everything before it is the path.
    Resolved r = Resolve("hold", Join(args, 0, args.size() - 1));
    if (!r.go) return CommandResult::Fail(r.error);
    Vec2 at;
    if (std::string why = WhyNotPressable(*r.go, &at); !why.empty()) return CommandResult::Fail("hold: " + why);
    r.ui->PointerDown(kDriverPointer, at);
    double start = Engine::Get().realTime();
    auto calls = std::make_shared<int>(0);
    CommandResult ok;
    ok.untilDone = [calls, start, seconds, at] {
      Engine* e = Engine::Current();
      bool first = (*calls)++ == 0;
      // The first call never releases, so even `hold PATH 0` keeps the press down until a second
      // call. The small tolerance absorbs rounding in summed frame times: ten steps of 0.1 add up
      // to 0.9999999999999999, which must still count as 1 second.
      if (e && !first && e->realTime() - start + 1e-9 >= seconds) {
        if (UISystem* ui = UISystem::Current()) ui->PointerUp(kDriverPointer, at);
        return true;
      }
      // Without an engine the clock is gone, so the wait ends instead of hanging the script.
      return !e;
    };
    return ok;
  });

  ScriptCommands::Register("slider", "slider PATH VALUE", [](const std::vector<std::string>& args) {
    float value = 0;
    if (args.size() < 2 || !ParseFloat(args.back(), &value)) return CommandResult::Fail("usage: slider PATH VALUE");
    Resolved r = Resolve("slider", Join(args, 0, args.size() - 1));
    if (!r.go) return CommandResult::Fail(r.error);
    auto* slider = r.go->GetComponent<Slider>();
    if (!slider) return CommandResult::Fail("slider: " + Quote(*r.go) + " is not a slider");
    Vec2 at;
    if (std::string why = WhyNotPressable(*r.go, &at); !why.empty()) return CommandResult::Fail("slider: " + why);
    Vec2 press = at;
    // The drag starts on the handle when an active one exists, otherwise at the control's centre.
    if (LayoutRect* h = slider->handleRect.get(); h && h->sceneObject().activeInTree()) press = h->screenCenter();
    Vec2 to = slider->ScreenPointForValue(value);
    r.ui->PointerDown(kDriverPointer, press);
    r.ui->PointerMove(kDriverPointer, to);
    slider->SetValue(value);  // exact, whatever the pixel rounding of the drag
    CommandResult ok;
    // The release happens where the drag ended, not where it began.
    ok.untilDone = ReleaseAfterOneFrame(to);
    return ok;
  });

  StateDump::Register("ui", [] { return DumpUi(); });
}

}  // namespace eng::ui
