// Reading the bundled splash movie and damaged copies of it: the container's facts, the pictures
// in order with their times, and the reasons given for files that cannot be played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "VideoFiles.h"
#include "video/MovieFile.h"

using namespace eng;
using namespace eng::test;

namespace {

using MovieFile = VideoFilesTest;

TEST_F(MovieFile, BundledSplashMovieIsThreeSecondsOf720p) {
  MovieInfo info;
  std::string error;
  ASSERT_TRUE(ReadMovieInfo(SplashMovie(), info, &error)) << error;
  EXPECT_NEAR(info.duration, 3.0, 1e-3);
  EXPECT_NEAR(info.declaredDuration, 3.0, 1e-3);
  EXPECT_FALSE(info.cutShort);
  EXPECT_EQ(info.width, 1280);
  EXPECT_EQ(info.height, 720);
  EXPECT_NEAR(info.displayAspect(), 16.0 / 9.0, 1e-9);
  EXPECT_NEAR(info.frameRate, 30.0, 1e-9);
  EXPECT_EQ(info.codec, "h264");
  // Shipped with the game, so it must stay small.
  EXPECT_LT(std::filesystem::file_size(SplashMovie()), 500u * 1024u);
}

TEST_F(MovieFile, DecodesEveryPictureInOrderAtItsTime) {
  MovieDecoder decoder;
  std::string error;
  ASSERT_TRUE(decoder.Open(SplashMovie(), &error)) << error;
  EXPECT_NEAR(decoder.info().duration, 3.0, 1e-3);
  MoviePicture picture;
  int n = 0;
  while (decoder.Next(picture)) {
    ASSERT_EQ(picture.width, 1280);
    ASSERT_EQ(picture.height, 720);
    ASSERT_EQ(picture.rgba.size(), 1280u * 720u * 4u);
    ASSERT_NEAR(picture.time, n / 30.0, 1e-6) << "picture " << n;
    ++n;
  }
  EXPECT_TRUE(decoder.error().empty()) << decoder.error();
  EXPECT_EQ(n, 90);
  EXPECT_EQ(decoder.picturesDecoded(), 90);
  EXPECT_FALSE(decoder.Next(picture)) << "the end stays the end";
}

TEST_F(MovieFile, PicturesShowTheTitleOverTheCrossHair) {
  MovieDecoder decoder;
  ASSERT_TRUE(decoder.Open(SplashMovie()));
  MoviePicture picture;
  ASSERT_TRUE(decoder.Next(picture));
  // The movie fades in from black.
  EXPECT_LT(Brightest(picture), 40);
  while (picture.time < 1.5 - 1e-6) ASSERT_TRUE(decoder.Next(picture));
  // Rows top to bottom: the red dot at the centre, the white title in the upper part, the dark
  // background in a corner.
  const Rgb dot = PixelAt(picture, 640, 360);
  EXPECT_GT(dot.r, 150);
  EXPECT_LT(dot.g, 80);
  EXPECT_GT(BrightestIn(picture, 340, 80, 940, 200), 220);
  EXPECT_LT(BrightestIn(picture, 0, 640, 200, 720), 40);
}

// A copy of the movie with its bytes cut at `fraction` of its size.
std::string CutCopy(double fraction, const std::string& name) {
  std::ifstream in(SplashMovie(), std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return WriteFile(name, bytes.substr(0, static_cast<size_t>(bytes.size() * fraction)));
}

TEST_F(MovieFile, FilesThatCannotBePlayedSayWhy) {
  struct Case {
    const char* what;
    std::string path;
    const char* reason;  // a part of the error
  };
  const Case cases[] = {
      {"missing", TempPath("no_such_movie.mp4"), "No such file or directory"},
      {"empty", WriteFile("empty.mp4", ""), "cannot open"},
      {"text", WriteFile("notes.mp4", "this is not a movie, only a few words of text\n"), "cannot open"},
      {"only sound", SoundFile(), "holds no pictures"},
      {"header cut", CutCopy(0.01, "header_cut.mp4"), "holds no pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MovieInfo info;
    std::string error;
    EXPECT_FALSE(ReadMovieInfo(c.path, info, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_NE(error.find(c.path), std::string::npos) << "the error names the file: " << error;
    EXPECT_EQ(info.duration, 0.0) << "nothing is reported on failure";
    MovieDecoder decoder;
    EXPECT_FALSE(decoder.Open(c.path, &error));
    MoviePicture picture;
    EXPECT_FALSE(decoder.Next(picture)) << "a decoder that did not open gives nothing";
  }
}

TEST_F(MovieFile, FileCutShortPlaysWhatItHolds) {
  const std::string path = CutCopy(0.6, "cut_short.mp4");
  MovieInfo info;
  std::string error;
  ASSERT_TRUE(ReadMovieInfo(path, info, &error)) << error;
  EXPECT_TRUE(info.cutShort);
  EXPECT_NEAR(info.declaredDuration, 3.0, 1e-3);
  EXPECT_GT(info.duration, 0.0);
  EXPECT_LT(info.duration, 3.0);

  // The decoder stops where the file does, with every picture before the cut, and says why.
  MovieDecoder decoder;
  ASSERT_TRUE(decoder.Open(path, &error)) << error;
  MoviePicture picture;
  double last = -1;
  while (decoder.Next(picture)) {
    ASSERT_EQ(picture.rgba.size(), 1280u * 720u * 4u);
    last = picture.time;
  }
  EXPECT_GT(last, 0.0);
  EXPECT_NEAR(last + 1 / 30.0, info.duration, 1e-6) << "the last whole picture is decoded too";
  EXPECT_LT(decoder.picturesDecoded(), 90);
  EXPECT_EQ(decoder.error(), "the file is cut short");
}

}  // namespace
