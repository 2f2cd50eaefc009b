// How long a download takes from the request to its outcome on the main thread, with the bytes
// already at hand: the cost the web layer adds (threads, libcurl, the hand-over to the main
// thread, decoding) over the network's own time.
#include <benchmark/benchmark.h>

#include <httplib.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Engine.h"
#include "web/Transfer.h"

namespace {

using namespace eng;
using namespace eng::web;

// Runs the main thread's posted work until the transfer is done, as the frame's start would.
void AwaitOnMainThread(Engine& engine, const std::shared_ptr<Transfer>& t) {
  while (!t->isDone()) {
    engine.mainThread().Drain();
    std::this_thread::yield();
  }
}

struct Loopback {
  httplib::Server server;
  std::thread thread;
  int port = 0;
  Loopback() {
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::string(std::stoul(req.matches[1].str()), 'b'), "application/octet-stream");
    });
    std::vector<uint8_t> px(256 * 256 * 4, 200), png;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int n) {
          auto* v = static_cast<std::vector<uint8_t>*>(ctx);
          v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
        },
        &png, 256, 256, 4, px.data(), 256 * 4);
    std::string body(png.begin(), png.end());
    server.Get("/menuad.png", [body](const httplib::Request&, httplib::Response& res) {
      res.set_content(body, "image/png");
    });
    server.set_tcp_nodelay(true);  // else headers and a small body wait on a delayed ACK
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
  }
  ~Loopback() {
    server.stop();
    thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

void BM_LocalFileRoundTrip(benchmark::State& state) {
  const auto path = std::filesystem::temp_directory_path() / ("web_bench_" + std::to_string(getpid()) + ".xml");
  std::ofstream(path) << std::string(static_cast<size_t>(state.range(0)), 'x');
  Engine engine;
  const std::string url = "file://" + path.string();
  for (auto _ : state) {
    auto t = FetchText(url);
    AwaitOnMainThread(engine, t);
    if (!t->ok()) state.SkipWithError(t->error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
  std::filesystem::remove(path);
}
BENCHMARK(BM_LocalFileRoundTrip)->Arg(4 << 10)->Arg(1 << 20)->UseRealTime();

void BM_LoopbackTextRoundTrip(benchmark::State& state) {
  Loopback server;
  Engine engine;
  const std::string url = server.Url("/bytes/" + std::to_string(state.range(0)));
  for (auto _ : state) {
    auto t = FetchText(url);
    AwaitOnMainThread(engine, t);
    if (!t->ok()) state.SkipWithError(t->error().c_str());
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoopbackTextRoundTrip)->Arg(4 << 10)->Arg(1 << 20)->UseRealTime();

void BM_LoopbackPictureRoundTrip(benchmark::State& state) {
  Loopback server;
  Engine engine;
  const std::string url = server.Url("/menuad.png");
  for (auto _ : state) {
    auto t = FetchPicture(url);
    AwaitOnMainThread(engine, t);
    if (!t->ok()) state.SkipWithError(t->error().c_str());
  }
}
BENCHMARK(BM_LoopbackPictureRoundTrip)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
