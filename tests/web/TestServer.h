#pragma once
// A real HTTP server on 127.0.0.1 (an ephemeral port) in the test process, serving a scratch
// folder under /files/ and failing on request:
//
//   /status/CODE            answers CODE with a short body
//   /loop                   redirects to itself
//   /redirects/N            N redirects, then "arrived"
//   /to-file                redirects to a file: URL
//   /delay/MS               no byte for MS milliseconds, then "late"
//   /trickle                a chunked body of one byte every 10 ms, forever
//   /stall-after/N          N bytes, then nothing, forever
//   /bytes/N, /chunked/N    a body of N bytes, with its length announced / chunked without it
//
// Its waits end at once when it is stopped, so a test never waits on a handler.
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace webtest {

class TestServer {
 public:
  // With a certificate and key (PEM files) it serves https instead.
  TestServer(const std::string& certFile = "", const std::string& keyFile = "");
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  std::string Url(const std::string& path) const;
  const std::filesystem::path& folder() const { return folder_; }
  void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
  void WriteFile(const std::string& name, const std::string& text) const;
  int requests() const { return requests_; }

 private:
  bool Pause(int ms);  // false once stopping

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::filesystem::path folder_;
  std::string scheme_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::atomic<int> requests_{0};
};

// A port on 127.0.0.1 with nothing listening (bound once, then closed).
int ClosedPort();

// A self-signed certificate for `subjectAltName` ("IP:127.0.0.1", "DNS:elsewhere.invalid") and
// its key, written as PEM files into `dir`.
struct TestCertificate {
  std::string certFile, keyFile;
};
TestCertificate MakeCertificate(const std::filesystem::path& dir, const std::string& subjectAltName);

// PNG and JPEG bytes of a small picture.
std::vector<uint8_t> EncodePicture(bool png, int width, int height);

}  // namespace webtest
