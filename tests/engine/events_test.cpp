// Multicast event semantics shared by every notice of the system.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/test_support.h"

using namespace eng;

namespace {

struct Listener : Component {
  std::vector<int>* seen = nullptr;
  int tag = 0;
  void On(int v) { seen->push_back(tag * 100 + v); }
};

struct EventTest : ::testing::Test, testing_support::EngineFixture {
  std::vector<int> seen;
  Listener* Make(int tag) {
    auto* l = engine().CreateObject("l")->AddComponent<Listener>();
    l->seen = &seen;
    l->tag = tag;
    return l;
  }
};

TEST_F(EventTest, SameHandlerTwiceRunsTwiceAndRemoveTakesTheLatest) {
  Event<int> ev;
  auto* a = Make(1);
  auto* b = Make(2);
  ev.Add(a, &Listener::On);
  ev.Add(b, &Listener::On);
  ev.Add(a, &Listener::On);
  ev.Raise(5);
  EXPECT_EQ(seen, (std::vector<int>{105, 205, 105}));
  seen.clear();
  ev.Remove(a, &Listener::On);  // the last added a goes
  ev.Raise(6);
  EXPECT_EQ(seen, (std::vector<int>{106, 206}));
  ev.Remove(Make(3), &Listener::On);  // absent: nothing changes
  EXPECT_EQ(ev.Count(), 2u);
}

TEST_F(EventTest, ChangesDuringARaiseCountFromTheNextRaise) {
  Event<int> ev;
  auto* a = Make(1);
  auto* b = Make(2);
  ev.AddTagged(a, nullptr, [&](int) {
    ev.Remove(b, &Listener::On);
    ev.Add(Make(3), &Listener::On);
  });
  ev.Add(b, &Listener::On);
  ev.Raise(1);
  EXPECT_EQ(seen, (std::vector<int>{201})) << "b removed during the raise is still called in it";
  seen.clear();
  ev.RemoveTagged(a, nullptr);
  ev.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{302}));
}

TEST_F(EventTest, HandlersOfDestroyedObjectsAreNeverCalled) {
  Event<int> ev;
  auto* a = Make(1);
  auto* b = Make(2);
  ev.Add(a, &Listener::On);
  ev.Add(b, &Listener::On);
  Destroy(&a->gameObject());
  ev.Raise(1);  // same frame: a is destroyed but not yet freed
  EXPECT_EQ(seen, (std::vector<int>{201}));
  Frames(1);  // freed
  ev.Raise(2);
  EXPECT_EQ(ev.Count(), 1u);
  EXPECT_EQ(seen, (std::vector<int>{201, 202}));
}

TEST_F(EventTest, StaticEventsStartWithOneDoNothingHandlerThatClearRemoves) {
  StaticEvent<> ev;
  EXPECT_EQ(ev.Count(), 1u);
  ev.Raise();
  ev.Clear();
  EXPECT_TRUE(ev.Empty());
}

}  // namespace
