/*
 * Runs an HTTP or HTTPS server on a background thread, with routes that answer, redirect, delay,
 * stall or stream on demand, and makes the certificates and pictures the tests use. The
 * constructor registers the routes, binds the port and only then starts the thread, so a
 * constructed server already has a usable address. Handlers run on the server's own threads and
 * share the stopping flag with the destructor under one mutex. Handlers that wait do so through
 * Pause, which the destructor wakes before it joins the thread.
 */
#include "TestServer.h"

#include <httplib.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stb_image_write.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

namespace webtest {

namespace {

// The process id and a random number keep apart the folders of test processes running in parallel
// and of several servers in one process.
std::filesystem::path ScratchFolder() {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() /
             ("web_tests_" + std::to_string(getpid()) + "_" + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

// The server listens with a backlog of 5: more connections at once than that wait for the
// client's SYN to be sent again, a second later. A listening socket takes a new backlog.
void WidenBacklog(int port) {
  // Finds the server's socket by the port it is bound to. Descriptors 0 to 2 are the standard
  // streams; getsockname fails on closed descriptors and on plain files, which skips them.
  for (int fd = 3; fd < 4096; ++fd) {
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    int listening = 0;
    socklen_t optLen = sizeof listening;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET ||
        ntohs(addr.sin_port) != port)
      continue;
    // An accepted connection has the same local port as its listener, so the port alone does not
    // identify the listening socket.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) == 0 && listening) {
      listen(fd, 256);
      return;
    }
  }
}

// Match 0 is the whole path and match 1 the digits. The routes admit digits only, so the result is
// not negative; stoi throws when the number does not fit an int.
int Number(const httplib::Request& req) { return std::stoi(req.matches[1].str()); }

}  // namespace

TestServer::TestServer(const std::string& certFile, const std::string& keyFile) : folder_(ScratchFolder()) {
  if (certFile.empty()) {
    server_ = std::make_unique<httplib::Server>();
    scheme_ = "http";
  } else {
    server_ = std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str());
    scheme_ = "https";
  }
  httplib::Server& s = *server_;
  s.set_tcp_nodelay(true);        // small answers do not wait on a delayed ACK
  s.set_keep_alive_max_count(1);  // every connection closes after its answer: no idle waits at stop
  // Runs before routing, so each hop of a redirect and each unknown path counts as a request:
  // /redirects/5 followed to its end adds six. Unhandled passes the request on to the routes.
  s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
    ++requests_;
    return httplib::Server::HandlerResponse::Unhandled;
  });
  s.set_mount_point("/files", folder_.string());
  s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = Number(req);
    res.set_content("status page", "text/plain");
  });
  s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
  // Counts down by one a hop: /redirects/2 leads to /redirects/1, then to /redirects/0, which
  // answers.
  s.Get(R"(/redirects/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    int n = Number(req);
    if (n == 0)
      res.set_content("arrived", "text/plain");
    else
      res.set_redirect("/redirects/" + std::to_string(n - 1));
  });
  s.Get("/to-file", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("file://" + (folder_ / "secret.txt").string());
  });
  s.Get(R"(/delay/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    if (Pause(Number(req))) res.set_content("late", "text/plain");
  });
  s.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
    // Not text: the server would compress it, holding the bytes back.
    res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
      // Returning false aborts the body, so the stream ends when the server stops or when a write
      // to the client fails.
      return Pause(10) && sink.write("x", 1);
    });
  });
  s.Get(R"(/stall-after/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
    const size_t n = static_cast<size_t>(Number(req));
    res.set_chunked_content_provider("application/octet-stream", [this, n](size_t offset, httplib::DataSink& sink) {
      // The offset is the number of bytes already sent. The first call sends all n at once; later
      // calls find offset == n and only wait, 60 s at a time, until the server stops.
      if (offset < n) return sink.write(std::string(n, 'x').data(), n);
      return Pause(60000);
    });
  });
  s.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(static_cast<size_t>(Number(req)), 'b'), "application/octet-stream");
  });
  s.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    const size_t n = static_cast<size_t>(Number(req));
    res.set_chunked_content_provider("application/octet-stream", [n](size_t offset, httplib::DataSink& sink) {
      // For n = 10000 the pieces are 4096, 4096 and 1808 bytes; the next call sees offset == n and
      // ends the body properly with done().
      if (offset >= n) {
        sink.done();
        return true;
      }
      const std::string piece(std::min<size_t>(n - offset, 4096), 'c');
      return sink.write(piece.data(), piece.size());
    });
  });
  // Binding here, not on the thread, makes the port known to Url as soon as the constructor
  // returns, and gives WidenBacklog a socket to find.
  port_ = s.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("the test server cannot listen on 127.0.0.1");
  WidenBacklog(port_);
  thread_ = std::thread([this] { server_->listen_after_bind(); });
}

// The flag is set under the mutex so that a handler about to sleep in Pause cannot miss the
// wake-up. The folder goes only after the join, when the server thread no longer serves from it,
// and the error code keeps a failed removal from throwing out of the destructor.
TestServer::~TestServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  server_->stop();
  thread_.join();
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

// Returns true after the full wait. The predicate ignores spurious wake-ups and makes a call after
// stopping return false without waiting.
bool TestServer::Pause(int ms) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping_; });
  return !stopping_;
}

std::string TestServer::Url(const std::string& path) const {
  return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// on return. An existing file of that name is replaced.
void TestServer::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
}

void TestServer::WriteFile(const std::string& name, const std::string& text) const {
  WriteFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// The port is left at 0, which asks the system to pick a free one; getsockname then reads back
// which it was.
int ClosedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), len);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);  // never listened on: a connection is refused
  return ntohs(addr.sin_port);
}

TestCertificate MakeCertificate(const std::filesystem::path& dir, const std::string& subjectAltName) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("web test"), -1, -1, 0);
  // The issuer is the subject itself, which makes the certificate self-signed.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // CA:TRUE lets a client that is given this certificate as its authority accept it as the root of
  // the chain.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, subjectAltName}, std::pair{NID_basic_constraints, std::string("critical,CA:TRUE")}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers the names, dates, key and extensions set
  // above.
  X509_sign(cert, key, EVP_sha256());
  TestCertificate out{(dir / "cert.pem").string(), (dir / "key.pem").string()};
  FILE* f = std::fopen(out.certFile.c_str(), "w");
  PEM_write_X509(f, cert);
  std::fclose(f);
  f = std::fopen(out.keyFile.c_str(), "w");
  // With no cipher the key is written unencrypted, so the server can load it without a password.
  PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(f);
  X509_free(cert);
  EVP_PKEY_free(key);
  return out;
}

// Red counts the pixels and wraps at 256, so pixel 300 gets 44; the other channels are constant.
// The buffer size is computed in size_t from its first factor on, which keeps the product out of
// int.
std::vector<uint8_t> EncodePicture(bool png, int width, int height) {
  std::vector<uint8_t> px(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = static_cast<uint8_t>(i / 4);
    px[i + 1] = 120;
    px[i + 2] = 30;
    px[i + 3] = 255;
  }
  std::vector<uint8_t> out;
  // The encoder may hand over its output in several pieces, so each is appended. The lambda
  // captures nothing, as it must convert to a plain function pointer; the vector travels through
  // ctx.
  auto sink = [](void* ctx, void* data, int size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  };
  if (png)
    stbi_write_png_to_func(sink, &out, width, height, 4, px.data(), width * 4);
  else
    stbi_write_jpg_to_func(sink, &out, width, height, 4, px.data(), 90);
  return out;
}

}  // namespace webtest
