// Raising and adding multicast events: the cost of a connection per handler.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/event.h"

namespace {

struct Listener : eng::Lifetime {
  int n = 0;
  void On(int v) { n += v; }
};

// One raise reaching 20 handlers bound to engine-tracked objects.
void BM_EventRaise_20Handlers(benchmark::State& state) {
  std::vector<std::unique_ptr<Listener>> listeners;
  eng::Event<int> ev;
  for (int i = 0; i < 20; ++i) {
    listeners.push_back(std::make_unique<Listener>());
    ev.Add(listeners.back().get(), &Listener::On);
  }
  for (auto _ : state) ev.Raise(1);
  benchmark::DoNotOptimize(listeners.front()->n);
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_EventRaise_20Handlers);

// Adding a handler and removing it again, as a component does at creation and destruction.
void BM_EventAddRemove(benchmark::State& state) {
  Listener l;
  eng::Event<int> ev;
  for (auto _ : state) {
    ev.Add(&l, &Listener::On);
    ev.Remove(&l, &Listener::On);
  }
}
BENCHMARK(BM_EventAddRemove);

}  // namespace
