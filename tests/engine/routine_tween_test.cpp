// Routines and tweens: timing, and lifetimes bound to their owners.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/test_support.h"

using namespace eng;

namespace {

// Its routines are member coroutines that use this or a caller's pointer after a wait, so they
// must not resume once the component is gone.
struct Owner : Component {
  int steps = 0;
  // Has no end of its own: it runs until it is stopped, and steps counts how often it was entered
  // or resumed.
  Routine CountFrames() {
    for (;;) {
      ++steps;
      co_await WaitFrames{1};
    }
  }
  // The flag belongs to the test and must outlive the routine, which writes it after the wait.
  Routine AfterSeconds(float s, bool* done) {
    co_await WaitSeconds{s};
    *done = true;
  }
  // The signal is passed by value, yet completing the test's own copy releases this wait, so
  // copies share one state.
  Routine WaitOn(Signal sig, bool* done) {
    co_await sig;
    *done = true;
  }
};

// The owner is created in a member initialiser, which works because the fixture base that provides
// engine() is constructed first.
struct RoutineTest : ::testing::Test, testing_support::EngineFixture {
  Owner* owner = engine().CreateObject("owner")->AddComponent<Owner>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceThenOncePerFrame) {
  owner->StartRoutine(owner->CountFrames());
  // Starting runs the body up to its first wait, giving 1 before a frame has passed; three frames
  // then give 4.
  EXPECT_EQ(owner->steps, 1);
  Frames(3);
  EXPECT_EQ(owner->steps, 4);
}

TEST_F(RoutineTest, RoutinesStopWithTheirOwnerDestroyedOrDeactivated) {
  auto h = owner->StartRoutine(owner->CountFrames());
  // Deactivating the object ends the routine rather than pausing it, hence the second routine
  // started after reactivation.
  owner->gameObject().SetActive(false);
  EXPECT_FALSE(h.Running());
  owner->gameObject().SetActive(true);
  auto h2 = owner->StartRoutine(owner->CountFrames());
  Destroy(&owner->gameObject());
  Frames(2);  // must not resume into freed memory (run under ASan)
  EXPECT_FALSE(h2.Running());
}

TEST_F(RoutineTest, ScaledWaitsStandStillWhileTimeScaleIsZero) {
  bool done = false;
  owner->StartRoutine(owner->AfterSeconds(0.5f, &done));
  Time::SetTimeScale(0);
  // At about 1/60 s a frame this is some 2 s of unscaled time, four times the wait.
  Frames(120);
  EXPECT_FALSE(done);
  Time::SetTimeScale(1);
  // 29 frames are about 0.483 s and 31 about 0.517 s. The 30th lands on the limit itself, where
  // rounding could decide either way, so it is not tested.
  Frames(29);
  EXPECT_FALSE(done);
  Frames(2);
  EXPECT_TRUE(done);
}

TEST_F(RoutineTest, SignalsReleaseWaitersInTheNextRoutinePhase) {
  Signal s;
  bool done = false;
  owner->StartRoutine(owner->WaitOn(s, &done));
  Frames(2);
  EXPECT_FALSE(done);
  s.Complete(true);
  Frames(1);
  EXPECT_TRUE(done);
}

struct TweenTest : ::testing::Test, testing_support::EngineFixture {
  Object* obj = engine().CreateObject("t");
};

TEST_F(TweenTest, EasesStartAtZeroAndEndAtOne) {
  // The tolerance absorbs rounding in the curves; a curve that missed 1 would leave a tween short
  // of its end value.
  for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                 Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart, Ease::OutQuart,
                 Ease::InOutQuart, Ease::InBack, Ease::OutBack, Ease::InOutBack}) {
    EXPECT_NEAR(EaseValue(e, 0), 0, 1e-5);
    EXPECT_NEAR(EaseValue(e, 1), 1, 1e-5);
  }
  // The back eases leave the 0..1 range on the way, so a value animated with them can pass outside
  // its start and end.
  EXPECT_LT(EaseValue(Ease::InBack, 0.2f), 0) << "in-back pulls back first";
  EXPECT_GT(EaseValue(Ease::OutBack, 0.8f), 1) << "out-back overshoots";
}

TEST_F(TweenTest, ValueTweenReachesItsEndAndCompletesOnce) {
  int completions = 0;
  // The returned handle is dropped after the callback is set; the tween keeps running without it.
  tweens::DoScale(obj->transform(), 2.f, 0.5f).OnComplete([&] { ++completions; });
  Frames(15);
  EXPECT_LT(obj->transform().localScale().x, 2.f);
  // 35 frames are about 0.58 s, past the 0.5 s end, and the spare frames would reveal a second
  // completion.
  Frames(20);
  EXPECT_FLOAT_EQ(obj->transform().localScale().x, 2.f);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, LinkedTweenDiesSilentlyWithItsObject) {
  bool completed = false;
  auto tw = tweens::DoLocalMove(obj->transform(), {5, 0, 0}, 0.2f).OnComplete([&] { completed = true; });
  Frames(2);
  Destroy(obj);
  // About 0.5 s, more than the 0.2 s duration, so a tween still alive would have completed.
  Frames(30);  // must not write into the freed transform (ASan)
  EXPECT_FALSE(completed);
  EXPECT_FALSE(tw.IsActive());
}

// A generic tween or a sequence writes wherever its callbacks reach; here into its owner, so it
// must stop the moment the owner is destroyed (ASan sees a write into the freed component).
struct Gauge : Component {
  float level = 0;
};

TEST_F(TweenTest, GenericTweensAndSequencesDieSilentlyWithTheirOwner) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the factories capture nothing and receive the
    // gauge as an argument.
    Tween (*make)(Gauge& g);
  };
  const Case cases[] = {
      {"value tween",
       [](Gauge& g) {
         // The callbacks hold a bare pointer, which keeps nothing alive. Passing g as the first
         // argument is what ties the tween to its owner.
         Gauge* p = &g;
         return tweens::ToFloat(
             g, [p] { return p->level; }, [p](float v) { p->level = v; }, 1.f, 0.5f);
       }},
      {"sequence",
       [](Gauge& g) {
         Gauge* p = &g;
         // Converting the sequence to a Tween gives both factories one return type. The callback
         // would write to the gauge at 0.3 s.
         return Tween(tweens::NewSequence(g).AppendInterval(0.3f).AppendCallback([p] { p->level = 1; }));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Object* o = engine().CreateObject("gauge");
    Gauge* g = o->AddComponent<Gauge>();
    bool completed = false;
    auto tw = c.make(*g).OnComplete([&] { completed = true; });
    Frames(2);
    // Only the component goes; its object stays alive, so the link must be to the component
    // itself.
    Destroy(g);
    // About 0.67 s, past the end of both the 0.5 s tween and the 0.3 s sequence.
    Frames(40);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tw.IsActive());
  }
}

TEST_F(TweenTest, ASequenceRefusesItselfAndATweenOfAnotherSequence) {
  auto seq = tweens::NewSequence(*obj);
  auto other = tweens::NewSequence(*obj);
  auto move = tweens::DoLocalMove(obj->transform(), {1, 0, 0}, 0.2f).SetEase(Ease::Linear);
  // From here the move belongs to seq, which is why other must refuse it below.
  seq.Append(move);
  seq.Append(seq);     // would drive itself without end
  other.Append(move);  // would be driven twice a frame
  EXPECT_EQ(Log::Count(LogLevel::Error), 2u);
  // A refused append adds no time: seq keeps the 0.2 s of its one move and other stays empty.
  EXPECT_FLOAT_EQ(seq.Duration(), 0.2f);
  EXPECT_FLOAT_EQ(other.Duration(), 0.f);
  Seconds(0.1f);
  // Half of a linear 0.2 s move from 0 to 1 gives 0.5; driven twice a frame, it would already be
  // at 1.
  EXPECT_NEAR(obj->transform().localPosition().x, 0.5f, 0.01f);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEnd) {
  bool completed = false;
  auto tw = tweens::DoLocalMove(obj->transform(), {4, 0, 0}, 1.f).OnComplete([&] { completed = true; });
  Frames(3);
  // Killing with true writes the end value and fires the completion callback at once, without
  // waiting for a frame.
  tw.Kill(true);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 4.f);
  EXPECT_TRUE(completed);
  Frames(3);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 4.f);
}

TEST_F(TweenTest, SequencePlacesAppendedAfterAndInsertedInParallel) {
  Object* b = engine().CreateObject("b");
  bool done = false;
  auto seq = tweens::NewSequence(*obj);
  // The scale runs from 0 to 0.3 s, the inserted one beside it from 0 to 0.25 s, and the move from
  // 0.3 to 0.5 s. The inserted tween ends first, so it adds nothing to the total.
  seq.Append(tweens::DoScale(obj->transform(), 2.f, 0.3f).SetEase(Ease::Linear));
  seq.Insert(0, tweens::DoScale(b->transform(), 3.f, 0.25f).SetEase(Ease::Linear));
  seq.Append(tweens::DoLocalMove(obj->transform(), {1, 0, 0}, 0.2f).SetEase(Ease::Linear));
  seq.OnComplete([&] { done = true; });
  EXPECT_FLOAT_EQ(seq.Duration(), 0.5f);
  Seconds(0.25f);
  EXPECT_NEAR(b->transform().localScale().x, 3.f, 1e-4);
  EXPECT_NEAR(obj->transform().localPosition().x, 0.f, 1e-4) << "the appended move has not started";
  // 0.25 + 0.26 = 0.51 s, just past the end of the sequence.
  Seconds(0.26f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(obj->transform().localPosition().x, 1.f);
}

TEST_F(TweenTest, KillAllStopsEverythingWithoutCompleting) {
  bool completed = false;
  tweens::DoScale(obj->transform(), 2.f, 0.5f).OnComplete([&] { completed = true; });
  tweens::KillAll(false);
  // About 1 s, twice the duration, so a tween that was still running would have fired its
  // callback.
  Frames(60);
  EXPECT_FALSE(completed);
  EXPECT_EQ(tweens::ActiveCount(), 0u);
}

}  // namespace
