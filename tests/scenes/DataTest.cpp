// The scene data files: what a broken file reports, and that the shipped data is whole and consistent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <functional>
#include <set>

#include "core/Log.h"
#include "scenes/CityLayout.h"
#include "scenes/DataReader.h"
#include "scenes/LevelFile.h"
#include "scenes/RifleData.h"
#include "scenes/SceneData.h"
#include "state/StaticVariables.h"

using nlohmann::json;
using namespace scenes;

namespace {

// Silences the log while a test feeds in broken data. The destructor turns it back on even when an
// ASSERT leaves the test early, so the setting does not leak into later tests. A Log::Capture
// still receives the messages meanwhile.
class QuietLog : public ::testing::Test {
 protected:
  QuietLog() { eng::Log::SetQuiet(true); }
  ~QuietLog() override { eng::Log::SetQuiet(false); }
};

// The problem naming `field`, if any.
const DataProblem* Find(const std::vector<DataProblem>& ps, const std::string& field) {
  // Returns the first problem whose field path matches exactly. The pointer refers into `ps`, so
  // it is good only while that vector is alive and unchanged; null means that nothing was reported
  // there.
  for (auto& p : ps)
    if (p.field == field) return &p;
  return nullptr;
}

// Lists the problems for a failure message, one per line, or says that there are none.
std::string Fields(const std::vector<DataProblem>& ps) {
  std::string out;
  for (auto& p : ps) out += "\n  " + p.text();
  return out.empty() ? " (none)" : out;
}

// A small valid level: level 5 is content 1 of "City01_Baking".
json BaseLevel() {
  // Parsed anew on each call, so a test can alter its copy freely. The details support the broken
  // cases: person 0 is a looping target, person 1 is a civilian whose route ends in a hold, and
  // the one required hit matches the one target.
  return json::parse(R"({
    "level": 5, "scene": "City01_Baking", "contentIndex": 1,
    "title": "T", "description": "D", "reqFireRate": 40,
    "task": "Kill him.", "iTotalTarget": 1, "isOnlyHeadSot": false,
    "firingPoint": {"position": [0, 20, 0], "pitch": 20, "yaw": 90},
    "people": [
      {"name": "Target", "target": true, "loop": true, "wearables": ["Hat"],
       "route": [{"at": [10, 10], "state": "Walk"}, {"at": [20, 10], "state": "Walk"}]},
      {"name": "Walker", "target": false,
       "route": [{"at": [5, 5], "state": "Walk"}, {"state": "Idle", "idle": "hold"}]}
    ],
    "vehicles": [{"name": "Car", "target": false, "loop": true, "route": [[0, 0], [10, 0]]}],
    "police": [{"name": "Cop", "at": [3, 3], "yaw": 10, "stand": true}]
  })");
}

// One way to damage a valid file and the report expected for it. The level table and the city
// table both use it.
struct BrokenCase {
  const char* what;
  // Changes a fresh copy of the base data, so that the expected problem can be traced to this
  // change alone.
  std::function<void(json&)> breakIt;
  const char* field;    // the field the error must name
  const char* message;  // a part of its message
};

class BrokenLevelTest : public QuietLog, public ::testing::WithParamInterface<BrokenCase> {};

// Damages the base level, writes it out as text and reads it back, so the data takes the same way
// through the reader as a file's text would.
TEST_P(BrokenLevelTest, NamesTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  json j = BaseLevel();
  c.breakIt(j);
  DataReader reader("data/levels/level_05.json");
  // The damage concerns the content and not the syntax, so the text must still load; the problems
  // have to come from ReadLevel.
  ASSERT_TRUE(reader.LoadText(j.dump()));
  // Started after the text is loaded and before the level is read, so that it catches what
  // ReadLevel logs.
  eng::Log::Capture log;
  LevelSpec L = ReadLevel(reader, 5);
  const DataProblem* p = Find(reader.problems(), c.field);
  // Other problems may be reported as well; what counts is that one names exactly the expected
  // field. The full list is printed if it is absent.
  ASSERT_NE(p, nullptr) << c.what << ": no problem at " << c.field << "; got" << Fields(reader.problems());
  EXPECT_THAT(p->message, ::testing::HasSubstr(c.message)) << p->text();
  EXPECT_TRUE(log.Contains(std::string("data/levels/level_05.json: ") + c.field)) << "not logged: " << p->text();
  // Whatever else the file says still makes a level of the right place.
  EXPECT_EQ(L.scene, "City01_Baking");
  // The place follows from the level number. Even the row that writes a content index of 3 must
  // come back as content 1, and the row with another scene must keep the scene of level 5.
  EXPECT_EQ(L.contentIndex, 1);
  // Holds for the rows that ask for 3 hits or give a text as well, so a mission does not end up
  // with nothing to shoot.
  EXPECT_GE(L.iTotalTarget, 1);
}

// The rows lean on the base level. "Looping escape" marks person 0, who loops and so never reaches
// an end to escape at; "route that ends" swaps person 1's hold for 3 seconds; "too many kills"
// asks for 3 hits where there is 1 target.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenLevelTest,
    ::testing::Values(
        BrokenCase{"no task", [](json& j) { j.erase("task"); }, "task", "missing"},
        BrokenCase{"wrong scene", [](json& j) { j["scene"] = "City02_Final"; }, "scene", "City01_Baking"},
        BrokenCase{"wrong index", [](json& j) { j["contentIndex"] = 3; }, "contentIndex", "content 1"},
        BrokenCase{"wrong number", [](json& j) { j["level"] = 6; }, "level", "for level 5"},
        BrokenCase{"steep pitch", [](json& j) { j["firingPoint"]["pitch"] = 80; }, "firingPoint.pitch", "between"},
        BrokenCase{"short position", [](json& j) { j["firingPoint"]["position"] = {1, 2}; }, "firingPoint.position",
                   "list of 3"},
        BrokenCase{"unknown state", [](json& j) { j["people"][0]["route"][1]["state"] = "Jog"; },
                   "people[0].route[1].state", "Jog"},
        BrokenCase{"unknown wearable", [](json& j) { j["people"][0]["wearables"] = {"Cape"}; },
                   "people[0].wearables[0]", "Cape"},
        BrokenCase{"first point without a place", [](json& j) { j["people"][0]["route"][0].erase("at"); },
                   "people[0].route[0].at", "created at the first point"},
        BrokenCase{"walk to nowhere", [](json& j) { j["people"][0]["route"][1].erase("at"); },
                   "people[0].route[1].at", "needs a place"},
        BrokenCase{"route that ends", [](json& j) { j["people"][1]["route"][1]["idle"] = 3; }, "people[1].route",
                   "hold"},
        BrokenCase{"looping escape", [](json& j) { j["people"][0]["escapes"] = true; }, "people[0].escapes",
                   "never ends"},
        BrokenCase{"civilian shoots back", [](json& j) { j["people"][1]["shootsBack"] = true; },
                   "people[1].shootsBack", "civilian"},
        BrokenCase{"negative delay", [](json& j) { j["people"][0]["delay"] = -1; }, "people[0].delay", "between"},
        BrokenCase{"car that ends", [](json& j) { j["vehicles"][0]["loop"] = false; }, "vehicles[0].loop",
                   "must loop"},
        BrokenCase{"one-point car route", [](json& j) { j["vehicles"][0]["route"] = {{0, 0}}; },
                   "vehicles[0].route", "at least 2"},
        BrokenCase{"target police car", [](json& j) { j["vehicles"][0]["police"] = true, j["vehicles"][0]["target"] = true; },
                   "vehicles[0].police", "cannot be a target"},
        BrokenCase{"officer without a place", [](json& j) { j["police"][0].erase("at"); }, "police[0].at", "missing"},
        BrokenCase{"too many kills", [](json& j) { j["iTotalTarget"] = 3; }, "iTotalTarget", "has 1 target"},
        BrokenCase{"text for a number", [](json& j) { j["iTotalTarget"] = "two"; }, "iTotalTarget", "found a string"},
        BrokenCase{"waiting away from where it stands",
                   [](json& j) { j["people"][1]["route"][1]["at"] = {9, 9}; }, "people[1].route[1].at",
                   "waits where it stands"},
        BrokenCase{"misspelt field", [](json& j) { j["people"][0]["tagret"] = true; }, "people[0].tagret",
                   "unknown field"}),
    [](const auto& info) {
      // Spaces and hyphens are not allowed in test names: "one-point car route" becomes
      // "one_point_car_route". The changed names must stay different from each other.
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// Covers three ways in which no JSON can be had: a file that cannot be read, text that breaks off,
// and nesting that is too deep. Each must give exactly one problem that names the file.
TEST_F(QuietLog, LevelFileThatIsNotJsonNamesTheFile) {
  std::vector<DataProblem> ps;
  LevelSpec L = LoadLevel(SNIPER_BINARY_DIR "/no_such_level.json", 7, &ps);
  ASSERT_EQ(ps.size(), 1u);
  EXPECT_THAT(ps[0].text(), ::testing::HasSubstr("no_such_level.json: cannot read"));
  // Tells callers that the level was made without its file. Scene and content index are still
  // right, since they come from the number 7 that was passed in.
  EXPECT_FALSE(L.fromFile);
  EXPECT_EQ(L.scene, "City02_Final");
  EXPECT_EQ(L.contentIndex, 2);

  DataReader reader("level_07.json");
  EXPECT_FALSE(reader.LoadText("{\"level\": 7,"));
  ASSERT_EQ(reader.problems().size(), 1u);
  EXPECT_THAT(reader.problems()[0].text(), ::testing::StartsWith("level_07.json: not valid JSON"));

  // Deep enough to overflow the stack of anything that writes it back out.
  DataReader deep("level_08.json");
  // Nests 100000 lists, far past the limit of 64. The reader has to refuse the text itself,
  // because merely handling such a value recursively could exhaust the stack.
  EXPECT_FALSE(deep.LoadText("{\"level\": " + std::string(100000, '[') + std::string(100000, ']') + "}"));
  ASSERT_EQ(deep.problems().size(), 1u);
  EXPECT_EQ(deep.problems()[0].text(), "level_08.json: nested deeper than 64 levels");
}

// A mistake inside one person costs that person and nothing more: the other person, the car, the
// officer and the task text all survive.
TEST_F(QuietLog, ABadPersonIsLeftOutAndTheRestKept) {
  json j = BaseLevel();
  // Damages the second person, so the one who is kept stays at index 0.
  j["people"][1]["route"][0]["state"] = "Jog";
  DataReader reader("l.json");
  ASSERT_TRUE(reader.LoadText(j.dump()));
  LevelSpec L = ReadLevel(reader, 5);
  ASSERT_EQ(L.people.size(), 1u);
  EXPECT_EQ(L.people[0].name, "Target");
  EXPECT_EQ(L.vehicles.size(), 1u);
  EXPECT_EQ(L.police.size(), 1u);
  EXPECT_EQ(L.task, "Kill him.");
}

TEST_F(QuietLog, HoldAndWearablesAreRead) {
  DataReader reader("l.json");
  ASSERT_TRUE(reader.LoadText(BaseLevel().dump()));
  LevelSpec L = ReadLevel(reader, 5);
  // This also shows that the base level is free of problems, which the table of broken levels
  // depends on.
  ASSERT_TRUE(reader.problems().empty()) << Fields(reader.problems());
  ASSERT_EQ(L.people.size(), 2u);
  EXPECT_TRUE(L.people[0].wearables.Hat);
  EXPECT_EQ(L.people[0].wearables.Names(), std::vector<std::string>{"Hat"});
  // The word "hold" in the file turns into a special waiting time; the Campaign tests recognise
  // holds by the same constant.
  EXPECT_EQ(L.people[1].route[1].idleTime, kHoldForever);
  EXPECT_EQ(L.people[1].route[1].state, RouteState::Idle);
  EXPECT_EQ(L.targetCount(), 1);
}

// ------------------------------------------------------------------ cities

json BaseCity() {
  // Two by two blocks of 40 with streets of 10 and pavements of 2: blocks at 10..50 and 60..100.
  return json::parse(R"({
    "scene": "Test",
    "ground": {"size": [300, 300]},
    "streets": {"origin": [0, 0], "blockSize": [40, 40], "blocks": [2, 2], "width": 10, "pavementWidth": 2},
    "plazas": [[1, 1]],
    "buildings": [{"name": "A", "at": [30, 30], "size": [20, 15, 20]}],
    "props": [{"kind": "bench", "at": [80, 80]}, {"kind": "lamp", "at": [11, 11]}],
    "defaultFiringPoint": {"position": [30, 15, 30], "pitch": 10, "yaw": 0}
  })");
}

// Runs the table of broken cities with the log silenced, in the same way as the one for levels.
class BrokenCityTest : public QuietLog, public ::testing::WithParamInterface<BrokenCase> {};

// Follows the steps of the level test, but checks the file name in the problem's own text and does
// not look at the log.
TEST_P(BrokenCityTest, NamesTheFileAndTheField) {
  const BrokenCase& c = GetParam();
  json j = BaseCity();
  c.breakIt(j);
  DataReader reader("data/cities/Test.json");
  ASSERT_TRUE(reader.LoadText(j.dump()));
  CityLayout city = ReadCityLayout(reader, "Test");
  const DataProblem* p = Find(reader.problems(), c.field);
  ASSERT_NE(p, nullptr) << c.what << ": no problem at " << c.field << "; got" << Fields(reader.problems());
  EXPECT_THAT(p->message, ::testing::HasSubstr(c.message)) << p->text();
  EXPECT_THAT(p->text(), ::testing::StartsWith("data/cities/Test.json: "));
  // The scene name stays the one asked for, even in the row where the file claims to be for
  // "Other".
  EXPECT_EQ(city.scene, "Test");
}

// The places come from the base grid. (5, 30) lies in the street before the first block and (55,
// 30) in the one between 50 and 60. Building B covers 30 to 40 on both axes and so cuts into A,
// which covers 20 to 40. Blocks are numbered 0 and 1, so a plaza at (2, 0) does not exist.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenCityTest,
    ::testing::Values(
        BrokenCase{"other scene", [](json& j) { j["scene"] = "Other"; }, "scene", "for \"Test\""},
        BrokenCase{"building on a street", [](json& j) { j["buildings"][0]["at"] = {5, 30}; }, "buildings[0].at",
                   "street"},
        BrokenCase{"building on a plaza", [](json& j) { j["buildings"][0]["at"] = {80, 80}; }, "buildings[0].at",
                   "plaza"},
        BrokenCase{"overlapping buildings",
                   [](json& j) { j["buildings"].push_back({{"name", "B"}, {"at", {35, 35}}, {"size", {10, 9, 10}}}); },
                   "buildings[1].at", "overlaps \"A\""},
        BrokenCase{"flat building", [](json& j) { j["buildings"][0]["size"] = {20, 0.5, 20}; }, "buildings[0].size",
                   "at least"},
        BrokenCase{"bad colour", [](json& j) { j["buildings"][0]["color"] = {2, 0, 0}; }, "buildings[0].color",
                   "between 0 and 1"},
        BrokenCase{"unknown prop", [](json& j) { j["props"][0]["kind"] = "fountain"; }, "props[0].kind", "fountain"},
        BrokenCase{"bench on the street", [](json& j) { j["props"][0]["at"] = {55, 30}; }, "props[0].at",
                   "block the street"},
        BrokenCase{"prop in a building", [](json& j) { j["props"][1]["at"] = {30, 30}; }, "props[1].at",
                   "building"},
        BrokenCase{"grid past the ground", [](json& j) { j["ground"]["size"] = {100, 100}; }, "streets",
                   "past the ground"},
        BrokenCase{"no such plaza", [](json& j) { j["plazas"] = {{2, 0}}; }, "plazas[0]", "no such block"},
        BrokenCase{"no blocks", [](json& j) { j["streets"]["blocks"] = {0, 2}; }, "streets.blocks", "whole numbers"},
        BrokenCase{"no firing point", [](json& j) { j.erase("defaultFiringPoint"); }, "defaultFiringPoint",
                   "missing"}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return n;
    });

// Reads the undamaged base city before each test, so the geometry tests work with known
// measurements.
class CityGeometryTest : public QuietLog {
 protected:
  // Done here and not in a constructor because ASSERT macros need a function they can return from.
  // A failure here also keeps the test body from running on a bad city.
  void SetUp() override {
    DataReader reader("Test.json");
    ASSERT_TRUE(reader.LoadText(BaseCity().dump()));
    city = ReadCityLayout(reader, "Test");
    ASSERT_TRUE(reader.problems().empty()) << Fields(reader.problems());
  }
  CityLayout city;
};

TEST_F(CityGeometryTest, SurfacesAtKnownPoints) {
  struct Case {
    float x, z;
    Surface s;
    // The height of the ground and not of what stands on it: the building's cell expects 0
    // although its roof is at 15.
    float height;
  };
  // Block (0, 0) spans 10 to 50 and its pavement is 2 wide, so z = 11 falls in the ring between 10
  // and 12 while (15, 45) lies inside it.
  const Case cases[] = {
      {5, 5, Surface::Street, 0.f},         // outer corner crossing
      {55, 30, Surface::Street, 0.f},       // the street between the columns
      {30, 11, Surface::Pavement, 0.15f},   // pavement ring of block (0, 0)
      {30, 30, Surface::Building, 0.f},     // the building
      {15, 45, Surface::Grass, 0.f},        // inside block (0, 0), behind the pavement, no building
      {80, 80, Surface::Plaza, 0.15f},      // block (1, 1) is a plaza
      {130, 130, Surface::Grass, 0.f},      // ground beyond the grid
      {130, 350, Surface::Outside, 0.f},
  };
  for (auto& c : cases) {
    // The point and the surface found are printed, since the index of a case alone would say
    // little.
    EXPECT_EQ(city.SurfaceAt(c.x, c.z), c.s) << c.x << ", " << c.z << " is " << SurfaceName(city.SurfaceAt(c.x, c.z));
    EXPECT_FLOAT_EQ(city.GroundHeightAt(c.x, c.z), c.height) << c.x << ", " << c.z;
  }
}

// Shows the tiling in two steps: no two pieces overlap, and their areas add up to the whole
// network. Together these leave no room for a gap or a piece counted twice.
TEST_F(CityGeometryTest, StreetPiecesTileTheNetworkWithoutOverlap) {
  float area = 0.f;
  auto pieces = city.Streets();
  for (size_t i = 0; i < pieces.size(); ++i) {
    area += pieces[i].rect.width() * pieces[i].rect.depth();
    // Starting at i + 1 compares each pair once and keeps a piece from being compared with itself.
    // The tolerance lets neighbours share an edge.
    for (size_t k = i + 1; k < pieces.size(); ++k)
      EXPECT_FALSE(pieces[i].rect.Overlaps(pieces[k].rect, 1e-3f)) << "pieces " << i << " and " << k;
  }
  Rect2 b = city.grid.bounds();
  // The grid's area without its four blocks. With bounds of 110 by 110 that is 12100 - 6400 =
  // 5700.
  EXPECT_FLOAT_EQ(area, b.width() * b.depth() - 4 * 40.f * 40.f);
  // Pavements ring the three blocks that are not plazas.
  float pave = 0.f;
  for (auto& p : city.Pavements()) pave += p.width() * p.depth();
  // Each ring is the 40 by 40 block without its inner 36 by 36, since 2 is taken off on both
  // sides: 1600 - 1296 = 304, or 912 for three.
  EXPECT_FLOAT_EQ(pave, 3 * (40.f * 40.f - 36.f * 36.f));
}

TEST_F(CityGeometryTest, NavigationGeometryWalksOnlyTheOpenGround) {
  WalkGeometry g = city.NavGeometry();
  for (auto& f : g.floors) {
    // The rectangle lies on the ground plane, so the `y` of its centre is the world's z. The
    // floor's height is the separate `f.y`.
    Vec2 c = f.rect.center();
    EXPECT_TRUE(city.IsWalkable(c.x, c.y)) << c.x << ", " << c.y;
    EXPECT_FLOAT_EQ(f.y, city.GroundHeightAt(c.x, c.y));
  }
  Rect2 bounds = city.grid.bounds();
  // Streets, three pavement rings and one plaza.
  float expected = bounds.width() * bounds.depth() - 4 * 40.f * 40.f + 3 * (40.f * 40.f - 36.f * 36.f) + 40.f * 40.f;
  // Streets, rings and plaza add up to 5700 + 912 + 1600 = 8212 for bounds of 110 by 110. The
  // plaza counts in full although the bench stands on it, because obstacles are kept apart in
  // `blocks`.
  EXPECT_NEAR(g.walkableArea(), expected, 0.5f);
  // The building and the bench block the way; the lamp does not.
  ASSERT_EQ(g.blocks.size(), 2u);
  // The building comes first and the bench second. The building stands at height 0, so its top
  // equals its height of 15.
  EXPECT_EQ(g.blocks[0].max.y, 15.f);
  EXPECT_NEAR(g.blocks[1].min.y, 0.15f, 1e-5f);  // the bench stands on the plaza
}

// Covers both ways of giving a place: two numbers get their height from the city, while three keep
// the height they state.
TEST_F(CityGeometryTest, PlacingALevelPutsPointsOnTheSurfaceAndReportsStrayOnes) {
  json j = BaseLevel();
  // The centre of building A at its roof height of 15, which must be accepted.
  j["firingPoint"]["position"] = {30, 15, 30};
  j["people"][0]["route"][0]["at"] = {30, 11};   // pavement
  j["people"][0]["route"][1]["at"] = {30, 30};   // inside the building
  j["people"][1]["route"][0]["at"] = {55, 2, 30};  // given height: kept as is
  j["vehicles"][0]["route"] = {{55, 20}, {30, 11}};  // second point on a pavement
  DataReader reader("l.json");
  ASSERT_TRUE(reader.LoadText(j.dump()));
  LevelSpec L = ReadLevel(reader, 5);
  // Changes the level in place and adds its findings to the reader's problems, so the checks below
  // ask for certain fields and not for a total.
  PlaceOnCity(L, city, reader);
  EXPECT_FLOAT_EQ(L.people[0].route[0].point.y, 0.15f);
  // The street there has height 0, so a 2 shows that the given height was not overwritten.
  EXPECT_FLOAT_EQ(L.people[1].route[0].point.y, 2.f);
  EXPECT_NE(Find(reader.problems(), "people[0].route[1].at"), nullptr) << Fields(reader.problems());
  EXPECT_NE(Find(reader.problems(), "vehicles[0].route[1]"), nullptr) << Fields(reader.problems());
  EXPECT_EQ(Find(reader.problems(), "firingPoint.position"), nullptr) << Fields(reader.problems());

  L.firingPoint.position = {30, 20, 30};  // floating above the roof
  // A new reader starts without problems, so what is found below must come from the second
  // placing, with the point 5 above the roof.
  DataReader again("l.json");
  PlaceOnCity(L, city, again);
  ASSERT_NE(Find(again.problems(), "firingPoint.position"), nullptr);
  EXPECT_THAT(Find(again.problems(), "firingPoint.position")->message, ::testing::HasSubstr("roof"));
}

// ------------------------------------------------------------------ rifles

TEST_F(QuietLog, BrokenRifleListNamesTheRifleAndKeepsThirty) {
  std::vector<DataProblem> ps;
  // The undamaged list serves as the reference for the rifles that must come through unchanged.
  auto rifles = LoadRifles(SNIPER_DATA_DIR "/rifles.json", &ps);
  ASSERT_TRUE(ps.empty()) << Fields(ps);
  {
    DataReader r("rifles.json");
    json full;
    std::ifstream in(SNIPER_DATA_DIR "/rifles.json");
    in >> full;
    // Four different faults in a copy of the shipped list: a negative speed, a slider range too
    // large, a missing field and a missing rifle.
    full["rifles"][3]["speed"] = -1;
    full["rifles"][7]["zoomSliderMax"] = 9;
    full["rifles"][9].erase("damage");
    // Removes the last entry, so the indexes of the three rifles damaged above do not shift.
    full["rifles"].erase(full["rifles"].begin() + 29);
    ASSERT_TRUE(r.LoadText(full.dump()));
    auto got = ReadRifles(r);
    // The list is filled up to 30 again, so code that looks a rifle up by its number does not run
    // past the end.
    ASSERT_EQ(got.size(), 30u);
    EXPECT_NE(Find(r.problems(), "rifles[3].speed"), nullptr) << Fields(r.problems());
    EXPECT_NE(Find(r.problems(), "rifles[7].zoomSliderMax"), nullptr) << Fields(r.problems());
    EXPECT_NE(Find(r.problems(), "rifles[9].damage"), nullptr) << Fields(r.problems());
    // A missing rifle has no entry of its own to name, so it is reported against the list as a
    // whole.
    EXPECT_NE(Find(r.problems(), "rifles"), nullptr) << Fields(r.problems());
    EXPECT_EQ(got[29].number, 30);
    // A refused value gives way to the default of RifleSpec, and the rest of the rifle is still
    // read.
    EXPECT_EQ(got[3].speed, RifleSpec{}.speed);
    EXPECT_EQ(got[4].speed, rifles[4].speed);  // the neighbours keep their values
  }
}

TEST(RifleData, ShippedRiflesAreNumberedAndZoomWithinReach) {
  std::vector<DataProblem> ps;
  auto rifles = LoadRifles(SNIPER_DATA_DIR "/rifles.json", &ps);
  ASSERT_TRUE(ps.empty()) << Fields(ps);
  ASSERT_EQ(rifles.size(), 30u);
  for (size_t i = 0; i < rifles.size(); ++i) {
    // Other code finds rifle n at index n - 1, so the order in the file has to follow the numbers.
    EXPECT_EQ(rifles[i].number, int(i) + 1);
    // The slider must reach the aiming threshold of 1 and keep a positive field of view.
    EXPECT_GE(rifles[i].zoomSliderMax, 1.f);
    // The field of view at full zoom: with a slider range of 4 and a multiplier of 10 it would be
    // 45 - 40 = 5. At zero or below, no view would be left.
    EXPECT_GT(45.f - rifles[i].zoomSliderMax * rifles[i].ZoomMiltiplier, 0.f);
  }
}

// ------------------------------------------------------------------ the shipped campaign

TEST(Campaign, EveryLevelFileLoadsCleanlyAndMatchesTheLevelLists) {
  // Collects the campaign levels found across the scenes. Its size at the end shows whether each
  // of the 20 has a home in some scene.
  std::set<int> seen;
  for (auto scene : kCityScenes) {
    SceneData d = LoadSceneData(SNIPER_DATA_DIR, std::string(scene));
    EXPECT_TRUE(d.problems.empty()) << scene << ":" << Fields(d.problems);
    // An ASSERT, because the loop uses the same index for the contents and for the level list.
    ASSERT_EQ(d.contents.size(), LevelListOf(scene).size()) << scene;
    for (size_t i = 0; i < d.contents.size(); ++i) {
      const LevelSpec& L = d.contents[i];
      EXPECT_EQ(L.level, d.levelList[i]);
      EXPECT_EQ(L.contentIndex, int(i));
      EXPECT_EQ(L.scene, scene);
      // A scene's list may also hold entries that are not campaign levels of that scene. The range
      // is tested first, so SceneOfLevel is not asked about a number outside 1 to 20.
      if (L.level >= 1 && L.level <= 20 && StaticVariables::SceneOfLevel(L.level) == scene) {
        EXPECT_TRUE(L.fromFile) << "level " << L.level;
        EXPECT_EQ(StaticVariables::LevelIndexInScene(L.level), int(i));
        EXPECT_FALSE(L.task.empty()) << "level " << L.level;
        // A level that asks for more hits than it has targets could not be completed.
        EXPECT_GE(L.targetCount(), L.iTotalTarget) << "level " << L.level;
        seen.insert(L.level);
      } else {
        EXPECT_FALSE(L.fromFile);
        // An entry outside the campaign keeps its place in the list but must bring nobody and
        // nothing into the scene.
        EXPECT_TRUE(L.people.empty() && L.vehicles.empty());
      }
    }
  }
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(LevelListOf("City04_Final").size(), 7u);
}

// The level page grades a level Easy when the selected rifle's bullet power reaches the level's
// required power: that must mean the rifle kills the level's target with one head shot, and the
// required power may only grow along the campaign.
TEST(Campaign, LevelDetailsGradeAgainstTheRifles) {
  auto details = LoadLevelDetails(SNIPER_DATA_DIR);
  ASSERT_EQ(details.size(), 20u);
  int previous = 0;
  for (int level = 1; level <= 20; ++level) {
    const LevelDetails& d = details[static_cast<size_t>(level - 1)];
    SCOPED_TRACE(level);
    EXPECT_FALSE(d._Title.empty());
    EXPECT_FALSE(d._description.empty());
    // Equal neighbours are allowed here; the comparison after the loop demands that the last level
    // asks for more than the first.
    EXPECT_GE(d._ReqFireRate, previous);
    previous = d._ReqFireRate;
    // The target's health by level: 15 at level 1 and 110 at level 20.
    const int health = level * 5 + 10;
    // A head shot counts one and a half times. At level 20 the required power must therefore be at
    // least 74, since 73 * 1.5 = 109.5 falls short of 110.
    EXPECT_GE(d._ReqFireRate * 1.5, health) << "an Easy rifle must kill with one head shot";
    bool someRifleIsEasy = false;
    // Stays true once one rifle reaches the required power, so a grade of Easy is within reach at
    // each level.
    for (int v : StaticVariables::_bullethitValues) someRifleIsEasy |= v >= d._ReqFireRate;
    EXPECT_TRUE(someRifleIsEasy);
  }
  EXPECT_GT(details[19]._ReqFireRate, details[0]._ReqFireRate) << "later levels ask for better rifles";
}

TEST(Campaign, FiringPointsOverlookTheTargetsFromSniperDistances) {
  // One entry more than there are levels, so that a level number can be used directly as the
  // index; entry 0 stays unused.
  std::vector<double> nearest(21, 0.0);
  for (auto scene : kCityScenes) {
    SceneData d = LoadSceneData(SNIPER_DATA_DIR, std::string(scene));
    for (const LevelSpec& L : d.contents) {
      // Contents without a file of their own have no mission to measure.
      if (!L.fromFile) continue;
      const Vec3 fp = L.firingPoint.position;
      EXPECT_NE(d.city.BuildingAt(fp.x, fp.z), nullptr) << "level " << L.level << " stands on no roof";
      // Keeps this huge value when a level has no target people, for example when its targets are
      // vehicles. The sums below recognise it and leave the level out.
      double best = 1e9;
      for (auto& p : L.people) {
        if (!p.isTarget) continue;
        float dist = glm::distance(fp, p.start());
        EXPECT_GE(dist, 30.f) << "level " << L.level << " " << p.name;
        EXPECT_LE(dist, 120.f) << "level " << L.level << " " << p.name;
        best = std::min(best, double(dist));
      }
      nearest[size_t(L.level)] = best;
    }
  }
  // Later levels are shot from farther away.
  double early = 0, late = 0;
  for (int l = 1; l <= 5; ++l) early += nearest[size_t(l)] < 1e9 ? nearest[size_t(l)] : 0;
  for (int l = 16; l <= 20; ++l) late += nearest[size_t(l)] < 1e9 ? nearest[size_t(l)] : 0;
  // Compares the sums of the first five and the last five levels. If the early ones averaged 35,
  // their doubled sum would be 350, and the late ones would have to average more than 70.
  EXPECT_LT(early * 2.0, late);
}

TEST(Campaign, CoversTheMissionKinds) {
  // Some of these count levels, others people, vehicles or route points. That does no harm, as the
  // end asks only whether each is above zero.
  int multi = 0, escapes = 0, loops = 0, holds = 0, suitcase = 0, crowds = 0, shootBack = 0, alertFail = 0,
      headOnly = 0, targetCars = 0, officers = 0, policeCars = 0, delays = 0, runs = 0;
  for (int level = 1; level <= 20; ++level) {
    std::vector<DataProblem> ps;
    // Reads the level files directly, without cities or scenes, since only their contents are
    // counted.
    LevelSpec L = LoadLevel(LevelFilePath(SNIPER_DATA_DIR, level), level, &ps);
    ASSERT_TRUE(ps.empty()) << Fields(ps);
    multi += L.iTotalTarget > 1;
    headOnly += L.isOnlyHeadSot;
    officers += !L.police.empty();
    int civilians = 0;
    for (auto& p : L.people) {
      civilians += !p.isTarget;
      escapes += p.escapes;
      loops += p.isLoopable;
      shootBack += p.isAttackOnAlert;
      alertFail += p.isAlertLevelFail;
      delays += p.delay > 0;
      for (auto& rp : p.route) {
        // Compares with "at least" because the constant marks a wait without end, not a length of
        // time that has to match.
        holds += rp.idleTime >= kHoldForever;
        suitcase += rp.suitcaseToggle;
        runs += rp.state == RouteState::Run;
      }
    }
    // A level counts as crowded from five people who are not targets.
    crowds += civilians >= 5;
    for (auto& v : L.vehicles) {
      targetCars += v.isTarget;
      policeCars += v.isPolice;
    }
  }
  // Pairs each counter with a readable name, so that a failure says which kind of mission the
  // campaign lacks.
  const std::map<std::string, int> kinds = {
      {"several targets", multi}, {"escapes", escapes},       {"loops", loops},
      {"holds", holds},           {"suitcase toggles", suitcase}, {"crowds", crowds},
      {"shooting back", shootBack}, {"failing on alert", alertFail}, {"head shots only", headOnly},
      {"target cars", targetCars}, {"police officers", officers}, {"police cars", policeCars},
      {"spawn delays", delays},   {"running", runs}};
  for (auto& [kind, n] : kinds) EXPECT_GT(n, 0) << "no level has " << kind;
}

}  // namespace
