#include "video/MoviePlayer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Log.h"
#include "core/SystemInfo.h"
#include "render/RenderSystem.h"

namespace eng {

namespace {

// A picture counts as due when the clock is this close to its time: frame steps are sums of
// floating-point deltas.
constexpr double kTimeSlack = 1e-6;

std::string InDataFolder(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return Application::dataPath() + "/" + path;
}

std::string Describe(const MovieInfo& info) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f s, %dx%d", info.duration, info.width, info.height);
  return text;
}

}  // namespace

MovieRect FitMovie(float screenWidth, float screenHeight, double movieAspect) {
  if (!(screenWidth > 0) || !(screenHeight > 0) || !(movieAspect > 0)) return {};
  const double screenAspect = static_cast<double>(screenWidth) / screenHeight;
  MovieRect r;
  if (movieAspect >= screenAspect) {  // wider than the screen: bars above and below
    r.width = screenWidth;
    r.height = static_cast<float>(screenWidth / movieAspect);
  } else {  // narrower: bars at the sides
    r.height = screenHeight;
    r.width = static_cast<float>(screenHeight * movieAspect);
  }
  r.x = (screenWidth - r.width) * 0.5f;
  r.y = (screenHeight - r.height) * 0.5f;
  return r;
}

// One movie on the screen. With pictures the worker thread owns the decoder and fills `ready`;
// the main thread takes pictures off it and hands the used buffers back through `spare`.
struct MoviePlayer::Playback {
  std::shared_ptr<MovieTask> task;
  std::string file;  // the path as opened
  double length = 0;
  bool started = false;
  double startTime = 0;  // engine real time of the first picture
  double position = 0;
  int drawer = -1;

  // Main thread only.
  MoviePicture shown;
  bool hasShown = false;
  int picturesShown = 0;
  TextureHandle texture;
  bool decoderEnded = false;

  // Shared with the worker.
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<MoviePicture> ready;
  std::vector<MoviePicture> spare;
  bool done = false;      // the decoder has nothing more to give
  std::string failure;    // why it stopped before the end
  bool stop = false;      // the main thread no longer wants pictures
  std::thread worker;

  void Decode() {
    MovieDecoder decoder;
    std::string error;
    if (!decoder.Open(file, &error)) {
      std::lock_guard lock(mutex);
      done = true;
      failure = error;
      changed.notify_all();
      return;
    }
    for (;;) {
      MoviePicture picture;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || static_cast<int>(ready.size()) < kPicturesAhead; });
        if (stop) return;
        if (!spare.empty()) {
          picture = std::move(spare.back());
          spare.pop_back();
        }
      }
      const bool got = decoder.Next(picture);
      std::lock_guard lock(mutex);
      if (!got) {
        done = true;
        failure = decoder.error();
        changed.notify_all();
        return;
      }
      ready.push_back(std::move(picture));
      changed.notify_all();
    }
  }

  void StopWorker() {
    if (!worker.joinable()) return;
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    changed.notify_all();
    worker.join();
  }

  // Moves the last picture due by `t` to `shown`. Returns false when it had to give up waiting.
  bool TakeDue(double t, bool& newPicture) {
    std::unique_lock lock(mutex);
    for (;;) {
      if (ready.empty()) {
        if (done) {
          decoderEnded = true;
          return true;
        }
        // The decoder is behind: the picture due may be the one it is decoding.
        if (!changed.wait_for(lock, std::chrono::duration<double>(kStallSeconds),
                              [&] { return !ready.empty() || done; }))
          return false;
        continue;
      }
      if (ready.front().time > t + kTimeSlack && hasShown) return true;
      if (hasShown) spare.push_back(std::move(shown));
      shown = std::move(ready.front());
      ready.pop_front();
      hasShown = true;
      newPicture = true;
      changed.notify_all();
    }
  }
};

MoviePlayer::MoviePlayer(Mode mode) : mode_(mode) {}

MoviePlayer::~MoviePlayer() {
  if (!playing_) return;
  playing_->StopWorker();
  // The engine goes: its renderer and drawers go with it, and the task is left done.
  playing_->task->Complete();
  playing_.reset();
}

MoviePlayer* MoviePlayer::Current() {
  Engine* e = Engine::Current();
  return e ? e->GetService<MoviePlayer>() : nullptr;
}

std::shared_ptr<MovieTask> MoviePlayer::Play(const std::string& path) {
  if (MoviePlayer* p = Current()) return p->PlayMovie(path);
  auto task = std::make_shared<MovieTask>();
  task->path_ = path;
  task->problem_ = "no movie player in this engine";
  Log::Error("movie " + path + " not played: " + task->problem_);
  task->Complete();
  return task;
}

std::shared_ptr<MovieTask> MoviePlayer::PlayMovie(const std::string& path) {
  auto task = std::make_shared<MovieTask>();
  task->path_ = path;
  const std::string file = InDataFolder(path);
  std::string error;
  if (!ReadMovieInfo(file, task->info_, &error)) {
    task->info_ = {};
    task->problem_ = error;
    Log::Error("movie " + path + " not played: " + error);
    task->Complete();
    return task;
  }
  if (playing_) {
    Log::Info("movie " + playing_->task->path() + " stopped: " + path + " starts");
    Finish("stopped for " + path);
  }
  const MovieInfo& info = task->info_;
  if (info.cutShort) {
    char text[64];
    std::snprintf(text, sizeof text, "it plays %.2f s of %.2f s", info.duration, info.declaredDuration);
    Log::Warning("movie " + path + " is cut short: " + text);
  }
  Log::Info("movie " + path + ": " + Describe(info));

  playing_ = std::make_unique<Playback>();
  Playback& p = *playing_;
  p.task = task;
  p.file = file;
  p.length = info.duration;
  if (mode_ == Mode::Pictures) {
    p.worker = std::thread([&p] { p.Decode(); });
    // Black from this frame on, so the scene under it never shows between the call and the first
    // picture.
    p.drawer = RenderHooks::AddOverlayDrawer([this](Renderer2D& r) { Draw(r); }, RenderHooks::kMovieOrder);
  }
  return task;
}

bool MoviePlayer::playing() const { return playing_ != nullptr; }
std::shared_ptr<MovieTask> MoviePlayer::current() const { return playing_ ? playing_->task : nullptr; }
double MoviePlayer::position() const { return playing_ ? playing_->position : 0.0; }
double MoviePlayer::shownPictureTime() const {
  return playing_ && playing_->hasShown ? playing_->shown.time : -1.0;
}
TextureHandle MoviePlayer::texture() const { return playing_ ? playing_->texture : TextureHandle{}; }
int MoviePlayer::picturesShown() const { return playing_ ? playing_->picturesShown : 0; }

MovieRect MoviePlayer::pictureRect(float screenWidth, float screenHeight) const {
  if (!playing_) return {};
  const MovieInfo& info = playing_->task->info();
  const double aspect = playing_->hasShown && playing_->shown.height > 0
                            ? playing_->shown.width * info.pixelAspect / playing_->shown.height
                            : info.displayAspect();
  return FitMovie(screenWidth, screenHeight, aspect);
}

void MoviePlayer::OnFrameBegin() {
  if (!playing_) return;
  Playback& p = *playing_;
  const double now = Engine::Get().realTime();
  if (!p.started) {
    p.started = true;
    p.startTime = now;
  }
  p.position = now - p.startTime;

  if (mode_ == Mode::Pictures) {
    bool newPicture = false;
    if (!p.TakeDue(p.position, newPicture)) {
      Log::Error("movie " + p.task->path() + " stopped: no picture came for " +
                 std::to_string(static_cast<int>(kStallSeconds)) + " s");
      Finish("the decoder stalled");
      return;
    }
    if (newPicture) {
      ++p.picturesShown;
      if (RenderSystem* r = RenderSystem::Current()) {
        if (p.texture && (p.texture.width != p.shown.width || p.texture.height != p.shown.height)) {
          r->DestroyTexture(p.texture);
          p.texture = {};
        }
        if (!p.texture)
          p.texture = r->CreateTexture(p.shown.rgba.data(), p.shown.width, p.shown.height);
        else
          r->UpdateTexture(p.texture, p.shown.rgba.data());
      }
    }
    if (p.decoderEnded) {
      std::string failure;
      {
        std::lock_guard lock(p.mutex);
        failure = p.failure;
      }
      if (!failure.empty()) {
        // The pictures that were decoded are shown; the movie ends one picture after the last.
        const double step = p.task->info().frameRate > 0 ? 1.0 / p.task->info().frameRate : 0.0;
        const double end = p.hasShown ? p.shown.time + step : 0.0;
        if (end + 1e-3 < p.length) {
          Log::Error("movie " + p.task->path() + " ends early: " + failure);
          p.task->problem_ = failure;
          p.length = end;
        }
      }
    }
  }

  p.task->SetProgress(p.length > 0 ? static_cast<float>(std::min(1.0, p.position / p.length)) : 1.f);
  if (p.position + kTimeSlack >= p.length) Finish(p.task->problem_);
}

void MoviePlayer::Finish(const std::string& problem) {
  if (!playing_) return;
  std::unique_ptr<Playback> p = std::move(playing_);
  p->StopWorker();
  if (p->drawer >= 0) RenderHooks::RemoveOverlayDrawer(p->drawer);
  if (p->texture)
    if (RenderSystem* r = RenderSystem::Current()) r->DestroyTexture(p->texture);
  p->task->problem_ = problem;
  p->task->Complete();
}

void MoviePlayer::Draw(Renderer2D& r) {
  const Vec2 screen = r.screenSize();
  const Vec4 black(0.f, 0.f, 0.f, 1.f);
  auto quad = [&](const MovieRect& q, const Vec4& color, TextureHandle tex) {
    const Vertex2D tl{{q.x, q.y}, {0.f, 0.f}, color};
    const Vertex2D tr{{q.x + q.width, q.y}, {1.f, 0.f}, color};
    const Vertex2D br{{q.x + q.width, q.y + q.height}, {1.f, 1.f}, color};
    const Vertex2D bl{{q.x, q.y + q.height}, {0.f, 1.f}, color};
    const Vertex2D v[6] = {tl, tr, br, tl, br, bl};
    r.SubmitTriangles(v, 6, tex);
  };
  quad({0.f, 0.f, screen.x, screen.y}, black, {});
  if (!playing_ || !playing_->texture) return;
  quad(pictureRect(screen.x, screen.y), Vec4(1.f), playing_->texture);
}

}  // namespace eng
