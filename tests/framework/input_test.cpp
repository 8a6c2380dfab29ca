// The input manager: virtual joystick, drag delta, touch queries and key subscriptions.
#include <gtest/gtest.h>

#include "engine/screen.h"
#include "framework/OrvaneCore.h"
#include "framework/Systems/InputSystem/InputManager.h"
#include "support/test_support.h"

using namespace Orvane;
using eng::KeyCode;
using eng::Touch;
using eng::TouchPhase;
using eng::Vec2;

namespace {

constexpr float W = 1080, H = 1920;  // the default screen

// The screen size is shared by the whole process and one test changes it, so it is reset both
// before and after each test. The holder has to exist before InputManager::Initialize.
struct InputTest : ::testing::Test, testing_support::EngineFixture {
  ~InputTest() override { eng::Screen::Reset(); }
  InputTest() {
    eng::Screen::Reset();
    OrvaneCore::CreateManagersBehavioursHolder();
    InputManager::Initialize();
  }
  // One frame with exactly these touches on the screen.
  void Frame(std::vector<Touch> touches) {
    // SetTouches replaces the whole list, so a finger left out of the next call counts as gone
    // from the screen.
    engine().input().SetTouches(std::move(touches));
    Frames(1);
  }
};

// The expected values come from float divisions by the screen size, so they are compared with a
// small tolerance and not for equality.
void ExpectVec(Vec2 actual, Vec2 expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-5) << what;
}

// The steps of a table are consecutive frames, not independent cases: each expected value depends
// on what the manager remembers from the steps above it.
struct TouchStep {
  const char* what;
  std::vector<Touch> touches;
  Vec2 expected;
};

// The joystick value is the finger's offset from where it was picked up, divided by the screen
// height and limited to a length of 0.2.
TEST_F(InputTest, TheJoystickFollowsTheTrackedFingerInScreenHeights) {
  const Vec2 c{W / 2, H / 2};
  // The limit applies to the length and not to each axis: an offset of (0.3, 0.3) is about 0.424
  // long and is shortened to 0.2, which leaves about 0.141 on both axes.
  const float d = 0.2f / std::sqrt(2.f);
  // A move of 0.1 * H is 192 pixels and must read 0.1 sideways as well; divided by the width it
  // would be about 0.178. After the lift the start becomes (100, 100), so 96 pixels upwards give
  // 0.05.
  const TouchStep steps[] = {
      {"the frame a finger is picked up", {{0, c, TouchPhase::Began}}, {0, 0}},
      {"held still", {{0, c, TouchPhase::Stationary}}, {0, 0}},
      {"30% of the height upwards, clamped", {{0, {c.x, c.y + 0.3f * H}, TouchPhase::Moved}}, {0, 0.2f}},
      {"x is measured in screen heights too", {{0, {c.x + 0.1f * H, c.y}, TouchPhase::Moved}}, {0.1f, 0}},
      {"a diagonal keeps its direction", {{0, {c.x + 0.3f * H, c.y + 0.3f * H}, TouchPhase::Moved}}, {d, d}},
      {"lifting clears the tracking", {{0, {c.x + 0.3f * H, c.y}, TouchPhase::Ended}}, {0, 0}},
      {"the next touch starts afresh", {{0, {100, 100}, TouchPhase::Began}}, {0, 0}},
      {"from its own start", {{0, {100, 100 + 0.05f * H}, TouchPhase::Moved}}, {0, 0.05f}},
  };
  for (auto& s : steps) {
    Frame(s.touches);
    ExpectVec(InputManager::GetJoystickInput(), s.expected, s.what);
  }
}

TEST_F(InputTest, TheJoystickKeepsItsFingerAmongOthers) {
  // The finger is followed by its id: 3 stays tracked although 4 comes first in the list. If its
  // record is missing while another finger is down, the last value of 0.1 stands, but an empty
  // list clears it. Had the start of the tap been kept, the last step would measure from (100,
  // 100) to (900, 1800) and give a clamped value instead of zero.
  const TouchStep steps[] = {
      {"A is picked up", {{3, {500, 500}, TouchPhase::Began}}, {0, 0}},
      {"B arrives first in the list",
       {{4, {0, 0}, TouchPhase::Began}, {3, {500, 500 + 0.1f * H}, TouchPhase::Moved}},
       {0, 0.1f}},
      {"A's record is missing: its last one stands", {{4, {0, 0}, TouchPhase::Stationary}}, {0, 0.1f}},
      {"B lifts", {}, {0, 0}},
      // A tap that begins and ends in one frame, then a later touch with the same finger id.
      {"tap", {{0, {100, 100}, TouchPhase::Ended}}, {0, 0}},
      {"nothing", {}, {0, 0}},
      {"the later touch is picked up as new", {{0, {900, 1800}, TouchPhase::Began}}, {0, 0}},
  };
  for (auto& s : steps) {
    Frame(s.touches);
    ExpectVec(InputManager::GetJoystickInput(), s.expected, s.what);
  }
}

// Unlike the joystick, the delta is measured from the frame before, and each axis against its own
// side of the screen: 108 of 1080 pixels and 192 of 1920 are both 10.
TEST_F(InputTest, TheDragDeltaIsInPercentAndZeroForANewFinger) {
  // A position is compared only with one of the same, unbroken touch. Without that rule the change
  // from finger 0 to finger 1 would read as a jump of (30, 40), and the return of finger 1 after
  // the lift as (-50, -60). The phase does not decide it, since both arrive as Moved.
  const TouchStep steps[] = {
      {"a new finger", {{0, {0.1f * W, 0.1f * H}, TouchPhase::Began}}, {0, 0}},
      {"moved 10% right", {{0, {0.2f * W, 0.1f * H}, TouchPhase::Moved}}, {10, 0}},
      {"held still", {{0, {0.2f * W, 0.1f * H}, TouchPhase::Stationary}}, {0, 0}},
      {"another first finger, already moving", {{1, {0.5f * W, 0.5f * H}, TouchPhase::Moved}}, {0, 0}},
      {"it moves 10% up", {{1, {0.5f * W, 0.6f * H}, TouchPhase::Moved}}, {0, 10}},
      {"lifted", {}, {0, 0}},
      {"the same finger id comes back elsewhere, moving", {{1, {0, 0}, TouchPhase::Moved}}, {0, 0}},
  };
  for (auto& s : steps) {
    Frame(s.touches);
    ExpectVec(InputManager::GetAxesDelta(), s.expected, s.what);
  }
}

// The centred axes run from -1 to 1 across the screen. At x = 270 of 1080 the share is 0.25, which
// gives 2 * 0.25 - 1 = -0.5 and 25 percent; 1440 of 1920 gives 0.5 and 75. Without a touch they
// are 0, the centre, and not -1. The second finger sits in a corner, where using it by mistake
// would give 1 and -1.
TEST_F(InputTest, TouchQueriesReadTheFirstTouchAgainstTheScreenSize) {
  struct Case {
    const char* what;
    int width, height;
    std::vector<Touch> touches;
    bool touching;
    float horizontal, vertical;
    Vec2 percent;
  } cases[] = {
      {"no touch", 1080, 1920, {}, false, 0, 0, {0, 0}},
      {"a quarter across, three quarters up",
       1080,
       1920,
       {{0, {270, 1440}, TouchPhase::Began}, {1, {1080, 0}, TouchPhase::Began}},
       true,
       -0.5f,
       0.5f,
       {25, 75}},
      {"another screen size", 200, 100, {{0, {50, 50}, TouchPhase::Moved}}, true, -0.5f, 0, {25, 50}},
  };
  for (auto& c : cases) {
    eng::Screen::SetSize(c.width, c.height);
    // No frame is run here: these queries read the current touches directly, while the joystick
    // and the drag delta are advanced frame by frame.
    engine().input().SetTouches(c.touches);
    EXPECT_EQ(InputManager::IsTouching(), c.touching) << c.what;
    EXPECT_FLOAT_EQ(InputManager::GetCenteredHorizontalAxisValue(), c.horizontal) << c.what;
    EXPECT_FLOAT_EQ(InputManager::GetCenteredVerticalAxisValue(), c.vertical) << c.what;
    ExpectVec(InputManager::GetScreenTouchPosition(), c.percent, c.what);
  }
  // The queries divide by the screen size, so a zero must not get in; the width of 200 from the
  // last case stays.
  eng::Screen::SetSize(0, 100);
  EXPECT_EQ(eng::Screen::width(), 200) << "a size of zero is refused";
  EXPECT_TRUE(eng::Log::Contains("Screen size 0x100 refused", eng::LogLevel::Error));
}

TEST_F(InputTest, ASceneUnloadResetsTheTrackingButKeepsTheSubscriptions) {
  // The counter is static because the handler is a plain function pointer, made from a lambda that
  // can capture nothing.
  static int presses = 0;
  InputManager::Subscribe(
      KeyEventType::KeyDown, KeyCode::Space, +[] { ++presses; });
  // The subscription above is made before this load, so it has to last through two scene changes
  // by the time the key is simulated.
  engine().LoadSceneNow();
  Frame({{0, {500, 500}, TouchPhase::Began}});
  Frame({{0, {500, 500 + 0.1f * H}, TouchPhase::Moved}});
  ExpectVec(InputManager::GetJoystickInput(), {0, 0.1f}, "before the reload");
  engine().LoadScene(0);
  Frame({{0, {500, 500 + 0.1f * H}, TouchPhase::Moved}});  // the reload happens at this frame's end
  ExpectVec(InputManager::GetJoystickInput(), {0, 0}, "the reload reset it");
  // The finger stayed down across the reload, so it arrives as Moved with no new Began. Its
  // position in this frame becomes the new start, hence the zero.
  Frame({{0, {500, 500 + 0.15f * H}, TouchPhase::Moved}});
  ExpectVec(InputManager::GetJoystickInput(), {0, 0}, "the finger is picked up anew");
  // Measured from the new start it is 0.2 - 0.15 = 0.05; the start from before the reload would
  // have given 0.2.
  Frame({{0, {500, 500 + 0.2f * H}, TouchPhase::Moved}});
  ExpectVec(InputManager::GetJoystickInput(), {0, 0.05f}, "from where it was picked up");
  InputManager::SimulateKeyPress(KeyEventType::KeyDown, KeyCode::Space);
  EXPECT_EQ(presses, 1);
}

// --- keys ---

struct KeyLog : eng::Component {
  // Borrowed from the fixture and set by KeyTest::Log. On() uses it unchecked, so a KeyLog added
  // in another way must be given its list before its first call.
  std::vector<std::string>* out = nullptr;
  std::string tag;
  // An optional step that runs inside the handler after the tag is recorded, so a test can change
  // the subscriptions while the manager is still calling handlers.
  std::function<void()> also;
  void On() {
    out->push_back(tag);
    if (also) also();
  }
};

struct KeyTest : InputTest {
  std::vector<std::string> calls;
  KeyLog* Log(std::string tag) {
    // The object takes its name from the tag here, so the tag may be moved into the component only
    // afterwards.
    auto* k = engine().CreateObject(tag)->AddComponent<KeyLog>();
    k->out = &calls;
    k->tag = std::move(tag);
    return k;
  }
  void Sub(KeyEventType t, KeyCode key, KeyLog* l) { InputManager::Subscribe(t, key, l, &KeyLog::On); }
  // This hides the Frame of InputTest that takes touches. It empties the list first, so what it
  // returns are the calls of this one frame, in order.
  std::vector<std::string> Frame() {
    calls.clear();
    Frames(1);
    return calls;
  }
};

TEST_F(KeyTest, DownHandlersRunOnceBeforeTheHoldHandlersThatRepeatWhileHeld) {
  // The handlers are subscribed in the opposite of the expected order, holds before downs and
  // Space before A, so calling them in order of subscription would fail the test.
  Sub(KeyEventType::KeyHold, KeyCode::Space, Log("hold Space"));
  Sub(KeyEventType::KeyDown, KeyCode::Space, Log("down Space"));
  Sub(KeyEventType::KeyHold, KeyCode::A, Log("hold A"));
  Sub(KeyEventType::KeyDown, KeyCode::A, Log("down A"));
  using V = std::vector<std::string>;
  engine().input().KeyDown(KeyCode::Space);
  EXPECT_EQ(Frame(), (V{"down Space", "hold Space"}));
  // The key has not been released, so the hold handler runs again, but the press itself was used
  // up by the frame before.
  EXPECT_EQ(Frame(), (V{"hold Space"}));
  engine().input().KeyDown(KeyCode::A);
  EXPECT_EQ(Frame(), (V{"down A", "hold A", "hold Space"})) << "every down before any hold; keys in key order";
  engine().input().KeyUp(KeyCode::Space);
  engine().input().KeyUp(KeyCode::A);
  EXPECT_EQ(Frame(), V{});
}

TEST_F(KeyTest, ChangesMadeByHandlersCountFromTheNextFrame) {
  auto* first = Log("first");
  auto* second = Log("second");
  auto* added = Log("added");
  bool once = true;
  // The change is made once, during the first frame. The second handler has not had its turn when
  // it is removed, yet it still runs in that frame, and the added one has to wait for the next.
  first->also = [&] {
    if (!once) return;
    once = false;
    InputManager::Unsubscribe(KeyEventType::KeyHold, KeyCode::M, second, &KeyLog::On);
    Sub(KeyEventType::KeyHold, KeyCode::M, added);
    // In the second frame M is held but not newly pressed, so "added" appears once, from its hold
    // subscription, and not twice.
    Sub(KeyEventType::KeyDown, KeyCode::M, added);  // down is over for this press
  };
  Sub(KeyEventType::KeyHold, KeyCode::M, first);
  Sub(KeyEventType::KeyHold, KeyCode::M, second);
  using V = std::vector<std::string>;
  engine().input().KeyDown(KeyCode::M);
  EXPECT_EQ(Frame(), (V{"first", "second"}));
  EXPECT_EQ(Frame(), (V{"first", "added"}));
}

TEST_F(KeyTest, UnsubscribeTakesTheLatestEqualHandlerAndEmptyEntriesGo) {
  static int hits = 0;
  void (*count)() = +[] { ++hits; };
  // Equal handlers are not merged: subscribed twice, this one is called twice per press, and each
  // Unsubscribe takes away one of them. The count therefore goes from 2 to 3 on the next press.
  InputManager::Subscribe(KeyEventType::KeyDown, KeyCode::Return, count);
  InputManager::Subscribe(KeyEventType::KeyDown, KeyCode::Return, count);
  InputManager::Subscribe(KeyEventType::KeyDown, KeyCode::Escape, nullptr);  // ignored
  EXPECT_FALSE(InputManager::HasSubscribers(KeyEventType::KeyDown, KeyCode::Escape));
  InputManager::SimulateKeyPress(KeyEventType::KeyDown, KeyCode::Return);
  EXPECT_EQ(hits, 2);
  InputManager::Unsubscribe(KeyEventType::KeyDown, KeyCode::Return, count);
  InputManager::SimulateKeyPress(KeyEventType::KeyDown, KeyCode::Return);
  EXPECT_EQ(hits, 3);
  // Removing the last handler also removes the entry for the key, so HasSubscribers turns false
  // instead of finding an empty list.
  InputManager::Unsubscribe(KeyEventType::KeyDown, KeyCode::Return, count);
  EXPECT_FALSE(InputManager::HasSubscribers(KeyEventType::KeyDown, KeyCode::Return));
  InputManager::Unsubscribe(KeyEventType::KeyDown, KeyCode::Return, count);  // nothing there: nothing
  // The event type is part of the lookup, and nothing was subscribed to holding Return; simulating
  // it must simply do nothing.
  InputManager::SimulateKeyPress(KeyEventType::KeyHold, KeyCode::Return);
  EXPECT_EQ(hits, 3);
}

TEST_F(KeyTest, HandlersOfDestroyedComponentsNeverRun) {
  auto* gone = Log("gone");
  Sub(KeyEventType::KeyDown, KeyCode::D, gone);
  Sub(KeyEventType::KeyDown, KeyCode::D, Log("stays"));
  // The component is destroyed without unsubscribing. The manager has to skip its handler and
  // still reach the other one on the same key.
  eng::Destroy(&gone->gameObject());
  engine().input().KeyDown(KeyCode::D);
  EXPECT_EQ(Frame(), (std::vector<std::string>{"stays"}));
}

}  // namespace
