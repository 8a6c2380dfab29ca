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

void Noop(int) {}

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

// An object the engine does not track: its handler lives exactly as long as its connection.
struct Tally {
  std::vector<int>* seen;
  int tag;
  ScopedConnection link;
  void On(int v) { seen->push_back(tag * 100 + v); }
};

TEST_F(EventTest, AScopedConnectionDisconnectsWhenItsObjectDies) {
  Event<int> ev;
  auto first = std::make_unique<Tally>(Tally{&seen, 1, {}});
  auto second = std::make_unique<Tally>(Tally{&seen, 2, {}});
  first->link = ev.Add(first.get(), &Tally::On);
  ev.AddTagged<Tally>(nullptr, nullptr, [&](int) { second.reset(); });  // dies during the raise
  second->link = ev.Add(second.get(), &Tally::On);
  ev.Raise(1);  // ASan: the freed second must not be called, even by the raise that freed it
  EXPECT_EQ(seen, (std::vector<int>{101}));
  first.reset();
  ev.Raise(2);
  EXPECT_EQ(seen, (std::vector<int>{101}));
  EXPECT_EQ(ev.Count(), 1u) << "only the tagged handler is left";

  ScopedConnection outlives;
  {
    Event<int> gone;
    outlives = gone.Add(&Noop);
  }
  EXPECT_FALSE(outlives.Connected());  // its event is gone; dying now does nothing
}

TEST_F(EventTest, DisconnectTakesOutItsOwnEntryAndRemoveStillTakesTheLatest) {
  Event<int> ev;
  auto* a = Make(1);
  Connection older = ev.Add(a, &Listener::On);
  Connection newer = ev.Add(a, &Listener::On);
  older.Disconnect();
  EXPECT_FALSE(older.Connected());
  EXPECT_TRUE(newer.Connected());
  EXPECT_EQ(ev.Count(), 1u);
  ev.Raise(1);
  EXPECT_EQ(seen, (std::vector<int>{101}));
  Connection third = ev.Add(a, &Listener::On);
  ev.Remove(a, &Listener::On);  // the most recent of the same target and operation
  EXPECT_FALSE(third.Connected());
  EXPECT_TRUE(newer.Connected());
  Connection fourth = ev.Add(a, &Listener::On);
  fourth.Disconnect();          // not yet dropped from the list
  ev.Remove(a, &Listener::On);  // still takes out the latest one that runs
  EXPECT_FALSE(newer.Connected());
  EXPECT_EQ(ev.Count(), 0u);
  Connection last = ev.Add(a, &Listener::On);
  ev.Clear();
  EXPECT_FALSE(last.Connected());
}

TEST_F(EventTest, StaticEventsStartWithOneDoNothingHandlerThatClearRemoves) {
  StaticEvent<> ev;
  EXPECT_EQ(ev.Count(), 1u);
  ev.Raise();
  ev.Clear();
  EXPECT_TRUE(ev.Empty());
}

}  // namespace

namespace {

// An event raised seldom or never (a pack bought) while objects made by the thousand connect to
// it and go: it holds about its live handlers, not every handler ever added.
TEST_F(EventTest, AnEventNeverRaisedForgetsTheHandlersThatWent) {
  Event<int> ev;
  auto* kept = Make(1);
  ev.Add(kept, &Listener::On);
  for (int i = 0; i < 100000; ++i) {
    ScopedConnection c = ev.Add(&Noop);  // a slice's connection, gone with the slice
  }
  for (int round = 0; round < 50; ++round) {
    auto* passing = Make(2);  // an engine object destroyed without disconnecting
    ev.Add(passing, &Listener::On);
    Destroy(&passing->gameObject());
    Frames(1);
  }
  EXPECT_LE(ev.Listed(), 64u) << "records held";
  EXPECT_EQ(ev.Count(), 1u);
  ev.Raise(7);
  EXPECT_EQ(seen, (std::vector<int>{107})) << "the live handler is still called, once";
}

}  // namespace
