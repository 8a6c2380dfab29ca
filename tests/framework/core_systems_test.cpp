// Game state, event bus, offline time and currency.
#include <gtest/gtest.h>

#include "engine/kvstore.h"
#include "engine/resources.h"
#include "framework/OrvaneCore.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/GameStateSystem/GameStateManager.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PubSubSystem/PubSubManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeys.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

// Exercises the game state, the event bus, offline time and currency through their static
// managers, on top of the engine fixture. The shared base points the store at the test's own
// folder before it creates the managers' holder, and closes the store once the test body is done.
// The offline and currency fixtures build on it: they hook counters or a record of notices onto
// the managers' events, and the tests compare these with what the managers return and with what
// has reached the store. Handlers record what they were given and in which order, since the order
// of delivery is part of what is tested.
struct FrameworkTest : ::testing::Test, testing_support::EngineFixture {
  FrameworkTest() {
    eng::KvStore::SetDataDir(dir().string());
    OrvaneCore::CreateManagersBehavioursHolder();
  }
  ~FrameworkTest() override { eng::KvStore::CloseDefault(); }
};

// --- game state ---

struct StateLog : eng::Component {
  std::vector<std::string> seen;
  std::function<void(GameState)> extra;
  // Records the announced state beside the one the manager holds at that moment; the two differ,
  // as in "Game/NewMatch", when a nested write has already moved on. The entry is made before
  // extra runs, so whatever extra sets off is recorded after the entry that caused it.
  void On(GameState s) {
    seen.push_back(std::string(GameStateName(s)) + "/" + GameStateName(GameStateManager::CurrentState()));
    if (extra) extra(s);
  }
};

TEST_F(FrameworkTest, StateWritesAnnounceOnlyRealChangesAndNestedWritesReachEveryoneFirst) {
  auto* a = engine().CreateObject("a")->AddComponent<StateLog>();
  auto* b = engine().CreateObject("b")->AddComponent<StateLog>();
  GameStateManager::OnGameStateChange.Add(a, &StateLog::On);
  GameStateManager::OnGameStateChange.Add(b, &StateLog::On);
  GameStateManager::SetCurrentState(GameState::Menu);
  // Writing the state already held raises nothing, so a still has a single entry.
  GameStateManager::SetCurrentState(GameState::Menu);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"Menu/Menu"}));
  // a was added before b, so its nested write happens while b has yet to hear of Game. NewMatch
  // goes out to both in full, then the outer raise goes on and hands b the older argument.
  a->extra = [&](GameState s) {
    if (s == GameState::Game) GameStateManager::SetCurrentState(GameState::NewMatch);
  };
  a->seen.clear();
  b->seen.clear();
  GameStateManager::SetCurrentState(GameState::Game);
  EXPECT_EQ(a->seen, (std::vector<std::string>{"Game/Game", "NewMatch/NewMatch"}));
  EXPECT_EQ(b->seen, (std::vector<std::string>{"NewMatch/NewMatch", "Game/NewMatch"}))
      << "the later handler gets the newer state first, then the earlier value";
}

// --- event bus ---

struct BusListener : eng::Component {
  std::vector<std::string> calls;
  void OnLevel(LevelSetEvent e) { calls.push_back("p" + std::to_string(e.Level)); }
  void OnAny() { calls.push_back("n"); }
};

TEST_F(FrameworkTest, BusRunsParameterizedHandlersFirstAndDropsEmptyEntries) {
  auto* l = engine().CreateObject("l")->AddComponent<BusListener>();
  // OnAny is registered first and OnLevel twice. The expected p3, p3, n therefore shows two
  // things: handlers that take the event run ahead of those without arguments whatever the order
  // of registration, and a repeated registration is called as often as it was made.
  PubSubManager::RegisterListener<LevelSetEvent>(l, &BusListener::OnAny);
  PubSubManager::RegisterListener<LevelSetEvent>(l, &BusListener::OnLevel);
  PubSubManager::RegisterListener<LevelSetEvent>(l, &BusListener::OnLevel);
  PubSubManager::Publish(LevelSetEvent{3});
  EXPECT_EQ(l->calls, (std::vector<std::string>{"p3", "p3", "n"}));
  // Takes off one of the two OnLevel registrations, not both, so event 4 still gives one p4.
  PubSubManager::UnregisterListener<LevelSetEvent>(l, &BusListener::OnLevel);
  PubSubManager::UnregisterListener<LevelSetEvent>(l, &BusListener::OnAny);
  l->calls.clear();
  PubSubManager::Publish(LevelSetEvent{4});
  EXPECT_EQ(l->calls, (std::vector<std::string>{"p4"}));
  PubSubManager::UnregisterListener<LevelSetEvent>(l, &BusListener::OnLevel);
  // With its last handler gone the event type loses its entry too, not only the contents of its
  // lists.
  EXPECT_FALSE(PubSubManager::HasEntry<LevelSetEvent>());
  PubSubManager::Publish(LevelSetEvent{5});  // no handlers: nothing
}

// Free handlers that take themselves off the bus while it raises them.
int g_selfRemovals = 0;
// Counts before it unregisters, so a second call would show in the total. The counter is global
// and starts at zero once per process; the test below reads it as an absolute number.
void DropSelf(LevelSetEvent) {
  ++g_selfRemovals;
  PubSubManager::UnregisterListener<LevelSetEvent>(&DropSelf);
}
void DropSelfNoArgs() {
  ++g_selfRemovals;
  PubSubManager::UnregisterListenerNoArgs<LevelSetEvent>(&DropSelfNoArgs);
}

TEST_F(FrameworkTest, UnregisteringTheLastLiveHandlerDuringAPublishKeepsTheRaisedListValid) {
  // A handler of a freed component leaves the free handler as the last live one: unregistering
  // it drops the type's entry while its list is being raised.
  auto* gone = engine().CreateObject("gone")->AddComponent<BusListener>();
  // Each of the two lists, with and without the event argument, gets a handler of the component
  // about to be freed and then a free function. A raise thus has to pass a dead entry before it
  // reaches the live one.
  PubSubManager::RegisterListener<LevelSetEvent>(gone, &BusListener::OnLevel);
  PubSubManager::RegisterListener<LevelSetEvent>(&DropSelf);
  PubSubManager::RegisterListener<LevelSetEvent>(gone, &BusListener::OnAny);
  PubSubManager::RegisterListenerNoArgs<LevelSetEvent>(&DropSelfNoArgs);
  eng::Destroy(&gone->gameObject());
  Frames(1);  // freed
  // Both free handlers must run once, 1 + 1 = 2, although the first has already unregistered
  // itself when the second list is raised. The later publish finds no entry and leaves the total
  // at 2.
  PubSubManager::Publish(LevelSetEvent{1});
  EXPECT_EQ(g_selfRemovals, 2);
  EXPECT_FALSE(PubSubManager::HasEntry<LevelSetEvent>());
  PubSubManager::Publish(LevelSetEvent{2});
  EXPECT_EQ(g_selfRemovals, 2);
}

TEST_F(FrameworkTest, WaitingRoutinesEndAfterTheNextReleaseOnly) {
  struct Other {};
  PubSubManager::Initialize();
  PubSubManager::PublishRoutineEvent<LevelSetEvent>();  // nothing registered: not remembered
  auto first = PubSubManager::RegisterRoutineListener<LevelSetEvent>();
  Frames(3);
  EXPECT_TRUE(first.Running());
  PubSubManager::PublishRoutineEvent<LevelSetEvent>();
  // Registering again before a frame has passed undoes the release for the routine that was
  // already waiting: it looks at the counter only when it is stepped, and by then the counter is
  // no longer at zero.
  auto second = PubSubManager::RegisterRoutineListener<LevelSetEvent>();  // counter back to 1
  Frames(2);
  EXPECT_TRUE(first.Running()) << "a registration before the next step keeps the earlier routine waiting";
  // A release of another event type must not wake those waiting for LevelSetEvent.
  PubSubManager::PublishRoutineEvent<Other>();
  Frames(1);
  EXPECT_TRUE(second.Running());
  // One release with no registration after it frees both routines, however many were waiting.
  PubSubManager::PublishRoutineEvent<LevelSetEvent>();
  EXPECT_TRUE(first.Running()) << "released routines end at their next step, not at once";
  Frames(1);
  EXPECT_FALSE(first.Running());
  EXPECT_FALSE(second.Running());
}

// --- offline time ---

struct OfflineTest : FrameworkTest {
  // The test's clock, in seconds. It has to be a double: at this size neighbouring floats lie 4096
  // s apart, far more than the 300 s threshold.
  double now = 63800000000.0;
  int returns = 0, thresholds = 0, offlines = 0;
  // The clock and the handlers must be in place before Initialize(), because that call already
  // raises the return event: the first-launch test finds returns at 1 without having sent a pause
  // or focus change.
  OfflineTest() {
    OfflineManager::SetClock([this] { return now; });
    OfflineManager::OnReturnToOnline.Add(&Noop);
    OfflineManager::OnReturnToOnline.AddTagged<OfflineTest>(this, nullptr, [this] { ++returns; });
    OfflineManager::OnOfflineThresholdPassed.AddTagged<OfflineTest>(this, nullptr, [this] { ++thresholds; });
    OfflineManager::OnGoToOffline.AddTagged<OfflineTest>(this, nullptr, [this] { ++offlines; });
    OfflineManager::Initialize();  // settings: 300 s threshold, 28800 s for a rate of 1
  }
  static void Noop() {}
};

TEST_F(OfflineTest, FirstLaunchMeasuresNothingAway) {
  EXPECT_EQ(OfflineManager::OfflineTime(), 0.f);
  EXPECT_EQ(OfflineManager::OfflineTimeRate(), 0.f);
  EXPECT_EQ(returns, 1);
  EXPECT_EQ(thresholds, 0);
  EXPECT_FALSE(OfflineManager::IsOfflineThresholdPassed());
}

TEST_F(OfflineTest, ShortAbsencesMoveTheLeaveTimeLongOnesFreezeIt) {
  engine().SendApplicationPause(true);
  EXPECT_EQ(offlines, 1);
  // Leaving stores the leave time at once, and the absence is later measured from it.
  EXPECT_DOUBLE_EQ(SaveManager::Load(OrvaneSaveKeys::LastTimeOnline, 0.0), now);
  now += 100;
  engine().SendApplicationPause(false);
  EXPECT_FALSE(OfflineManager::IsOfflineThresholdPassed());
  EXPECT_FLOAT_EQ(OfflineManager::OfflineTime(), 100.f);
  engine().SendApplicationFocus(false);  // leave again: the leave time moves on
  const double leftAt = now;
  now += 40000;  // longer than the rate's 8 hours
  engine().SendApplicationFocus(true);
  EXPECT_TRUE(OfflineManager::IsOfflineThresholdPassed());
  // The rate stops at 1: 40000 / 28800 would be about 1.39.
  EXPECT_FLOAT_EQ(OfflineManager::OfflineTimeRate(), 1.f);
  EXPECT_EQ(thresholds, 1);
  engine().SendApplicationPause(true);  // frozen now
  // After a long absence a new leave keeps the old stored time. The 10 s that follow are therefore
  // still counted from leftAt, 40010 s in all, and pass the threshold a second time.
  EXPECT_DOUBLE_EQ(SaveManager::Load(OrvaneSaveKeys::LastTimeOnline, 0.0), leftAt);
  now += 10;
  engine().SendApplicationPause(false);
  EXPECT_EQ(thresholds, 2) << "raised at every return until reset";
  // The reset removes the key instead of storing a zero, which leaves the store as it is at a
  // first launch.
  OfflineManager::ResetLastTimeOnline();
  EXPECT_FALSE(SaveManager::Exists(OrvaneSaveKeys::LastTimeOnline));
}

TEST_F(OfflineTest, AClockSetBackwardsGivesNegativeTimeAndZeroRate) {
  engine().SendApplicationPause(true);
  // The difference keeps its sign, 500 s back giving -500, while the rate is held at 0.
  now -= 500;
  engine().SendApplicationPause(false);
  EXPECT_FLOAT_EQ(OfflineManager::OfflineTime(), -500.f);
  EXPECT_FLOAT_EQ(OfflineManager::OfflineTimeRate(), 0.f);
}

TEST(OfflineClock, LocalTimeIsCountedFromYearOne) {
  // A clock counted from 1970 would fall far below the lower bound, and one in milliseconds far
  // above the upper one.
  double s = OfflineManager::Now();
  // 2020-01-01 is 63,713,433,600 s after 0001-01-01; local offsets stay within a day.
  EXPECT_GT(s, 63713433600.0 - 86400);
  EXPECT_LT(s, 63713433600.0 + 86400.0 * 365 * 100);
}

// --- currency ---

struct CurrencyTest : FrameworkTest {
  // One pair for each notice: the new amount, then its difference from the amount before.
  std::vector<std::pair<float, float>> changes;
  CurrencyTest() {
    GameCurrencyManager::Initialize();
    GameCurrencyManager::OnGameCurrencyChange.AddTagged<CurrencyTest>(this, nullptr, [this](float a, float d) {
      changes.push_back({a, d});
    });
  }
};

TEST_F(CurrencyTest, WritesClampScaleGainsOnlyAndAlwaysAnnounce) {
  GameCurrencyManager::SetCurrencyAmount(10);
  GameCurrencyManager::SetCurrencyMultiplier(2);
  // The multiplier acts on the gain and not on the amount: 15 - 10 = 5, doubled to 10, makes 20.
  GameCurrencyManager::SetCurrencyAmount(15);
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 20);
  // A loss is not scaled, so 20 to 5 is announced as -15. Writing 5 again is still announced, with
  // a difference of 0, and -3 is clamped to 0, so its notice carries -5 and not -8.
  GameCurrencyManager::SetCurrencyAmount(5);
  GameCurrencyManager::SetCurrencyAmount(5);
  GameCurrencyManager::SetCurrencyAmount(-3);
  std::vector<std::pair<float, float>> expected = {{10, 10}, {20, 10}, {5, -15}, {5, 0}, {0, -5}};
  EXPECT_EQ(changes, expected);
  // The announced differences, 10 + 10 - 15 + 0 - 5, add up to 0 as well.
  EXPECT_FLOAT_EQ(GameCurrencyManager::SessionCurrencyAmount(), 0);
}

TEST_F(CurrencyTest, EveryChangeIsStoredAtOnceAndOnlyTheGoOfflineSaverLogsIt) {
  GameCurrencyManager::SetCurrencyAmount(42);
  EXPECT_FLOAT_EQ(SaveManager::Load(OrvaneSaveKeys::CurrencyAmount, 0.f), 42);
  GameCurrencyManager::SetCurrencyAmount(12);
  EXPECT_FLOAT_EQ(SaveManager::Load(OrvaneSaveKeys::CurrencyAmount, 0.f), 12);
  EXPECT_FALSE(eng::Log::Contains("save ", eng::LogLevel::Info));
  OfflineManager::SaveWithoutLeaving();
  EXPECT_FLOAT_EQ(SaveManager::Load(OrvaneSaveKeys::CurrencyAmount, 0.f), 12);
  EXPECT_TRUE(eng::Log::Contains("save 12", eng::LogLevel::Info));
}

TEST_F(CurrencyTest, ASpendIsStoredWithWhatItBoughtOrNotAtAll) {
  GameCurrencyManager::SetCurrencyAmount(100);
  // Makes the purchase half of a spend: a callback that saves a flag under key. The flags found in
  // the store afterwards tell which purchases went through.
  auto bought = [](const char* key) { return [key] { SaveManager::Save(key, true); }; };
  EXPECT_TRUE(GameCurrencyManager::Spend(30, bought("first")));
  EXPECT_FALSE(GameCurrencyManager::Spend(80, bought("dear"))) << "above the balance";
  {
    // Another writer holds the store: the spend cannot be stored, so it does not happen.
    eng::KvStore other(eng::KvStore::Default().path());
    // The batch is held until the end of this block, so the spend inside it meets a busy store and
    // later ones do not.
    eng::KvStore::Batch lock(other, "lock");
    EXPECT_FALSE(GameCurrencyManager::Spend(10, bought("blocked")));
  }
  // Taken after the blocked spend, so that the comparison below concerns the refused commit alone.
  const size_t heard = changes.size();
  {
    // The disk refuses the commit: the spend does not happen, and no listener hears of it.
    testing_support::FileSizeLimit full(eng::KvStore::Default().path() + "-wal");
    // If the limit were not in force the spend would succeed for the wrong reason, so the test
    // stops here.
    ASSERT_TRUE(full.active());
    EXPECT_FALSE(GameCurrencyManager::Spend(10, bought("refused")));
  }
  EXPECT_EQ(changes.size(), heard) << "a refused spend is not announced (no purchase sound, no label change)";
  // 100 - 30 = 70: the refused spends of 80, 10 and 10 leave no trace in the balance.
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 70);
  // A second store on the same path shows what was committed, independent of what the manager
  // holds in memory.
  eng::KvStore reread(eng::KvStore::Default().path());
  EXPECT_FLOAT_EQ(reread.LoadFloat(OrvaneSaveKeys::CurrencyAmount, 0), 70);
  EXPECT_TRUE(reread.LoadBool("first", false));
  EXPECT_FALSE(reread.Exists("dear"));
  EXPECT_FALSE(reread.Exists("blocked"));
  EXPECT_FALSE(reread.Exists("refused"));
  EXPECT_FLOAT_EQ(changes.back().first, 70) << "the last notice is of the spend that happened";
}

TEST_F(CurrencyTest, DisplayStrings) {
  // Plain numbers are rounded, 6.5 to 7, but numbers with a unit are cut to one decimal, 1999 to
  // 1.9K. The unit is chosen after rounding: 999.5 becomes 1000 and reads 1.0K, while 999.4 stays
  // 999. Fractions below 1 keep one decimal and a leading space, and 0.05 already reads 0.
  struct Case {
    float number;
    const char* text;
  } cases[] = {{0.05f, "0"},
               {0.5f, " 0.5"},
               {0.25f, " 0.3"},
               {7.5f, "8"},
               {6.5f, "7"},
               {999, "999"},
               {1000, "1.0K"},
               {1999, "1.9K"},
               {15300, "15.3K"},
               {999999, "999.9K"},
               {2500000, "2.5M"},
               {3e9f, "3.0B"},
               // a whole number that rounds up to a unit shows that unit
               {999.5f, "1.0K"},
               {999.4f, "999"},
               {999999.5f, "1.0M"},
               {1999.6f, "1.9K"},
               {0, "0"}};
  for (auto& c : cases) EXPECT_EQ(GameCurrencyManager::GetDisplayString(c.number), c.text) << c.number;
  EXPECT_EQ(GameCurrencyManager::DisplayString(), "0");
}

}  // namespace
