#pragma once
// The bridge to the phone's native side: calls of static methods of named native classes with
// their arguments, the host's current activity, and messages from the native side to a named
// scene object's operation.
//
// A platform registers its native classes by name (on the desktop: our own implementations of the
// classes the game calls). A call of a class or method that is not there throws BridgeError, as a
// missing Java class or method does on the phone; callers decide what that means.
//
// Messages may be posted from any thread; they are delivered on the main thread at the start of a
// frame to the active object of that name (SceneObject::DeliverMessage). A message for an object
// that does not exist is dropped with a warning.
//
// The bridge belongs to the current engine (a module state): a new engine starts empty.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace eng {
class Engine;
}

namespace eng::bridge {

using Value = std::variant<std::monostate, bool, int64_t, double, std::string>;
using Arguments = std::vector<Value>;

// "" for a monostate, "true"/"false", the number, or the text: for logs and dumps.
std::string ValueText(const Value& v);

class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A native class whose static methods the game calls by name.
class NativeClass {
 public:
  virtual ~NativeClass() = default;
  // Throws BridgeError for a method it does not have or arguments it cannot take.
  virtual Value CallStatic(std::string_view method, const Arguments& args) = 0;
};

// The host's current activity: what the game may ask of the page it runs in.
class NativeActivity {
 public:
  virtual ~NativeActivity() = default;
  // Sends the app to the background (the desktop minimises the window).
  virtual void MoveTaskToBack(bool nonRoot) = 0;
  // Ends the activity; the desktop ends the program cleanly with exit status 0.
  virtual void Finish() = 0;
};

// An activity made of two callbacks (the program gives the window's and the engine's); an empty
// callback does nothing.
class CallbackActivity : public NativeActivity {
 public:
  CallbackActivity(std::function<void(bool)> moveTaskToBack, std::function<void()> finish)
      : moveTaskToBack_(std::move(moveTaskToBack)), finish_(std::move(finish)) {}
  void MoveTaskToBack(bool nonRoot) override {
    if (moveTaskToBack_) moveTaskToBack_(nonRoot);
  }
  void Finish() override {
    if (finish_) finish_();
  }

 private:
  std::function<void(bool)> moveTaskToBack_;
  std::function<void()> finish_;
};

// Throws BridgeError "<method>: expected N arguments, got M" unless args.size() == n.
void ExpectArguments(std::string_view method, const Arguments& args, size_t n);
// The text argument at `index`; throws BridgeError when it is missing or not text.
const std::string& TextArgument(std::string_view method, const Arguments& args, size_t index);
// The integer argument at `index` (an int64 or a whole double); throws BridgeError otherwise.
int64_t IntArgument(std::string_view method, const Arguments& args, size_t index);

struct BridgeCallRecord {
  std::string className;
  std::string method;
  std::string arguments;  // the values joined by ", "
  std::string outcome;    // "ok" or "error: <what>"
};

class NativeBridge {
 public:
  // The current engine's bridge.
  static NativeBridge& Get();
  // The bridge of the current engine if one was made; null otherwise (no engine or never used).
  static NativeBridge* Find();

  void RegisterClass(std::string name, std::shared_ptr<NativeClass> cls);
  void UnregisterClass(std::string_view name);
  bool HasClass(std::string_view name) const;
  // The registered class; null when there is none.
  std::shared_ptr<NativeClass> FindClass(std::string_view name) const;

  // Calls a static method. Throws BridgeError (class missing, or from the method). Main thread.
  Value CallStatic(std::string_view className, std::string_view method, const Arguments& args = {});

  // The current activity; throws BridgeError when the platform set none.
  void SetActivity(std::shared_ptr<NativeActivity> activity);
  NativeActivity& CurrentActivity();
  bool hasActivity() const { return activity_ != nullptr; }

  // From the native side, any thread: delivered on the main thread to the active object named
  // `objectName`, whose components' `operation` gets `text`.
  void PostMessage(std::string objectName, std::string operation, std::string text);

  // The most recent calls (oldest first, at most kKeptCalls) and counts, for the dump.
  static constexpr size_t kKeptCalls = 16;
  const std::vector<BridgeCallRecord>& recentCalls() const { return recent_; }
  uint64_t callCount() const { return calls_; }
  uint64_t failedCallCount() const { return failed_; }
  uint64_t deliveredMessages() const { return delivered_; }
  uint64_t droppedMessages() const { return dropped_; }
  std::vector<std::string> classNames() const;

 private:
  void Record(BridgeCallRecord r, bool ok);
  void Deliver(const std::string& objectName, const std::string& operation, const std::string& text);
  std::map<std::string, std::shared_ptr<NativeClass>, std::less<>> classes_;
  std::shared_ptr<NativeActivity> activity_;
  std::vector<BridgeCallRecord> recent_;
  uint64_t calls_ = 0, failed_ = 0, delivered_ = 0, dropped_ = 0;
};

// Adds the "bridge" section (classes, activity, counts, recent calls) to the automation dump.
void RegisterBridgeDump();

}  // namespace eng::bridge
