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
  void Awake() override { log->Add(id, "Awake"); }
  void OnEnable() override { log->Add(id, "OnEnable"); }
  void Start() override { log->Add(id, "Start"); }
  void Update() override { log->Add(id, "Update"); }
  void LateUpdate() override { log->Add(id, "LateUpdate"); }
  void OnDisable() override { log->Add(id, "OnDisable"); }
  void OnDestroy() override { log->Add(id, "OnDestroy"); }
};

struct EngineFixture {
  HookLog log;  // outlives the engine, whose teardown still records hooks
  eng::Engine engine;
  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) engine.Step(1.0 / 60);
  }
};
