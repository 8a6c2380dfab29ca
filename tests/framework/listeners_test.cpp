// Contact listeners: each concrete listener relays exactly its own engine callback to the action
// of its base, in subscription order, and a real contact reaches it through the physics step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/physics2d.h"
#include "framework/Utilities/Listeners/ContactListeners.h"
#include "support/test_support.h"

using namespace Orvane;

namespace {

// The bases are built before the members, so engine() already works in these initialisers. The
// colliders must stay declared above the two collisions, which copy their pointers while the
// fixture is being built.
struct ListenersTest : ::testing::Test, testing_support::EngineFixture {
  eng::Object* obj = engine().CreateObject("listener");
  eng::Collider* collider3d = engine().CreateObject("other3d")->AddComponent<eng::BoxCollider>();
  eng::Collider2D* collider2d = engine().CreateObject("other2d")->AddComponent<eng::CircleCollider2D>();
  // Only the collider is filled in, because that is the one field the recorder in Relayed
  // compares.
  eng::Collision collision3d{.collider = collider3d};
  eng::Collision2D collision2d{.collider = collider2d};

  // Delivers all twelve notices (each world, kind and phase) to c, in a fixed order.
  void FireAll(eng::Component& c) {
    // Two kinds by two worlds by three phases give the twelve notices. A listener that answered to
    // a second combination as well would push the count in Relayed above 1.
    for (eng::ContactKind kind : {eng::ContactKind::Collision, eng::ContactKind::Trigger})
      for (bool flat : {false, true})
        for (eng::ContactPhase phase : {eng::ContactPhase::Enter, eng::ContactPhase::Stay, eng::ContactPhase::Exit})
          c.OnContact(Notice(phase, kind, flat));
  }
  // Exactly one of the two collision pointers is set, chosen by flat, and the other is null. The
  // contact points into the fixture's own members, so it must not outlive the test.
  eng::Contact Notice(eng::ContactPhase phase, eng::ContactKind kind, bool flat) const {
    return {.phase = phase,
            .kind = kind,
            .collision = flat ? nullptr : &collision3d,
            .collision2D = flat ? &collision2d : nullptr};
  }
};

// Adds listener L to a fresh object, subscribes a recorder to its base's action, fires every callback and
// returns how many times the recorder saw the expected argument.
template <class L, class Base, class Arg>
int Relayed(ListenersTest& t, const void* expected) {
  auto* l = t.engine().CreateObject("listener")->AddComponent<L>();  // alone on its object
  int seen = 0;
  // Going through a Base reference makes the call use the base's own Subscribe and compiles only
  // if L derives from Base. The Arg of the lambda must therefore match the action type of that
  // base.
  Base& base = *l;
  // The recorder holds seen by reference, so this listener must not be fired after the function
  // returns. Each call makes a new listener, which keeps one case's recorder away from the next
  // case.
  base.Subscribe(&t, &seen, [&seen, expected](Arg a) {
    // Collision callbacks carry the collider in a field, while trigger callbacks pass the collider
    // itself, so one compares a.collider and the other the address of a. The choice must be made
    // at compile time, since the unused branch is then not instantiated for an argument type it
    // does not fit.
    if constexpr (std::is_same_v<std::remove_cvref_t<Arg>, eng::Collision> ||
                  std::is_same_v<std::remove_cvref_t<Arg>, eng::Collision2D>)
      seen += a.collider == expected;
    else seen += &a == expected;
  });
  // Of the twelve notices one should get through: eleven add nothing and the matching one adds 1.
  // A result of 0 means that the callback was not relayed or came with another collider.
  t.FireAll(*l);
  return seen;
}

TEST_F(ListenersTest, EachListenerRelaysOnlyItsOwnCallback) {
  using C = const eng::Collision&;
  using C2 = const eng::Collision2D&;
  using T = eng::Collider&;
  using T2 = eng::Collider2D&;
  // Each row needs a different instantiation of Relayed, and std::function hides that difference
  // so all of them fit in one array. The calls run in the loop below, not while the table is
  // built.
  struct Case {
    const char* name;
    std::function<int()> relayed;
  };
  // The addresses are taken from the base-typed pointers, the same static types the callbacks
  // receive. Comparing through const void* makes no base adjustment, so an address taken through
  // another class could differ.
  const void* c3 = collider3d;
  const void* c2 = collider2d;
  const Case cases[] = {
      {"CollisionEnterListener", [&] { return Relayed<CollisionEnterListener, CollisionEventListener, C>(*this, c3); }},
      {"CollisionStayListener", [&] { return Relayed<CollisionStayListener, CollisionEventListener, C>(*this, c3); }},
      {"CollisionExitListener", [&] { return Relayed<CollisionExitListener, CollisionEventListener, C>(*this, c3); }},
      {"CollisionEnterListener2D",
       [&] { return Relayed<CollisionEnterListener2D, CollisionEventListener2D, C2>(*this, c2); }},
      {"CollisionStayListener2D",
       [&] { return Relayed<CollisionStayListener2D, CollisionEventListener2D, C2>(*this, c2); }},
      {"CollisionExitListener2D",
       [&] { return Relayed<CollisionExitListener2D, CollisionEventListener2D, C2>(*this, c2); }},
      {"TriggerEnterListener", [&] { return Relayed<TriggerEnterListener, TriggerEventListener, T>(*this, c3); }},
      {"TriggerStayListener", [&] { return Relayed<TriggerStayListener, TriggerEventListener, T>(*this, c3); }},
      {"TriggerExitListener", [&] { return Relayed<TriggerExitListener, TriggerEventListener, T>(*this, c3); }},
      {"TriggerEnterListener2D",
       [&] { return Relayed<TriggerEnterListener2D, TriggerEventListener2D, T2>(*this, c2); }},
      {"TriggerStayListener2D", [&] { return Relayed<TriggerStayListener2D, TriggerEventListener2D, T2>(*this, c2); }},
      {"TriggerExitListener2D", [&] { return Relayed<TriggerExitListener2D, TriggerEventListener2D, T2>(*this, c2); }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.relayed(), 1) << c.name;
}

struct Counter : eng::Component {
  std::vector<std::string>* seen = nullptr;  // kept by the test, so it can be read after the counter is gone
  void First(eng::Collider2D& c) { seen->push_back("first:" + c.gameObject().name()); }
  void Second(eng::Collider2D& c) { seen->push_back("second:" + c.gameObject().name()); }
};

TEST_F(ListenersTest, SubscriptionsKeepTheirOrderAndUnsubscribeTakesTheLatestMatch) {
  auto* l = obj->AddComponent<TriggerEnterListener2D>();
  l->OnContact(Notice(eng::ContactPhase::Enter, eng::ContactKind::Trigger, true));  // nobody listening: nothing happens
  std::vector<std::string> seen;
  auto* counter = engine().CreateObject("counter")->AddComponent<Counter>();
  counter->seen = &seen;
  l->Subscribe(counter, &Counter::First);
  l->Subscribe(counter, &Counter::Second);
  l->Subscribe(counter, &Counter::First);
  l->Unsubscribe(counter, &Counter::First);
  l->Unsubscribe(counter, &Counter::Second);
  l->Unsubscribe(counter, &Counter::Second);  // not there any more: no change
  l->OnContact(Notice(eng::ContactPhase::Enter, eng::ContactKind::Trigger, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"first:other2d"}));
  // A destroyed subscriber is skipped at once, and still once its memory is freed.
  eng::Destroy(&counter->gameObject());
  l->OnContact(Notice(eng::ContactPhase::Enter, eng::ContactKind::Trigger, true));
  Frames(1);
  l->OnContact(Notice(eng::ContactPhase::Enter, eng::ContactKind::Trigger, true));
  EXPECT_EQ(seen, (std::vector<std::string>{"first:other2d"}));
}

TEST_F(ListenersTest, ARealTriggerOverlapReachesTheListener) {
  // A ball falls through a sensor strip.
  eng::Object* sensor = engine().CreateObject("sensor");
  sensor->transform().SetPosition({20, 0, 0});  // clear of the fixture's colliders
  auto* box = sensor->AddComponent<eng::BoxCollider2D>();
  box->SetSize({10, 1});
  // A trigger reports the overlap without blocking. If the strip were solid, the ball would come
  // to rest on it and the exit notice would not arrive.
  box->isTrigger = true;
  auto* enter = sensor->AddComponent<TriggerEnterListener2D>();
  auto* exit = sensor->AddComponent<TriggerExitListener2D>();
  std::vector<std::string> seen;
  // Both recorders append to the same list, so the final comparison checks the order of enter and
  // exit as well as their number.
  enter->Subscribe(this, &seen, [&](eng::Collider2D& c) { seen.push_back("enter:" + c.gameObject().name()); });
  exit->Subscribe(this, &seen, [&](eng::Collider2D& c) { seen.push_back("exit:" + c.gameObject().name()); });
  eng::Object* ball = engine().CreateObject("ball");
  // The ball's lower edge starts at 1.5 - 0.25 = 1.25, above the strip. There is no overlap at the
  // start, so the enter notice has to come from a physics step.
  ball->transform().SetPosition({20, 1.5f, 0});
  ball->AddComponent<eng::CircleCollider2D>()->SetRadius(0.25f);
  // The body is what makes the ball fall. The sensor has none and stays in place.
  ball->AddComponent<eng::Rigidbody2D>();
  Seconds(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"enter:ball", "exit:ball"}));
}

}  // namespace
