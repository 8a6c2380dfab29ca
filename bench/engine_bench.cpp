// One frame of the engine with many objects.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "engine/log.h"

namespace {

struct Spinner : eng::Component {
  void Update() override { transform().Rotate(eng::Vec3::Up(), 30 * eng::Time::deltaTime()); }
};
struct Counter : eng::Component {
  int n = 0;
  void Update() override { ++n; }
  void LateUpdate() override { n -= 1; }
};
struct Idle : eng::Component {};

// 1,000 objects with three components each (one turning its object, one counting, one idle).
void BM_EngineFrame_1000Objects3Components(benchmark::State& state) {
  eng::Log::SetEchoToStderr(false);
  eng::Engine engine;
  for (int i = 0; i < 1000; ++i) {
    eng::Object* o = engine.CreateObject("o" + std::to_string(i));
    o->AddComponent<Spinner>();
    o->AddComponent<Counter>();
    o->AddComponent<Idle>();
  }
  engine.Step(1.f / 60.f);
  for (auto _ : state) engine.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_EngineFrame_1000Objects3Components)->Unit(benchmark::kMicrosecond);

struct Part : eng::Component {};
struct Wheel : Part {};
struct Missing : eng::Component {};

// Type lookups on an object with six components: the last one (through its base type), one it
// does not have, and all of a base type.
void BM_GetComponentSixComponents(benchmark::State& state) {
  eng::Log::SetEchoToStderr(false);
  eng::Engine engine;
  eng::Object* o = engine.CreateObject("o");
  o->AddComponent<Spinner>();
  o->AddComponent<Counter>();
  for (int i = 0; i < 3; ++i) o->AddComponent<Idle>();
  o->AddComponent<Wheel>();
  for (auto _ : state) {
    benchmark::DoNotOptimize(o->GetComponent<Part>());
    benchmark::DoNotOptimize(o->GetComponent<Missing>());
    benchmark::DoNotOptimize(o->GetComponents<Idle>());
  }
  state.SetItemsProcessed(state.iterations() * 3);
}
BENCHMARK(BM_GetComponentSixComponents);

}  // namespace
