/*
 * Checks how pointers become events on controls: press, release, click, enter, exit and drag. The
 * first fixture calls the UI system directly with pointer ids and positions, and listeners append
 * an entry per event to a shared log, so a test can compare a whole sequence with its order. The
 * log is cleared by hand where a test has a second part. The second fixture sends mouse and touch
 * input through the input system, where it takes effect in a later Step and not at the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "ui/PointerCallbacks.h"
#include "ui/ScrollView.h"

namespace uitest {
namespace {

class Events : public UiTest {
 protected:
  std::vector<std::string> log;

  // Adds one logging listener for each event type in mask. who and e are captured by value, since
  // the listeners run long after this call and its loop variable are gone.
  void Record(PointerCallbacks* t, const std::string& who, uint32_t mask) {
    for (PointerEventType e : {PointerEventType::Down, PointerEventType::Up, PointerEventType::Click, PointerEventType::Enter,
                               PointerEventType::Exit, PointerEventType::BeginDrag, PointerEventType::Drag,
                               PointerEventType::EndDrag})
      if (Has(mask, e)) t->Add(e, [this, who, e](PointerEventData&) { log.push_back(who + ":" + PointerEventName(e)); });
  }
  // Logs through the button's own events and not through PointerCallbacks, so the entries show
  // what the button itself reports.
  Button* Recorded(const std::string& name, Vec2 pos, Vec2 size = {100, 100}) {
    Button* b = ButtonAt(name, root(), pos, size);
    b->onClick.AddListener([this, name] { log.push_back(name + ":click"); });
    b->onPointerDown.AddListener([this, name](const PointerEventData&) { log.push_back(name + ":down"); });
    b->onPointerUp.AddListener([this, name](const PointerEventData&) { log.push_back(name + ":up"); });
    return b;
  }
  using Log = std::vector<std::string>;
};

TEST_F(Events, ButtonPressTintsAndReleaseOverItClicks) {
  Button* b = Recorded("Fire", {0, 0});
  Image* img = b->GetComponent<Image>();
  ui->PointerDown(0, At({0, 0}));
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(img->tint(), b->colors.pressed);
  EXPECT_EQ(ui->PressedObject(0), &b->sceneObject());
  // The button reaches 50 from its centre, so (10, 10) is still inside it and the release clicks.
  ui->PointerUp(0, At({10, 10}));
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up", "Fire:click"}));
  EXPECT_FALSE(b->isPressed());
  EXPECT_EQ(img->tint(), b->colors.normal);
}

TEST_F(Events, ReleasingAwayFromTheButtonDoesNotClick) {
  Recorded("Fire", {0, 0});
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({300, 0}));
  ui->PointerUp(0, At({300, 0}));
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up"}));
  log.clear();
  // Leaving and coming back before the release still clicks.
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({300, 0}));
  ui->PointerMove(0, At({5, 0}));
  ui->PointerUp(0, At({5, 0}));
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up", "Fire:click"}));
}

TEST_F(Events, NonInteractableButtonsIgnorePressesButStillBlockThem) {
  int below = 0;
  ButtonAt("Below", root(), {0, 0}, {300, 300}, &below);
  Button* b = Recorded("Fire", {0, 0});
  // The first pass switches off the button itself, the second a group above it, and both must have
  // the same effect. Each pass undoes its change and steps a frame, so what follows starts from a
  // working button.
  for (int viaGroup = 0; viaGroup < 2; ++viaGroup) {
    SCOPED_TRACE(viaGroup ? "group not interactable" : "button not interactable");
    CanvasGroup* group = nullptr;
    if (viaGroup)
      (group = root()->AddComponent<CanvasGroup>())->interactable = false;
    else
      b->interactable = false;
    Frames(1);
    EXPECT_EQ(b->currentState(), Control::State::Disabled);
    EXPECT_EQ(b->GetComponent<Image>()->tint(), b->colors.disabled);
    Tap(At({0, 0}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(below, 0);
    // Pressing from code follows the same rule as a pointer: a disabled button reports nothing.
    b->Press();
    EXPECT_TRUE(log.empty());
    b->interactable = true;
    if (group) engine.Destroy(group);
    Frames(1);
  }
  Tap(At({0, 0}));
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up", "Fire:click"}));
}

TEST_F(Events, AnUpFollowsEveryReportedDown) {
  Button* b = Recorded("Fire", {0, 0});
  ui->PointerDown(0, At({0, 0}));
  b->interactable = false;  // the rifle starts reloading mid-press
  ui->PointerUp(0, At({0, 0}));
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up"}));
  log.clear();
  b->interactable = true;
  ui->PointerDown(0, At({0, 0}));
  b->sceneObject().SetActive(false);  // the HUD hides while the button is held
  // The up comes out of SetActive itself, with no frame or release in between. The real release
  // afterwards must not report it a second time, and neither way of ending the press clicks.
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up"}));
  ui->PointerUp(0, At({0, 0}));
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Events, FingersArePointersOfTheirOwn) {
  Button* fire = Recorded("Fire", {-300, 0});
  Recorded("Zoom", {300, 0});
  ui->PointerDown(0, At({-300, 0}));
  // Pointer 1 presses and releases while pointer 0 is still held, so the system has to remember
  // for each id what it pressed.
  ui->PointerDown(1, At({300, 0}));
  ui->PointerUp(1, At({300, 0}));
  EXPECT_TRUE(fire->isPressed());
  ui->PointerUp(0, At({-300, 0}));
  EXPECT_EQ(log, (Log{"Fire:down", "Zoom:down", "Zoom:up", "Zoom:click", "Fire:up", "Fire:click"}));
}

TEST_F(Events, PointersEnterWhatTheyPressAndExitOnRelease) {
  LayoutRect* area = Box("GunArea", root(), {0, 0}, {400, 400});
  area->sceneObject().AddComponent<Image>();
  auto* trig = area->sceneObject().AddComponent<PointerCallbacks>();
  Record(trig, "area", PointerEventType::Enter | PointerEventType::Exit);
  ui->PointerMove(0, At({0, 0}));  // a pointer that is not held does nothing
  EXPECT_TRUE(log.empty());
  ui->PointerDown(0, At({0, 0}));
  // The area reaches 200 from its centre, so 500 is outside and 10 is inside again. The last exit
  // comes from the release, although the pointer is still over the area.
  ui->PointerMove(0, At({500, 0}));
  ui->PointerMove(0, At({10, 0}));
  ui->PointerUp(0, At({10, 0}));
  EXPECT_EQ(log, (Log{"area:enter", "area:exit", "area:enter", "area:exit"}));
}

TEST_F(Events, DragBeginsPastTheThresholdAndEndsOnRelease) {
  LayoutRect* area = Box("GunArea", root(), {0, 0}, {400, 400});
  area->sceneObject().AddComponent<Image>();
  auto* trig = area->sceneObject().AddComponent<PointerCallbacks>();
  Record(trig, "area", PointerEventType::Down | PointerEventType::Up | PointerEventType::BeginDrag |
                           PointerEventType::Drag | PointerEventType::EndDrag);
  std::vector<float> deltas;
  trig->Add(PointerEventType::Drag, [&](PointerEventData& d) { deltas.push_back(d.delta.x); });
  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({4, 0}));  // under the 10 px threshold
  EXPECT_EQ(log, (Log{"area:down"}));
  // Passing the threshold sends beginDrag and the first drag in the same move. The delta is 15 - 4
  // = 11, counted from the pointer's last position and not from the press.
  ui->PointerMove(0, At({15, 0}));
  ui->PointerMove(0, At({25, 0}));
  ui->PointerUp(0, At({25, 0}));
  EXPECT_EQ(log, (Log{"area:down", "area:beginDrag", "area:drag", "area:drag", "area:up", "area:endDrag"}));
  EXPECT_EQ(deltas, (std::vector<float>{11, 10}));
}

TEST_F(Events, DraggingAScrollViewCancelsTheClickOfTheButtonPressed) {
  LayoutRect* view = Box("Scroll", root(), {0, 0}, {600, 200});
  view->sceneObject().AddComponent<Image>();
  auto* scroll = view->sceneObject().AddComponent<ScrollView>();
  LayoutRect* content = Box("Content", &view->sceneObject(), {0, 0}, {1200, 200});
  scroll->content = content;
  // With no limits on movement the content stays where the drag leaves it: -100 - (-40) = -60. The
  // button moves along with it, which is why the last tap goes to -60.
  scroll->movementType = ScrollView::MovementType::Unrestricted;
  Button* level = ButtonAt("Level1", &content->sceneObject(), {0, 0}, {150, 150});
  level->onClick.AddListener([this] { log.push_back("level:click"); });
  level->onPointerUp.AddListener([this](const PointerEventData&) { log.push_back("level:up"); });

  ui->PointerDown(0, At({0, 0}));
  ui->PointerMove(0, At({-40, 0}));
  EXPECT_EQ(log, (Log{"level:up"})) << "the drag took the press away at once";
  ui->PointerMove(0, At({-100, 0}));
  ui->PointerUp(0, At({-100, 0}));
  EXPECT_EQ(log, (Log{"level:up"}));
  // The content follows the pointer from where the drag began (-40), not from the press.
  EXPECT_NEAR(content->anchoredPosition().x, -60, 1e-3f);
  // A tap without moving still clicks through the scroll view.
  Tap(At({-60, 0}));
  EXPECT_EQ(log.back(), "level:click");
}

TEST_F(Events, AClickThatHidesItsPageEndsThePressQuietly) {
  SceneObject* page = CreateUIObject("Page", &root()->transform());
  Button* close = ButtonAt("Close", page, {0, 0});
  close->onClick.AddListener([page] { page->SetActive(false); });
  auto* trig = close->sceneObject().AddComponent<PointerCallbacks>();
  // Record takes a mask, so a single event type needs a cast; the other calls combine several
  // types with the | operator.
  Record(trig, "close", static_cast<uint32_t>(PointerEventType::Exit));
  Tap(At({0, 0}));
  EXPECT_FALSE(page->selfActive());
  EXPECT_TRUE(log.empty()) << "hidden objects receive no exit";
  EXPECT_FALSE(ui->IsPointerDown(0));
}

TEST_F(Events, ReleaseAllPointersLetsGoOfHeldButtons) {
  Recorded("Fire", {0, 0});
  ui->PointerDown(3, At({0, 0}));
  ui->ReleaseAllPointers();
  // Letting go counts as a normal release where the pointer last was, so a button still under it
  // is clicked as well.
  EXPECT_EQ(log, (Log{"Fire:down", "Fire:up", "Fire:click"}));
  EXPECT_FALSE(ui->IsPointerDown(3));
}

}  // namespace
}  // namespace uitest

#include "input/Input.h"

namespace uitest {
namespace {

// The mouse and the fingers of eng::Input reach the controls in the frame they take effect, before
// the game's OnFrame.
class InputRouting : public ::testing::Test {
 protected:
  Engine engine;
  // Built from the engine above and read by the two initialisers below, so the order of these
  // members matters.
  StandardServices services = AddStandardServices(engine);
  InputSystem* input = services.input;
  UISystem* ui = services.ui;
  int clicks = 0;
  Button* button = nullptr;
  void SetUp() override {
    SceneObject* root = CreateUIObject("Canvas");
    root->AddComponent<Canvas>();
    SceneObject* go = CreateUIObject("Play", &root->transform());
    // Centred on the canvas, the button covers x 540 to 740 and y 310 to 410 of a 1280 by 720
    // screen. The tests mostly aim at the centre, (640, 360).
    RectOf(*go).sizeDelta = {200, 100};
    go->AddComponent<Image>();
    button = go->AddComponent<Button>();
    button->onClick.AddListener([this] { ++clicks; });
  }
};

// Notes in each OnFrame whether the button is pressed, which shows the state the game sees within
// a step and not just after it.
struct PressProbe : public Component {
  Button* button = nullptr;
  std::vector<bool> seen;
  void OnFrame() override { seen.push_back(button->isPressed()); }
};

TEST_F(InputRouting, MouseButtonZeroIsAPointer) {
  auto* probe = CreateUIObject("Probe")->AddComponent<PressProbe>();
  probe->button = button;
  engine.Step(1.0 / 60);
  // Down and up arrive before the same Step but take effect in two: the press in the second frame,
  // the release with its click in the third. A tap shorter than a frame is thus still seen by the
  // game.
  input->MouseDown(640, 360);
  input->MouseUp(650, 370);
  engine.Step(1.0 / 60);
  EXPECT_EQ(clicks, 0);
  engine.Step(1.0 / 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(probe->seen, (std::vector<bool>{false, true, false})) << "pressed as the game updates";
  input->MouseDown(640, 360, 1);  // other buttons are not pointers
  engine.Step(1.0 / 60);
  EXPECT_FALSE(button->isPressed());
}

TEST_F(InputRouting, EachFingerIsAPointer) {
  input->TouchDown(4, 640, 360);
  // This finger lands beside the button, yet it is tracked as a held pointer under its own id.
  input->TouchDown(7, 100, 100);
  engine.Step(1.0 / 60);
  EXPECT_EQ(ui->PressedObject(4), &button->sceneObject());
  EXPECT_TRUE(ui->IsPointerDown(7));
  // The finger moves 20 px but stays on the button, and nothing there takes the drag, so the click
  // still comes.
  input->TouchMove(4, 660, 360);
  input->TouchUp(7, 100, 100);
  engine.Step(1.0 / 60);
  EXPECT_FALSE(ui->IsPointerDown(7));
  input->TouchUp(4, 660, 360);
  engine.Step(1.0 / 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(InputRouting, TheScreenSizeComesFromTheInputSystem) {
  Screen::SetSize(1920, 1080);
  engine.Step(1.0 / 60);
  EXPECT_EQ(ui->screenSize(), Vec2(1920, 1080));
  // The centre of the new screen. With a layout still made for 1280 by 720 this point would miss
  // the button, so the press shows that the layout followed the size.
  input->MouseDown(960, 540);
  engine.Step(1.0 / 60);
  EXPECT_TRUE(button->isPressed());
}

}  // namespace
}  // namespace uitest
