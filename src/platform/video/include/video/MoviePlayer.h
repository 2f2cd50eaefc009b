#pragma once
// A movie over the whole screen, as a phone's full-screen player shows one: black all round, the
// movie as large as fits with its shape kept, no controls, over every other layer, and a task a
// routine can wait on that is done when the movie ends.
//
//   co_await WaitFor(MoviePlayer::Play("SplashVideo.mp4"));   // then the game goes on
//
// With pictures (a window) a worker thread decodes ahead into RGBA and the main thread shows the
// picture that is due on the engine's real clock. Without (headless) nothing is decoded: the
// container's length is read and the task is done after that much real time of the engine, which
// headless advances by the fixed step, so scripts stay repeatable. A file that cannot be played is
// logged and its task is done at once.
#include <memory>
#include <string>

#include "core/BackgroundTask.h"
#include "core/Engine.h"
#include "render/Renderer2D.h"
#include "video/MovieFile.h"

namespace eng {

// One movie's playing. progress() is the part played (0..1).
class MovieTask : public BackgroundTask {
 public:
  const std::string& path() const { return path_; }  // as given to Play
  // Seconds it plays for; 0 when it could not be played.
  double length() const { return info_.duration; }
  const MovieInfo& info() const { return info_; }
  // Why it could not be played (or why it stopped early); empty when it played to its end.
  const std::string& problem() const { return problem_; }

 private:
  friend class MoviePlayer;
  std::string path_;
  MovieInfo info_;
  std::string problem_;
};

// A rectangle in screen pixels, origin top left.
struct MovieRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const MovieRect&) const = default;
};
// The largest centred rectangle of the movie's shape (`movieAspect`, width over height) on a
// screen; the rest of the screen is the black bars. Empty for a size or shape that is not positive.
MovieRect FitMovie(float screenWidth, float screenHeight, double movieAspect);

class MoviePlayer : public EngineService {
 public:
  enum class Mode {
    Pictures,    // decode and draw (with a window)
    LengthOnly,  // read the length, draw nothing (headless)
  };
  // How long the main thread waits for a picture that is due before it gives the movie up.
  static constexpr double kStallSeconds = 2.0;
  // Pictures decoded ahead of the one shown.
  static constexpr int kPicturesAhead = 3;

  explicit MoviePlayer(Mode mode);
  ~MoviePlayer() override;
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // The current engine's player, or null.
  static MoviePlayer* Current();
  // Plays `path` (relative: in the data folder) on the current engine's player. Its first picture
  // is shown in the next frame and it lasts its length from there. A movie already playing ends
  // first (its task is done). Without a player, or for a file that cannot be played, the reason is
  // logged and the task is done at once.
  static std::shared_ptr<MovieTask> Play(const std::string& path);
  // The same on this player.
  std::shared_ptr<MovieTask> PlayMovie(const std::string& path);

  Mode mode() const { return mode_; }
  bool playing() const;
  // The task of the movie playing, or null.
  std::shared_ptr<MovieTask> current() const;
  // Seconds since the first picture of the movie playing (0 before it and when none plays).
  double position() const;
  // With pictures: the time of the picture on the screen (-1 before the first), its texture,
  // where it is drawn on a screen of that size, and how many pictures have been put up (a slow
  // frame passes over those whose time went by within it).
  double shownPictureTime() const;
  TextureHandle texture() const;
  MovieRect pictureRect(float screenWidth, float screenHeight) const;
  int picturesShown() const;

  // Takes the picture that is due, and ends the movie once its length has passed.
  void OnFrameBegin() override;

 private:
  struct Playback;
  void Finish(const std::string& problem);
  void Draw(Renderer2D& r);
  Mode mode_;
  std::unique_ptr<Playback> playing_;
};

}  // namespace eng
