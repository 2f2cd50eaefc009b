/*
 * Carries calls from the game to registered native classes, and messages from the native side to
 * scene objects. CallStatic looks the class up, runs the method on the caller's thread and records
 * the outcome before it returns or throws. PostMessage goes the other way: it only queues, and
 * Deliver runs later from the engine's main-thread queue. The counters and the short list of
 * recent calls feed the dump section.
 */
#include "bridge/NativeBridge.h"

#include <cmath>

#include "core/Engine.h"
#include "core/Log.h"
#include "core/ScriptCommands.h"

namespace eng::bridge {

std::string ValueText(const Value& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return ""; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      // to_string gives six decimals: 2.500000 is cut to 2.5, and 3.000000 to "3." and then 3. The
      // point ends the trimming, so 100 keeps its own zeros.
      std::string s = std::to_string(d);
      while (s.size() > 1 && s.back() == '0') s.pop_back();
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    }
    std::string operator()(const std::string& s) const { return s; }
  };
  return std::visit(Visitor{}, v);
}

void ExpectArguments(std::string_view method, const Arguments& args, size_t n) {
  if (args.size() != n)
    throw BridgeError(std::string(method) + ": expected " + std::to_string(n) + " argument" + (n == 1 ? "" : "s") +
                      ", got " + std::to_string(args.size()));
}

// The reference points into args, so it lasts only as long as they do. Error texts count arguments
// from 1, while index starts at 0.
const std::string& TextArgument(std::string_view method, const Arguments& args, size_t index) {
  if (index >= args.size()) throw BridgeError(std::string(method) + ": argument " + std::to_string(index + 1) + " is missing");
  if (const auto* s = std::get_if<std::string>(&args[index])) return *s;
  throw BridgeError(std::string(method) + ": argument " + std::to_string(index + 1) + " is not text");
}

int64_t IntArgument(std::string_view method, const Arguments& args, size_t index) {
  if (index >= args.size()) throw BridgeError(std::string(method) + ": argument " + std::to_string(index + 1) + " is missing");
  if (const auto* i = std::get_if<int64_t>(&args[index])) return *i;
  // Below 9.0e15 a double holds each whole number exactly and the cast cannot overflow. So 3.0
  // gives 3, while 3.5, NaN and infinity fall through to the throw.
  if (const auto* d = std::get_if<double>(&args[index]); d && std::isfinite(*d) && std::floor(*d) == *d &&
                                                            std::fabs(*d) < 9.0e15)
    return static_cast<int64_t>(*d);
  throw BridgeError(std::string(method) + ": argument " + std::to_string(index + 1) + " is not a whole number");
}

NativeBridge& NativeBridge::Get() { return Engine::Get().ModuleState<NativeBridge>(); }

NativeBridge* NativeBridge::Find() {
  // Unlike Get, this makes no bridge, so a dump or a late message leaves an engine that never used
  // one as it was.
  Engine* e = Engine::Current();
  return e ? e->FindModuleState<NativeBridge>() : nullptr;
}

void NativeBridge::RegisterClass(std::string name, std::shared_ptr<NativeClass> cls) {
  // A second registration under the same name replaces the first.
  classes_[std::move(name)] = std::move(cls);
}

void NativeBridge::UnregisterClass(std::string_view name) {
  if (auto it = classes_.find(name); it != classes_.end()) classes_.erase(it);
}

bool NativeBridge::HasClass(std::string_view name) const { return classes_.find(name) != classes_.end(); }

std::shared_ptr<NativeClass> NativeBridge::FindClass(std::string_view name) const {
  auto it = classes_.find(name);
  return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string> NativeBridge::classNames() const {
  std::vector<std::string> out;
  for (const auto& [name, cls] : classes_) out.push_back(name);
  return out;
}

Value NativeBridge::CallStatic(std::string_view className, std::string_view method, const Arguments& args) {
  // Built before the lookup, so that a call to a missing class is recorded with its arguments too.
  BridgeCallRecord r{std::string(className), std::string(method), {}, "ok"};
  for (size_t i = 0; i < args.size(); ++i) r.arguments += (i ? ", " : "") + ValueText(args[i]);
  // Keep the handle only for the call, as the phone's bridge releases its class object after it.
  std::shared_ptr<NativeClass> cls = FindClass(className);
  if (!cls) {
    std::string what = "no native class \"" + std::string(className) + "\"";
    r.outcome = "error: " + what;
    Record(std::move(r), false);
    throw BridgeError(what);
  }
  try {
    // cls shares ownership of the object, so it stays alive even if the method unregisters its own
    // class.
    Value v = cls->CallStatic(method, args);
    Record(std::move(r), true);
    return v;
  } catch (const std::exception& e) {
    // Takes in any std::exception, not just BridgeError; the bare throw passes on the original
    // object with its type.
    r.outcome = std::string("error: ") + e.what();
    Record(std::move(r), false);
    throw;
  }
}

// Runs when a call finishes, so a call made from inside another is listed ahead of it.
void NativeBridge::Record(BridgeCallRecord r, bool ok) {
  ++calls_;
  if (!ok) ++failed_;
  recent_.push_back(std::move(r));
  // The 17th call pushes out the oldest, which holds the list at 16 while the counters go on.
  if (recent_.size() > kKeptCalls) recent_.erase(recent_.begin());
}

void NativeBridge::SetActivity(std::shared_ptr<NativeActivity> activity) { activity_ = std::move(activity); }

NativeActivity& NativeBridge::CurrentActivity() {
  if (!activity_) throw BridgeError("no current activity");
  return *activity_;
}

void NativeBridge::PostMessage(std::string objectName, std::string operation, std::string text) {
  Engine& engine = Engine::Get();
  // The engine outlives its main-thread queue's drains; the bridge is looked up again there, so a
  // message posted to an engine that is gone by then is simply not delivered.
  engine.mainThread().Post([objectName = std::move(objectName), operation = std::move(operation),
                            text = std::move(text)] {
    if (NativeBridge* b = NativeBridge::Find()) b->Deliver(objectName, operation, text);
  });
}

void NativeBridge::Deliver(const std::string& objectName, const std::string& operation, const std::string& text) {
  SceneObject* target = Engine::Get().FindByName(objectName);
  // A missing object and one that does not take the operation are counted alike. The warning names
  // both object and operation but leaves out the text.
  if (!target || !target->DeliverMessage(operation, text)) {
    ++dropped_;
    Log::Warning("bridge: no active object \"" + objectName + "\" takes the message " + operation);
    return;
  }
  ++delivered_;
}

void RegisterBridgeDump() {
  StateDump::Register("bridge", [] {
    nlohmann::json j = nlohmann::json::object();
    NativeBridge* b = NativeBridge::Find();
    // With no engine or an unused bridge the section is an empty object, not a set of zero counts.
    if (!b) return j;
    j["classes"] = b->classNames();
    j["activity"] = b->hasActivity();
    j["calls"] = b->callCount();
    j["failedCalls"] = b->failedCallCount();
    j["messagesDelivered"] = b->deliveredMessages();
    j["messagesDropped"] = b->droppedMessages();
    nlohmann::json recent = nlohmann::json::array();
    for (const auto& r : b->recentCalls())
      recent.push_back({{"class", r.className}, {"method", r.method}, {"arguments", r.arguments}, {"outcome", r.outcome}});
    j["recentCalls"] = recent;
    return j;
  });
}

}  // namespace eng::bridge
