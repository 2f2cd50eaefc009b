#pragma once
// A component that notes every hook it receives, so tests compare recorded order with a table.
#include <string>
#include <vector>

#include "core/Engine.h"
#include "core/Log.h"

struct HookLog {
  std::vector<std::string> entries;
  void Add(const std::string& who, const char* hook) { entries.push_back(who + "." + hook); }
  void Clear() { entries.clear(); }
};

class Recorder : public eng::Component {
 public:
  Recorder(HookLog* l, std::string i) : log(l), id(std::move(i)) {}
  HookLog* log;
  std::string id;
  void OnCreated() override { log->Add(id, "OnCreated"); }
  void OnEnabled() override { log->Add(id, "OnEnabled"); }
  void OnFirstFrame() override { log->Add(id, "OnFirstFrame"); }
  void OnFrame() override { log->Add(id, "OnFrame"); }
  void OnAfterFrame() override { log->Add(id, "OnAfterFrame"); }
  void OnDisabled() override { log->Add(id, "OnDisabled"); }
  void OnDestroyed() override { log->Add(id, "OnDestroyed"); }
};

struct EngineFixture {
  HookLog log;  // outlives the engine, whose teardown still records hooks
  eng::Engine engine;
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
};
