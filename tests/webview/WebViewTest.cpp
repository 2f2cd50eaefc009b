// The desktop web-view plug-in: its calls and their argument checks, pages fetched and laid out
// (the bundled exit page, a huge, a malformed and a deeply nested one), links pressed through the
// input and what each does, scrolling by dragging, and toasts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bridge/NativeBridge.h"
#include "core/Component.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"
#include "input/Input.h"
#include "runtime/StandardServices.h"
#include "web/Links.h"
#include "web/Transfer.h"
#include "web/WebCommands.h"
#include "webview/HtmlPage.h"
#include "webview/PageLinks.h"
#include "webview/WebViewPlugin.h"

using namespace eng;
using namespace eng::webview;
namespace fs = std::filesystem;

namespace {

// Must be the class name given to the plug-in's settings, since Call addresses the plug-in by it.
constexpr const char* kClass = "test.WebViewPlugin";

// The game's object the plug-in calls back: records each call.
class Receiver : public Component {
 public:
  std::vector<std::string> calls;
  void OnCreated() override {
    // Each operation notes its name and argument as "OpenLink(com.example.other)", or "ExitApp()"
    // when the argument is empty. The name is captured by value, as the loop variable is gone by
    // the time a call arrives.
    for (const char* op : {"OpenLink", "ExitApp", "zarvohideWebView"})
      DefineOperation(op, [this, op](const std::string& s) { calls.push_back(std::string(op) + "(" + s + ")"); });
  }
};

// Made absolute, as a file URL cannot carry a path relative to the working directory.
std::string FileUrl(const fs::path& p) { return "file://" + fs::absolute(p).string(); }

// Gives each test its own engine, plug-in, receiver and scratch folder. The engine is declared
// first and so is destroyed last, after the services that were set up on it.
class WebViewTest : public ::testing::Test {
 protected:
  WebViewTest() {
    Log::SetQuiet(true);
    services = AddStandardServices(engine);
    // With an empty opener a link is only recorded, so no test starts a real browser.
    web::Links::SetOpener({});
    web::RegisterWebCommands();
    WebViewPluginSettings s;
    s.className = kClass;
    // The plug-in finds its callback target by this name, so it must match the object created
    // below.
    s.callbackObject = "Receiver";
    s.shareLink = "https://play.google.com/store/apps/details?id=com.example.game";
    InstallWebViewPlugin(s);
    RegisterWebViewCommands();
    receiver = engine.CreateObject("Receiver")->AddComponent<Receiver>();
    // The process id and the test's name keep apart tests that run in parallel.
    dir = fs::temp_directory_path() / ("webview_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  ~WebViewTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    Log::SetQuiet(false);
  }

  bridge::Value Call(const std::string& method, bridge::Arguments args = {}) {
    return bridge::NativeBridge::Get().CallStatic(kClass, method, args);
  }
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
  // The file is closed before the address is returned, so it can be fetched at once. Writing the
  // same name again replaces the page under an unchanged address.
  std::string Page(const std::string& name, const std::string& html) {
    std::ofstream(dir / name, std::ios::binary) << html;
    return FileUrl(dir / name);
  }
  // Frames until `done` holds; the downloads run on the web module's threads in real time, so
  // this polls (what is checked does not depend on how long they took).
  template <typename F>
  bool FramesUntil(F done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      Frames();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // Shows `url` as the exit page and runs frames until it and its pictures have arrived.
  void Show(const std::string& url) {
    Call("showExitView", {url, std::string("com.example.game")});
    // The state alone is not enough, since pictures may still be on their way when the page is
    // there. Any state but "loading" ends the wait, so this also serves for pages that fail. A
    // failed assertion leaves only this helper, not the test that called it.
    ASSERT_TRUE(FramesUntil([] { return Status().state != "loading" && web::RunningTransferCount() == 0; }));
  }
  // Presses the link and lets the press and the release, then the callback, through.
  void Press(const std::string& href) {
    ASSERT_TRUE(PressLink(href)) << href;
    Frames(3);
  }
  // Reads the opened links from the state dump, where the web commands registered in the
  // constructor put them.
  nlohmann::json WebLinks() { return StateDump::Build()["web"]["links"]; }

  Engine engine;
  StandardServices services;
  Receiver* receiver = nullptr;
  fs::path dir;
  const std::string exitPage = FileUrl(fs::path(SNIPER_DATA_DIR) / "remote/ads2018/pages/exit.html");
};

TEST_F(WebViewTest, CallsWithTheWrongArgumentsThrowAsAMissingJavaMethodWould) {
  struct Case {
    const char* method;
    bridge::Arguments args;
  };
  // The rows cover an argument too many, one too few, a number where text is wanted and the
  // reverse, a script address and an unknown method.
  const Case cases[] = {
      {"SetToastObj", {std::string("x")}},
      {"ShowToastMessage", {}},
      {"ShowToastMessage", {int64_t{3}}},
      {"LoadDummyExitView", {}},
      {"showExitView", {exitPage}},
      {"showMoreGamesView", {std::string(""), std::string("com.example.game")}},
      {"hideWebView", {std::string("x")}},
      {"FBShare", {std::string("javascript:alert(1)")}},
      {"shareIt", {std::string("two")}},
      {"noSuchMethod", {}},
  };
  for (const Case& c : cases) EXPECT_THROW(Call(c.method, c.args), bridge::BridgeError) << c.method;
  // A call refused for its arguments must not have opened the view halfway.
  EXPECT_FALSE(Status().open);
}

TEST_F(WebViewTest, TheBundledExitPageIsLaidOutWithItsPicturesAndLinks) {
  Call("LoadDummyExitView", {exitPage});
  // Loading only notes the address; the page itself is opened by Show.
  EXPECT_EQ(Status().exitUrl, exitPage);
  Show(exitPage);
  const WebViewStatus s = Status();
  EXPECT_TRUE(s.open);
  EXPECT_EQ(s.kind, "exit");
  EXPECT_EQ(s.state, "shown") << s.error;
  EXPECT_EQ(s.links, 6);  // four promoted games, Exit, Keep playing
  EXPECT_GT(s.pageHeight, 200);
  // Every link is on the screen and has a size.
  for (const LinkBox& b : LinkBoxes()) {
    EXPECT_GT(b.w, 40) << b.href;
    EXPECT_GT(b.h, 20) << b.href;
    EXPECT_GE(b.x, 0) << b.href;
    // 720 is the screen's height in pixels, so a link's box has to end above the lower edge
    // without scrolling.
    EXPECT_LE(b.y + b.h, 720) << b.href;
  }
}

TEST_F(WebViewTest, EachLinkOfThePageDoesWhatItsAddressSays) {
  // The raw string needs its own delimiter because the shell link contains a parenthesis followed
  // by a quote, which would end a plain one. The &amp; in the site link is decoded by the parser,
  // so the case below looks for a bare &.
  const std::string url = Page("links.html", R"html(<html><body style="margin:0">
<p>some words <a href="zarvo://open?id=com.example.other">game</a></p>
<p><a href="https://example.com/page?a=1&amp;b=2">site</a></p>
<p><a href="javascript:history.back">script</a></p>
<p><a href="file:///etc/passwd">file</a></p>
<p><a href="other.html">relative</a></p>
<p><a href="zarvo://uninstall">bad call</a></p>
<p><a href="zarvo://open?id=com.example;rm">bad package</a></p>
<p><a href="https://example.com/$(reboot)">shell</a></p>
<p><a href="mailto:a@example.com">mail</a></p>
<p><a href="zarvo://exit">exit</a></p>
<p><a href="zarvo://close">close</a></p>
</body></html>)html");
  Show(url);
  ASSERT_EQ(Status().state, "shown");
  struct Case {
    const char* href;
    const char* outcome;
    const char* callback;  // "" when none
  };
  // The relative link resolves against the page's own file address and is refused for that scheme.
  // Exit only tells the game and leaves the view open, so it can stand in this table; close takes
  // the page away and is pressed after it.
  const Case cases[] = {
      {"zarvo://open?id=com.example.other", "open", "OpenLink(com.example.other)"},
      {"https://example.com/page?a=1&b=2", "browser", ""},
      {"javascript:history.back", "refused: the javascript: scheme is not opened", ""},
      {"file:///etc/passwd", "refused: the file: scheme is not opened", ""},
      {"other.html", "refused: the file: scheme is not opened", ""},
      {"zarvo://uninstall", "refused: the plug-in has no call \"uninstall\"", ""},
      {"zarvo://open?id=com.example;rm", "refused: the shell character ';'", ""},
      {"https://example.com/$(reboot)", "refused: the shell character '$'", ""},
      {"mailto:a@example.com", "refused: the mailto: scheme is not opened", ""},
      {"zarvo://exit", "exit", "ExitApp()"},
  };
  for (const Case& c : cases) {
    // Emptied before each press, so the comparison below also catches a second or unexpected
    // callback.
    receiver->calls.clear();
    Press(c.href);
    EXPECT_EQ(Status().lastLink, c.href);
    EXPECT_EQ(Status().lastLinkOutcome, c.outcome) << c.href;
    EXPECT_EQ(receiver->calls, std::string(c.callback).empty() ? std::vector<std::string>{}
                                                             : std::vector<std::string>{c.callback})
        << c.href;
    EXPECT_TRUE(Status().open) << c.href;
  }
  // Only the http link went to the browser (recorded: no opener in tests).
  const nlohmann::json links = WebLinks();
  // Refused links must leave no trace here, so the one browser link is the only entry.
  ASSERT_EQ(links.size(), 1u);
  EXPECT_EQ(links[0]["url"], "https://example.com/page?a=1&b=2");
  // Close takes the page down and tells the game.
  receiver->calls.clear();
  Press("zarvo://close");
  EXPECT_FALSE(Status().open);
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"zarvohideWebView()"});
}

TEST_F(WebViewTest, PagesThatCannotBeShownShowAWayBackInstead) {
  // Grows in whole paragraphs until it is past 1048576 bytes.
  std::string huge = "<html><body>";
  while (huge.size() <= (1u << 20)) huge += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit.</p>\n";
  std::string deep;
  // 5000 tags of 5 bytes make 25000 bytes, far below the size of the huge page, so the nesting is
  // what gets this one refused.
  for (int i = 0; i < 5000; ++i) deep += "<div>";
  struct Case {
    const char* name;
    std::string html;  // empty: no such file
    const char* error;
  };
  const Case cases[] = {
      {"huge.html", huge, "over the cap"},
      {"deep.html", deep, "nests 5000 levels deep"},
      {"missing.html", "", ""},
  };
  for (const Case& c : cases) {
    // The page is written only when there is something to write; otherwise the address points to a
    // file that does not exist.
    const std::string url = c.html.empty() ? FileUrl(dir / c.name) : Page(c.name, c.html);
    Show(url);
    const WebViewStatus s = Status();
    EXPECT_EQ(s.state, "failed") << c.name;
    EXPECT_NE(s.error.find(c.error), std::string::npos) << c.name << ": " << s.error;
    // The failed page's own link closes the view and tells the game.
    receiver->calls.clear();
    // The page shown in place of a failed one has to offer a working close link, or the player
    // could not get back to the game. It also closes the view before the next case opens it.
    Press("zarvo://close");
    EXPECT_FALSE(Status().open) << c.name;
    EXPECT_EQ(receiver->calls, std::vector<std::string>{"zarvohideWebView()"}) << c.name;
  }
}

TEST_F(WebViewTest, MalformedPagesAreShownAsAParserMendsThem) {
  // Unclosed p, b and a tags, stray end tags, table cells without ends, a missing picture and a
  // style block cut off in the middle. None of these may turn the page into a failed one.
  const std::string url = Page("bad.html",
                               "<html><body><div><p>unclosed <b>bold <a href='zarvo://close'>close</div></i></span>"
                               "<table><tr><td>cell<td>cell</table><img src='missing.png'><style>p{color:");
  Show(url);
  EXPECT_EQ(Status().state, "shown") << Status().error;
  EXPECT_GE(Status().links, 1);  // the parser may carry the open link on into the next block
  Press("zarvo://close");
  EXPECT_FALSE(Status().open);
}

TEST_F(WebViewTest, DraggingScrollsALongPageAndIsNotAPress) {
  std::string html = "<html><body style='margin:0'>";
  // 60 rows of 40 px without margins give a page of exactly 2400 CSS pixels. Each row carries an
  // exit link, so a drag taken for a press could show up as a call to the receiver.
  for (int i = 0; i < 60; ++i) html += "<p style='height:40px;margin:0'><a href='zarvo://exit'>row</a></p>";
  html += "</body></html>";
  Show(Page("long.html", html));
  ASSERT_EQ(Status().state, "shown");
  EXPECT_EQ(Status().pageHeight, 2400);
  auto* input = InputSystem::Get();
  // A finger moving up 300 px pulls the page up by 300 / scale CSS pixels.
  input->MouseDown(100, 200);
  Frames();
  // Fifteen moves of 20 px, each in a frame of its own, take the finger from 200 to 500; y grows
  // upwards here.
  for (int y = 220; y <= 500; y += 20) {
    input->MouseMove(100, static_cast<float>(y));
    Frames();
  }
  input->MouseUp(100, 500);
  Frames(2);
  // The screen's 720 px show 540 CSS pixels, a scale of 1.333, so 300 px of finger travel scroll
  // the page by 225.
  EXPECT_NEAR(Status().scroll, 300 / (720.f / 540.f), 1.0);
  EXPECT_TRUE(receiver->calls.empty());
  // Never past the ends.
  ScrollBy(-10000);
  EXPECT_EQ(Status().scroll, 0);
  ScrollBy(10000);
  // The furthest scroll leaves the last 540 of the 2400 pixels in view, which is 1860.
  EXPECT_NEAR(Status().scroll, 2400 - 540, 1.0);
}

TEST_F(WebViewTest, ThePageTakesThePointerButLeavesTheBackKeyToTheGame) {
  Show(exitPage);
  auto* input = InputSystem::Get();
  // The pointer and the key go down in the same frame, so the two checks show the page taking one
  // and passing on the other.
  input->MouseDown(10, 10);
  input->KeyDown(KeyId::Escape);
  Frames();
  EXPECT_FALSE(Input::MousePressed(0));
  EXPECT_TRUE(Input::KeyPressed(KeyId::Escape));
  // Both are released before the page is hidden, so that the press further down counts as a new
  // one.
  input->MouseUp(10, 10);
  input->KeyUp(KeyId::Escape);
  Call("hideWebView");
  EXPECT_FALSE(Status().open);
  Frames();
  // The same press at the same place now reaches the game, which shows that it was the open page
  // that held it back.
  input->MouseDown(10, 10);
  Frames();
  EXPECT_TRUE(Input::MousePressed(0));
}

TEST_F(WebViewTest, ToastsStackUpToFourAndGoAfterTwoSeconds) {
  Call("SetToastObj");
  for (int i = 1; i <= 5; ++i) Call("ShowToastMessage", {"toast " + std::to_string(i)});
  Frames();
  WebViewStatus s = Status();
  // The count covers all five toasts, though only the newest four are on the screen.
  EXPECT_EQ(s.toastCount, 5u);
  EXPECT_EQ(s.toasts, (std::vector<std::string>{"toast 2", "toast 3", "toast 4", "toast 5"}));
  Frames(60);
  Call("ShowToastMessage", {std::string("late")});
  Frames(70);  // 2.17 s after the first five, 1.17 s after the late one
  EXPECT_EQ(Status().toasts, std::vector<std::string>{"late"});
  // The late toast has now had 130 frames, about 2.17 s, and is past its two seconds as well.
  Frames(60);
  EXPECT_TRUE(Status().toasts.empty());
  // Expired toasts stay in the history: the five numbered ones and the late one.
  EXPECT_EQ(Status().recentToasts.size(), 6u);
}

TEST_F(WebViewTest, SharingOpensTheShareLinkInTheBrowser) {
  // The shared address becomes a query value, so its own colon, slashes, question mark and equals
  // sign must be percent-encoded; otherwise its x=1 could be read as part of the outer address.
  Call("FBShare", {std::string("https://example.com/game?x=1")});
  // Takes only a number: the address that is shared comes from the shareLink setting made in the
  // constructor.
  Call("shareIt", {int64_t{2}});
  const nlohmann::json links = WebLinks();
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0]["url"], "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fexample.com%2Fgame%3Fx%3D1");
  EXPECT_EQ(links[1]["url"],
            "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fplay.google.com%2Fstore%2Fapps%2Fdetails%3Fid%"
            "3Dcom.example.game");
}

TEST_F(WebViewTest, APageShownAgainIsFetchedAgain) {
  const std::string url = Page("p.html", "<a href='zarvo://close'>one</a>");
  Call("LoadDummyMoreGamesView", {url});
  Call("showMoreGamesView", {url, std::string("com.example.game")});
  // Waiting for the state is enough here, as the page has no pictures.
  ASSERT_TRUE(FramesUntil([] { return Status().state == "shown"; }));
  EXPECT_EQ(Status().kind, "moregames");
  EXPECT_EQ(Status().links, 1);
  Call("hideWebView");
  // Same address, new content: finding two links afterwards shows that the page was read again and
  // not kept from the first time.
  Page("p.html", "<a href='zarvo://close'>one</a><a href='zarvo://exit'>two</a>");
  Show(url);
  EXPECT_EQ(Status().links, 2);
}

TEST(PageLinks, WhatEachAddressComesTo) {
  const std::string base = "https://host.example/ads/pages/exit.html";
  struct Case {
    const char* href;
    LinkAction action;
    const char* target;
  };
  // Schemes are matched without regard to case, and blanks around the address are dropped. A
  // game's id needs at least two parts joined by dots, each starting with a letter, so "single",
  // "com..a" and "com.1a" are refused, as is a further query parameter. Relative addresses are
  // first resolved against the base and then judged by the scheme that results.
  const Case cases[] = {
      {"zarvo://exit", LinkAction::Exit, ""},
      {"ZARVO://close", LinkAction::Close, ""},
      {"  zarvo://close  ", LinkAction::Close, ""},
      {"zarvo://open?id=com.a.b_c", LinkAction::OpenGame, "com.a.b_c"},
      {"zarvo://open?id=", LinkAction::Refused, ""},
      {"zarvo://open?id=single", LinkAction::Refused, ""},
      {"zarvo://open?id=com..a", LinkAction::Refused, ""},
      {"zarvo://open?id=com.1a", LinkAction::Refused, ""},
      {"zarvo://open?id=com.a&x=1", LinkAction::Refused, ""},
      {"zarvo://ExitApp", LinkAction::Refused, ""},
      {"other.html", LinkAction::Browser, "https://host.example/ads/pages/other.html"},
      {"../x/y.html?q=1#f", LinkAction::Browser, "https://host.example/ads/x/y.html?q=1#f"},
      {"//cdn.example/a", LinkAction::Browser, "https://cdn.example/a"},
      {"http://a.example/", LinkAction::Browser, "http://a.example/"},
      {"#top", LinkAction::Refused, ""},
      {"", LinkAction::Refused, ""},
      {"JavaScript:void(0)", LinkAction::Refused, ""},
      {"data:text/html,hi", LinkAction::Refused, ""},
      {"market://details?id=com.a.b", LinkAction::Refused, ""},
      {"https://a.example/a b", LinkAction::Refused, ""},
      {"https://a.example/`id`", LinkAction::Refused, ""},
      {"https://a.example/a|b", LinkAction::Refused, ""},
      {"https://a.example/\x01", LinkAction::Refused, ""},
  };
  for (const Case& c : cases) {
    const PageLink l = ClassifyLink(c.href, base, "zarvo");
    EXPECT_EQ(l.action, c.action) << c.href << ": " << l.reason;
    EXPECT_EQ(l.target, c.target) << c.href;
    // A reason is given exactly when the link is refused, so callers can rely on either one.
    EXPECT_EQ(l.action == LinkAction::Refused, !l.reason.empty()) << c.href;
  }
  // A local page's relative link is a file: refused.
  EXPECT_EQ(ClassifyLink("x.html", "file:///data/pages/exit.html", "zarvo").action, LinkAction::Refused);
}

TEST(HtmlPageText, AddressesResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* ref;
    const char* expected;
  };
  // The last part of the base's path is dropped, along with its query and fragment, before the
  // reference is joined on. In the first row exit.html goes, then ".." removes pages, which leaves
  // ads2018/moregames/a.png. Extra ".." steps stop at the root, a reference that is only a query
  // keeps the whole path, and the port is preserved.
  const Case cases[] = {
      {"file:///d/remote/ads2018/pages/exit.html", "../moregames/a.png", "file:///d/remote/ads2018/moregames/a.png"},
      {"file:///d/pages/exit.html", "/x.png", "file:///x.png"},
      {"https://h.example:8080/a/b/c.html?q#f", "d.png", "https://h.example:8080/a/b/d.png"},
      {"https://h.example/a/", "../../../x", "https://h.example/x"},
      {"https://h.example/a/b", "./c/./d", "https://h.example/a/c/d"},
      {"https://h.example/a/b", "?q=2", "https://h.example/a/b?q=2"},
      {"https://h.example", "x", "https://h.example/x"},
      {"https://h.example/a", "http://other.example/", "http://other.example/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveUrl(c.base, c.ref), c.expected) << c.base << " + " << c.ref;
}

TEST(HtmlPageText, NestingCountsWhatAParserWouldBuild) {
  struct Case {
    std::string html;
    size_t depth;
  };
  std::string manyParagraphs;
  // A new p closes the one before it, so a thousand of them are siblings at depth 1. The list
  // items below likewise close each other and stay at depth 2 inside their ul.
  for (int i = 0; i < 1000; ++i) manyParagraphs += "<p>text";
  std::string manyItems = "<ul>";
  for (int i = 0; i < 1000; ++i) manyItems += "<li>item";
  // The expected number is the greatest depth reached: html, body, div and p make 4. Tags without
  // content such as br and img add nothing, and neither does anything inside a comment or a
  // script. An end tag that matches nothing open is ignored, and a tag that is never finished does
  // not count.
  const Case cases[] = {
      {"<html><body><div><p>x</p></div></body></html>", 4},
      {"<div><br><img src=x><hr/><input></div>", 1},
      {manyParagraphs, 1},
      {manyItems, 2},
      {"<div><!-- <div><div><div> --></div>", 1},
      {"<script>if (a<b) { '<div><div>' }</script><div></div>", 1},
      {"<div><span></div></span>", 2},
      {"<div", 0},
      {"", 0},
  };
  // The text is cut to 60 characters, since the generated cases run to thousands.
  for (const Case& c : cases) EXPECT_EQ(EstimateNesting(c.html), c.depth) << c.html.substr(0, 60);
}

}  // namespace
