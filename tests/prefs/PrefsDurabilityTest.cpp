// A writer process killed at arbitrary points must never lose a write it reported as done.
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <optional>
#include <random>

#include "core/Log.h"
#include "prefs/PrefsStore.h"
#include "PrefsTestSupport.h"

namespace {

using eng::PrefsStore;

constexpr int kRounds = 8;
constexpr int kKeys = 120;

std::string Key(int i) { return "key" + std::to_string(i); }
int Value(int round, int i) { return round * 1000 + i; }

// Child: writes every key in order, reporting each index once SetInt has returned true.
[[noreturn]] void Writer(const std::string& dir, int round, int ackFd) {
  eng::Log::SetQuiet(true);
  PrefsStore::OpenResult opened = PrefsStore::Open(dir);
  if (!opened) ::_exit(2);
  for (int i = 0; i < kKeys; ++i) {
    if (!opened.store->SetInt(Key(i), Value(round, i))) ::_exit(3);
    if (::write(ackFd, &i, sizeof i) != sizeof i) ::_exit(4);
  }
  for (;;) ::pause();
}

// Next acknowledged index, or nothing at end of stream. Gives up after a generous bound so a
// stuck child fails the test instead of hanging it.
std::optional<int> ReadAck(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 30000) <= 0) return std::nullopt;
  int i;
  if (::read(fd, &i, sizeof i) != sizeof i) return std::nullopt;
  return i;
}

TEST(PrefsDurability, AcknowledgedWritesSurviveSigkill) {
  prefs_test::TempDir dir;
  std::mt19937 rng(0x5eed1e);
  std::map<std::string, int> onDisk;  // what every earlier round proved to be stored

  for (int round = 1; round <= kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // 0 kills the writer while it may still be opening the store.
    const int killAfter = std::uniform_int_distribution<int>(0, kKeys)(rng);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(fds[0]);
      Writer(dir.path(), round, fds[1]);
    }
    ::close(fds[1]);
    int lastAck = -1;
    while (lastAck + 1 < killAfter) {
      std::optional<int> ack = ReadAck(fds[0]);
      if (!ack) break;
      ASSERT_EQ(*ack, lastAck + 1);
      lastAck = *ack;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer failed on its own, exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Acknowledgements already in the pipe count too: the writer had finished those writes.
    while (std::optional<int> ack = ReadAck(fds[0])) {
      ASSERT_EQ(*ack, lastAck + 1);
      lastAck = *ack;
    }
    ::close(fds[0]);

    PrefsStore::OpenResult opened = PrefsStore::Open(dir.path());
    ASSERT_TRUE(opened) << opened.error;
    EXPECT_EQ(opened.movedAside, "") << "a killed writer must not leave a corrupt database";
    const PrefsStore& s = *opened.store;
    for (int i = 0; i < kKeys; ++i) {
      const std::string key = Key(i);
      auto before = onDisk.find(key);
      std::optional<int> now;
      if (s.HasKey(key)) now = s.GetInt(key, -1);
      if (i <= lastAck) {
        EXPECT_EQ(now, Value(round, i)) << key << " was acknowledged";
      } else if (i == lastAck + 1) {
        // The write in flight at the kill may or may not have landed, but nothing else.
        bool old = before == onDisk.end() ? !now : now == before->second;
        EXPECT_TRUE(old || now == Value(round, i)) << key;
      } else {
        EXPECT_EQ(now, before == onDisk.end() ? std::nullopt : std::optional<int>(before->second))
            << key << " was never written in this round";
      }
      if (now) onDisk[key] = *now;
    }
    EXPECT_EQ(s.All().size(), onDisk.size());
  }
}

}  // namespace
