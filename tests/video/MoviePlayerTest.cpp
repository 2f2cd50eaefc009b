// The full-screen movie on an engine: where it goes on the screen, the headless run that only
// times it, the decoded run on the null renderer (the same frames a window gets), files that
// cannot be played, and the script command and dump section.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "VideoFiles.h"
#include "core/Engine.h"
#include "core/Log.h"
#include "core/Routine.h"
#include "core/ScriptCommands.h"
#include "render/NullRenderer.h"
#include "render/RenderSystem.h"
#include "runtime/StandardServices.h"
#include "video/MoviePlayer.h"
#include "video/VideoCommands.h"

using namespace eng;
using namespace eng::test;

namespace {

// One engine step of a sixtieth of a second. The splash movie holds 30 pictures a second for 3 s,
// so each picture stays up for two steps and the whole movie spans 180 of them.
constexpr double kStep = 1.0 / 60;

TEST(FitMovie, LargestCentredRectangleOfTheMoviesShape) {
  struct Case {
    const char* what;
    float screenW, screenH;
    double aspect;
    MovieRect expected;
  };
  // One side of the screen is filled and the spare length of the other is halved. For 1000 x 600
  // at 16:9 the height is 1000 * 9 / 16 = 562.5, which leaves 37.5 rows, so y is 18.75. For 1920 x
  // 1080 at 4:3 the width is 1440 and x is 240. A size or shape that is zero, negative or not a
  // number gives the empty rectangle, not a division by zero.
  const Case cases[] = {
      {"same shape fills the screen", 1280, 720, 16.0 / 9, {0, 0, 1280, 720}},
      {"wider movie: bars above and below", 1000, 600, 16.0 / 9, {0, 18.75f, 1000, 562.5f}},
      {"portrait screen", 720, 1280, 16.0 / 9, {0, 437.5f, 720, 405}},
      {"narrower movie: bars at the sides", 1920, 1080, 4.0 / 3, {240, 0, 1440, 1080}},
      {"21:9 screen", 2560, 1080, 16.0 / 9, {320, 0, 1920, 1080}},
      {"square movie on a phone", 2400, 1080, 1.0, {660, 0, 1080, 1080}},
      {"no screen", 0, 720, 16.0 / 9, {}},
      {"negative screen", 1280, -1, 16.0 / 9, {}},
      {"no shape", 1280, 720, 0.0, {}},
      {"not a number", 1280, 720, std::nan(""), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MovieRect r = FitMovie(c.screenW, c.screenH, c.aspect);
    EXPECT_FLOAT_EQ(r.x, c.expected.x);
    EXPECT_FLOAT_EQ(r.y, c.expected.y);
    EXPECT_FLOAT_EQ(r.width, c.expected.width);
    EXPECT_FLOAT_EQ(r.height, c.expected.height);
  }
  // Pixels that are not square change the shape: PAL wide-screen pictures are 16:9.
  MovieInfo pal;
  pal.width = 720;
  pal.height = 576;
  // The stored size alone gives 720 / 576 = 1.25; times 64 / 45 it becomes 1.778, which is 16:9.
  pal.pixelAspect = 64.0 / 45;
  EXPECT_NEAR(pal.displayAspect(), 16.0 / 9, 1e-9);
}

// Waits on a task the way the start-up flow will, and notes the frame it resumed in.
class Waiter : public Component {
 public:
  std::shared_ptr<MovieTask> task;
  // Stays at -1 until the routine goes on, so a task that has not ended cannot be mistaken for one
  // that ended in some frame.
  long resumedAt = -1;
  // The task is stored before the routine starts, because Run() reads it from the member and takes
  // no argument.
  void Wait(std::shared_ptr<MovieTask> t) {
    task = std::move(t);
    StartRoutine(Run());
  }

 private:
  Routine Run() {
    // Hands control back to the engine until the task is done; the line after it runs in whichever
    // frame the engine resumes the routine.
    co_await WaitFor(task);
    resumedAt = GameTime::frameCount();
  }
};

// An engine with the standard services. Headless their player only times movies; with pictures
// it is replaced by one that decodes, drawing on the null renderer what a window would show.
struct Rig {
  // For pictures the Movie bit is taken out of the service mask first, so the decoding player
  // added below is the one player on the engine. In the other mode the player that the standard
  // services made is used as it is. Tests should go through the player member, which is right in
  // both modes.
  explicit Rig(MoviePlayer::Mode mode, int width = 1280, int height = 720) {
    StandardServiceOptions o;
    o.width = width;
    o.height = height;
    if (mode == MoviePlayer::Mode::Pictures)
      o.services = kAllStandardServices & ~static_cast<uint32_t>(StandardService::Movie);
    services = AddStandardServices(engine, std::move(o));
    player = mode == MoviePlayer::Mode::Pictures ? engine.AddService<MoviePlayer>(mode) : services.movie;
  }
  Waiter* MakeWaiter() { return engine.CreateObject("Waiter")->AddComponent<Waiter>(); }
  // Steps have a fixed length and do not follow the wall clock, so positions and frame counts can
  // be worked out exactly.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine.Step(kStep);
  }

  Engine engine;
  StandardServices services;
  MoviePlayer* player = nullptr;
};

using MoviePlayerTest = VideoFilesTest;
constexpr auto kPictures = MoviePlayer::Mode::Pictures;
constexpr auto kLengthOnly = MoviePlayer::Mode::LengthOnly;

// Follows one task from the call to its end. The first frame after Play() is time zero, so n
// frames put the movie at n - 1 steps, and 3 s take 181 frames: one to begin and 180 to run.
TEST_F(MoviePlayerTest, HeadlessTheTaskIsDoneAfterTheLengthOnTheEnginesClock) {
  Rig rig(kLengthOnly);
  ASSERT_NE(rig.player, nullptr);
  EXPECT_EQ(rig.player->mode(), kLengthOnly);
  // Taken as a base line: the checks compare with this count and so do not depend on how many
  // drawers the other services register.
  const size_t drawers = RenderHooks::drawerCount();
  rig.Frames(2);
  Waiter* waiter = rig.MakeWaiter();
  // The capture has to exist before Play(), which logs the movie's length and size during the
  // call.
  Log::Capture log;
  auto task = MoviePlayer::Play("SplashVideo.mp4");  // in the data folder
  waiter->Wait(task);
  EXPECT_TRUE(log.Contains("movie SplashVideo.mp4: 3.00 s, 1280x720"));
  EXPECT_FALSE(task->isDone());
  EXPECT_TRUE(rig.player->playing());
  EXPECT_NEAR(task->length(), 3.0, 1e-3);
  EXPECT_EQ(RenderHooks::drawerCount(), drawers) << "nothing is drawn headless";

  // Its time starts with the next frame; a stopped game clock does not hold it up.
  GameTime::SetClockScale(0.f);
  // The number of the frame that will be the movie's time zero, noted before it runs; the end is
  // expected exactly 180 frames after it.
  const long first = rig.engine.frameCount() + 1;
  rig.Frames(90);
  EXPECT_NEAR(rig.player->position(), 89 * kStep, 1e-9);
  EXPECT_NEAR(task->progress(), 89 * kStep / 3.0, 1e-6);
  rig.Frames(90);  // 179 steps after the first frame
  EXPECT_FALSE(task->isDone());
  // The 180th step after the first frame brings the position from 179 / 60 = 2.983 s to 3 s, the
  // length of the movie.
  rig.Frames(1);
  EXPECT_TRUE(task->isDone());
  EXPECT_EQ(rig.engine.frameCount(), first + 180);
  EXPECT_EQ(waiter->resumedAt, rig.engine.frameCount()) << "a routine waiting on it goes on in the same frame";
  EXPECT_FLOAT_EQ(task->progress(), 1.f);
  EXPECT_TRUE(task->problem().empty()) << task->problem();
  EXPECT_FALSE(rig.player->playing());
  EXPECT_EQ(rig.services.nullRenderer->textureCount(), 0u) << "no picture was decoded";
}

// The screen is 5:3, so the bars come out at 18.75 rows, a value that floats hold exactly; the
// corners can therefore be compared with ==.
TEST_F(MoviePlayerTest, PicturesAreShownAtTheirTimesFullScreenWithBars) {
  Rig rig(kPictures, 1000, 600);  // wider than 16:9: bars above and below the movie
  // Set before the first picture is uploaded, since the texture's pixels are read back and
  // compared with the decoder's further down.
  rig.services.nullRenderer->keepPixels = true;
  const size_t drawers = RenderHooks::drawerCount();
  auto task = rig.player->PlayMovie(SplashMovie());
  ASSERT_FALSE(task->isDone()) << task->problem();
  EXPECT_EQ(RenderHooks::drawerCount(), drawers + 1) << "the black layer is there from the call on";

  rig.Frames(1);
  EXPECT_DOUBLE_EQ(rig.player->shownPictureTime(), 0.0);
  ASSERT_TRUE(rig.player->texture());
  EXPECT_EQ(rig.player->texture().width, 1280);
  EXPECT_EQ(rig.player->texture().height, 720);
  // Over everything: black across the screen, then the picture in the largest 16:9 rectangle.
  const auto& drawn = rig.services.nullRenderer->lastSubmissions();
  // Submissions are in drawing order, so the last two lie over everything else: the black layer,
  // then the movie's picture on top of it.
  ASSERT_GE(drawn.size(), 2u);
  const Submission2D& black = drawn[drawn.size() - 2];
  const Submission2D& picture = drawn.back();
  EXPECT_FALSE(black.texture);
  for (const Vertex2D& v : black.vertices) {
    EXPECT_TRUE(v.pos.x == 0.f || v.pos.x == 1000.f);
    EXPECT_TRUE(v.pos.y == 0.f || v.pos.y == 600.f);
    EXPECT_TRUE(v.color == Vec4(0, 0, 0, 1));
  }
  EXPECT_EQ(picture.texture, rig.player->texture());
  for (const Vertex2D& v : picture.vertices) {
    EXPECT_TRUE(v.pos.x == 0.f || v.pos.x == 1000.f);
    // The lower edge is 18.75 + 562.5 = 581.25.
    EXPECT_TRUE(v.pos.y == 18.75f || v.pos.y == 581.25f);
  }

  // 1.5 s on: the picture of 1.5 s exactly, and its pixels are the decoder's.
  rig.Frames(90);
  EXPECT_NEAR(rig.player->position(), 1.5, 1e-9);
  EXPECT_NEAR(rig.player->shownPictureTime(), 1.5, 1e-6);
  EXPECT_EQ(rig.player->picturesShown(), 46) << "none passed over at 60 frames a second";
  MovieDecoder decoder;
  ASSERT_TRUE(decoder.Open(SplashMovie()));
  MoviePicture expected;
  // A second decoder reads the file from its start. Next() is called 46 times on the same object,
  // which leaves picture 45 in it, the one the player should have on the screen.
  for (int i = 0; i <= 45; ++i) ASSERT_TRUE(decoder.Next(expected));
  const std::vector<uint8_t>* pixels = rig.services.nullRenderer->TexturePixels(rig.player->texture());
  ASSERT_NE(pixels, nullptr);
  EXPECT_TRUE(*pixels == expected.rgba);

  // The last picture stays up to the end; then the layer and the texture go.
  rig.Frames(89);
  EXPECT_FALSE(task->isDone());
  EXPECT_NEAR(rig.player->shownPictureTime(), 89 / 30.0, 1e-6);
  rig.Frames(1);
  EXPECT_TRUE(task->isDone());
  EXPECT_TRUE(task->problem().empty()) << task->problem();
  EXPECT_EQ(RenderHooks::drawerCount(), drawers);
  EXPECT_EQ(rig.services.nullRenderer->textureCount(), 0u);
}

TEST_F(MoviePlayerTest, ASlowFrameSkipsToThePictureDue) {
  Rig rig(kPictures);
  auto task = rig.player->PlayMovie(SplashMovie());
  rig.Frames(1);
  // Moves the movie from 0 to 1 s in a single step, so picture 30 is due at once. Pictures 1 to 29
  // are not counted as shown, which leaves a count of two: picture 0 and picture 30.
  rig.engine.Step(1.0);  // a slow scene build
  EXPECT_NEAR(rig.player->shownPictureTime(), 1.0, 1e-6);
  EXPECT_EQ(rig.player->picturesShown(), 2) << "the pictures in between are passed over";
  EXPECT_FALSE(task->isDone());
}

TEST_F(MoviePlayerTest, FilesThatCannotBePlayedEndAtOnceWithALogLine) {
  struct Case {
    const char* what;
    std::string path;
    // A part of the error line, not the whole of it; the row for the missing file also pins down
    // how the line begins.
    std::string logged;
  };
  const Case cases[] = {
      {"missing", "NoSuchMovie.mp4", "movie NoSuchMovie.mp4 not played: cannot open"},
      {"not a movie", WriteFile("notes.mp4", "plain words\n"), "not played: cannot open"},
      {"only sound", SoundFile(), "not played: " + SoundFile() + " holds no pictures"},
  };
  // Both modes must refuse the same files in the same way, or a headless run would hide a movie
  // that a window cannot play. Each turn builds its own engine, and the one before it is gone by
  // then.
  for (auto mode : {kLengthOnly, kPictures}) {
    Rig rig(mode);
    const size_t drawers = RenderHooks::drawerCount();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (mode == kPictures ? ", pictures" : ", length only"));
      Log::Capture log;
      auto task = MoviePlayer::Play(c.path);
      // The task is returned already done, with a problem and a length of 0, so the caller gets an
      // object it can wait on and needs no null check.
      EXPECT_TRUE(task->isDone());
      EXPECT_FALSE(task->problem().empty());
      EXPECT_EQ(task->length(), 0.0);
      EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << (log.lines().empty() ? "" : log.lines().back().text);
      EXPECT_FALSE(rig.player->playing());
      EXPECT_EQ(RenderHooks::drawerCount(), drawers);
    }
  }
}

TEST_F(MoviePlayerTest, WithoutAPlayerTheTaskIsDoneAtOnce) {
  Engine engine;
  StandardServiceOptions o;
  // Leaves the movie service out and puts nothing in its place. Play() still has to return a task,
  // done from the start, so that a flow waiting on it goes on.
  o.services = kAllStandardServices & ~static_cast<uint32_t>(StandardService::Movie);
  AddStandardServices(engine, std::move(o));
  Log::Capture log;
  auto task = MoviePlayer::Play("SplashVideo.mp4");
  EXPECT_TRUE(task->isDone());
  EXPECT_TRUE(log.Contains(LogLevel::Error, "movie SplashVideo.mp4 not played: no movie player in this engine"));
}

TEST_F(MoviePlayerTest, FileCutShortPlaysTheLengthItHoldsInBothModes) {
  std::ifstream in(SplashMovie(), std::ios::binary);
  // The extra parentheses round the first iterator keep the line from being read as the
  // declaration of a function.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Keeps the first six tenths of the bytes, enough for the movie to open but not for its full
  // length.
  const std::string path = WriteFile("cut.mp4", bytes.substr(0, bytes.size() * 6 / 10));
  // Indexed by whether the mode is kPictures: 0 for the timed run, 1 for the decoded one.
  long framesPlayed[2] = {};
  for (auto mode : {kLengthOnly, kPictures}) {
    SCOPED_TRACE(mode == kPictures ? "pictures" : "length only");
    Rig rig(mode);
    Log::Capture log;
    auto task = rig.player->PlayMovie(path);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is cut short: it plays"));
    ASSERT_FALSE(task->isDone());
    EXPECT_LT(task->length(), 3.0);
    const long start = rig.engine.frameCount();
    while (!task->isDone() && rig.engine.frameCount() < start + 400) rig.engine.Step(kStep);
    EXPECT_TRUE(task->isDone());
    framesPlayed[mode == kPictures] = rig.engine.frameCount() - start;
  }
  EXPECT_EQ(framesPlayed[0], framesPlayed[1]) << "headless lasts as long as the window";
  // A whole movie takes 181 frames, the first at time zero and 180 steps after it, so a shortened
  // one must need fewer.
  EXPECT_LT(framesPlayed[0], 181);
}

TEST_F(MoviePlayerTest, ANewMovieEndsTheOneThatPlays) {
  Rig rig(kPictures);
  const size_t drawers = RenderHooks::drawerCount();
  auto first = rig.player->PlayMovie(SplashMovie());
  rig.Frames(10);
  // The first movie is ended inside this call, not at the next frame: its task is done, its
  // texture is freed, and the count of drawers shows one black layer and not two. The new movie
  // has no texture until a frame has run.
  auto second = rig.player->PlayMovie(SplashMovie());
  EXPECT_TRUE(first->isDone());
  EXPECT_NE(first->problem().find("stopped for"), std::string::npos);
  EXPECT_FALSE(second->isDone());
  EXPECT_EQ(RenderHooks::drawerCount(), drawers + 1);
  EXPECT_EQ(rig.services.nullRenderer->textureCount(), 0u) << "the first one's picture went with it";
  rig.Frames(1);
  EXPECT_DOUBLE_EQ(rig.player->shownPictureTime(), 0.0) << "the second starts from its beginning";
  // A file that cannot be played leaves the one playing alone.
  Log::Capture quiet;
  auto bad = rig.player->PlayMovie("NoSuchMovie.mp4");
  EXPECT_TRUE(bad->isDone());
  EXPECT_FALSE(second->isDone());
  // The movie that plays gives way to one that can be opened, so a wrong path does not cost the
  // viewer the current movie.
  EXPECT_EQ(rig.player->current(), second);
}

// The task is shared and outlives the engine here. It has to be marked done when the player goes,
// or whoever still holds it would wait for an end that cannot come.
TEST_F(MoviePlayerTest, EndingTheEngineMidMovieLeavesTheTaskDone) {
  std::shared_ptr<MovieTask> task;
  {
    Rig rig(kPictures);
    task = rig.player->PlayMovie(SplashMovie());
    rig.Frames(1);
  }
  EXPECT_TRUE(task->isDone());
}

TEST_F(MoviePlayerTest, ScriptCommandAndDumpSection) {
  Rig rig(kLengthOnly);
  // Has to come before Find(), which looks the command up by its name.
  RegisterVideoCommands();
  const ScriptCommands::Entry* movie = ScriptCommands::Find("movie");
  ASSERT_NE(movie, nullptr);
  EXPECT_EQ(movie->handler({}).error, "usage: movie PATH");
  EXPECT_EQ(movie->handler({"a", "b"}).error, "usage: movie PATH");
  {
    Log::Capture quiet;
    const CommandResult missing = movie->handler({"NoSuchMovie.mp4"});
    EXPECT_FALSE(missing.ok);
    EXPECT_NE(missing.error.find("movie: NoSuchMovie.mp4 cannot be played: cannot open"), std::string::npos)
        << missing.error;
  }
  const CommandResult started = movie->handler({"SplashVideo.mp4"});
  EXPECT_TRUE(started.ok);
  // With untilDone empty the script has nothing to wait for; the movie plays on while later
  // commands run.
  EXPECT_FALSE(started.untilDone) << "the script goes on at once";
  // The first frame is time zero and 60 steps follow, so the dump must give a position of 1.0 s.
  rig.Frames(61);
  const nlohmann::json d = StateDump::Build()["movie"];
  EXPECT_EQ(d["mode"], "length");
  EXPECT_EQ(d["playing"], true);
  EXPECT_EQ(d["path"], "SplashVideo.mp4");
  EXPECT_NEAR(d["position"].get<double>(), 1.0, 1e-9);
  EXPECT_NEAR(d["length"].get<double>(), 3.0, 1e-3);
  EXPECT_FALSE(d.contains("pictureTime"));
  // Makes 181 frames in all, which is the end of the movie; the section stays in the dump, with
  // playing false and a null path.
  rig.Frames(120);
  EXPECT_EQ(StateDump::Build()["movie"]["playing"], false);
  EXPECT_EQ(StateDump::Build()["movie"]["path"], nullptr);
}

}  // namespace
