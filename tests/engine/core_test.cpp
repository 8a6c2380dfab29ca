// Object lifecycle, frame phases and deferred destruction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/test_support.h"

using namespace eng;

namespace {

// Records every callback it receives into a shared journal.
class Recorder : public Component {
 public:
  // The journal is borrowed, not owned, and must outlive the component, because OnDisable and
  // OnDestroy still write to it during teardown.
  explicit Recorder(std::vector<std::string>* log, std::string tag = "r") : log_(log), tag_(std::move(tag)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    // Runs after the note is written, so Update is on record even when the hook destroys this
    // component.
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
  void OnApplicationFocus(bool f) override { Note(f ? "FocusGained" : "FocusLost"); }
  std::function<void(Recorder&)> onUpdate;

 private:
  // Entries have the form tag:callback, such as "b:Start", which lets several recorders share one
  // journal and still be told apart.
  void Note(const char* what) { log_->push_back(tag_ + ":" + what); }
  std::vector<std::string>* log_;
  std::string tag_;
};

// The journal is a base listed before the engine, so it outlives the engine's teardown, whose
// callbacks still write to it.
struct Journal {
  std::vector<std::string> log;
};

struct CoreTest : ::testing::Test, Journal, testing_support::EngineFixture {
  // Compares whole entries, so the tag must be part of what is asked for.
  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};

TEST_F(CoreTest, CreationCallbacksRunAtOnceAndStartBeforeTheFirstUpdate) {
  Object* o = engine().CreateObject("o");
  o->AddComponent<Recorder>(&log);
  // No frame has run yet, so both callbacks must have come from inside AddComponent.
  EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  log.clear();
  // A step of 0.02 s is exactly one fixed step, so FixedUpdate appears once. A single frame at 60
  // Hz, about 0.0167 s, would be too short to produce one.
  engine().Step(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"r:Start", "r:FixedUpdate", "r:Update", "r:LateUpdate"}));
}

TEST_F(CoreTest, ComponentsMadeDuringUpdateStartInTheNextFrame) {
  Object* o = engine().CreateObject("o");
  auto* spawner = o->AddComponent<Recorder>(&log, "a");
  spawner->onUpdate = [&](Recorder& self) {
    self.onUpdate = nullptr;
    engine().CreateObject("child")->AddComponent<Recorder>(&log, "b");
  };
  Frames(1);
  // Awake comes at once even in the middle of an update, while Start and Update wait for the next
  // frame.
  EXPECT_EQ(Count("b:Awake"), 1);
  EXPECT_EQ(Count("b:Update"), 0);
  Frames(1);
  EXPECT_EQ(Count("b:Start"), 1);
  EXPECT_EQ(Count("b:Update"), 1);
}

TEST_F(CoreTest, DestroyingItselfInUpdateReadsGoneAtOnceAndIsFreedAtTheFrameEnd) {
  Object* o = engine().CreateObject("o");
  auto* r = o->AddComponent<Recorder>(&log);
  // Two stages are watched through these references: they test false as soon as Destroy is called,
  // and Raw() turns null once the memory is freed.
  Ref<Recorder> ref = r;
  Ref<Object> objRef = o;
  r->onUpdate = [&](Recorder& self) {
    // The component destroys its own object while its Update is still on the stack, which works
    // only because freeing waits for the end of the frame.
    Destroy(&self.gameObject());
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
  };
  Frames(1);
  EXPECT_EQ(Count("r:LateUpdate"), 0) << "a destroyed component gets no further callbacks";
  // The teardown callbacks are still delivered after the references read as gone, once each.
  EXPECT_EQ(Count("r:OnDisable"), 1);
  EXPECT_EQ(Count("r:OnDestroy"), 1);
  EXPECT_EQ(engine().ObjectCount(), 0u);
  EXPECT_EQ(ref.Raw(), nullptr) << "freed memory expires the reference";
}

TEST_F(CoreTest, DestroyingAParentTearsDownChildrenFirst) {
  Object* p = engine().CreateObject("p");
  Object* c = engine().CreateObject("c", p);
  p->AddComponent<Recorder>(&log, "p");
  c->AddComponent<Recorder>(&log, "c");
  // Drops the creation callbacks, so the comparison below covers the teardown alone.
  log.clear();
  Destroy(p);
  // Destroy on its own only marks the objects; this frame delivers the callbacks, finishing the
  // child before its parent begins.
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy"}));
}

TEST_F(CoreTest, InactiveObjectsAwakeOnFirstActivationAndDeactivationDisables) {
  Object* o = engine().CreateObject("o");
  o->SetActive(false);
  // Added to an inactive object, the component gets no Awake yet; the first activation delivers
  // Awake and OnEnable together.
  o->AddComponent<Recorder>(&log);
  EXPECT_TRUE(log.empty());
  o->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
  o->SetActive(false);
  EXPECT_EQ(log.back(), "r:OnDisable");
  Frames(1);
  // The object was switched off again before any frame ran, so Update never reached it.
  EXPECT_EQ(Count("r:Update"), 0);
}

// Start comes once, in the first frame a component is enabled in an active object, however long
// it waited and however often it went off and on before; starts due in one frame come in
// creation order, and a component a Start enables starts in the same frame.
TEST_F(CoreTest, StartComesOnceInTheFirstFrameAComponentIsOnAndInCreationOrder) {
  Object* hidden = engine().CreateObject("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Recorder>(&log, "a");  // waits in an inactive object
  Object* o = engine().CreateObject("o");
  auto* b = o->AddComponent<Recorder>(&log, "b");  // waits disabled
  // b has already had Awake and OnEnable from being added to an active object. Hence only OnEnable
  // is expected for it later, while a still needs Awake as well.
  b->SetEnabled(false);
  auto* c = o->AddComponent<Recorder>(&log, "c");  // goes off and on before its first frame
  c->SetEnabled(false);
  c->SetEnabled(true);
  Frames(3);
  EXPECT_EQ(Count("a:Start") + Count("b:Start"), 0);
  EXPECT_EQ(Count("c:Start"), 1);
  b->SetEnabled(true);
  // Switched on and off between two frames, b must not be left with a Start pending.
  b->SetEnabled(false);
  Frames(1);
  EXPECT_EQ(Count("b:Start"), 0) << "off again before the frame";
  log.clear();
  b->SetEnabled(true);  // enabled before a, created after it
  hidden->SetActive(true);
  // The fifth frame at 60 Hz brings the total to about 0.083 s, crossing the fourth fixed step at
  // 0.08 s, so FixedUpdate appears once for each component.
  Frames(1);
  // The enabling callbacks follow the order of the calls, b before a, but the starts follow
  // creation order, a before b. c has no Start here because it had one in an earlier frame.
  EXPECT_EQ(log, (std::vector<std::string>{"b:OnEnable", "a:Awake", "a:OnEnable", "a:Start", "b:Start", "a:FixedUpdate",
                                           "b:FixedUpdate", "c:FixedUpdate", "a:Update", "b:Update", "c:Update",
                                           "a:LateUpdate", "b:LateUpdate", "c:LateUpdate"}));
  hidden->SetActive(false);
  hidden->SetActive(true);
  b->SetEnabled(false);
  b->SetEnabled(true);
  Frames(1);
  // The journal was last cleared before the previous frame, so the total of 2 covers the first
  // starts and shows that switching off and on added none.
  EXPECT_EQ(Count("a:Start") + Count("b:Start"), 2) << "once each";
}

struct EnablesInStart : Component {
  Component* other = nullptr;
  // The pointer is filled in after AddComponent, so Awake and OnEnable would run too early to use
  // it. Start waits for the first frame.
  void Start() override { other->SetEnabled(true); }
};

TEST_F(CoreTest, AComponentEnabledByAStartStartsInTheSameFrame) {
  Object* o = engine().CreateObject("o");
  // Being created first puts this component ahead of the one that enables it, so a single walk
  // over the pending starts in creation order would already have passed it.
  auto* late = o->AddComponent<Recorder>(&log, "late");  // created first, enabled by the Start below
  late->SetEnabled(false);
  o->AddComponent<EnablesInStart>()->other = late;
  Frames(1);
  EXPECT_EQ(Count("late:Start"), 1);
  // The starts are finished before the updates begin, so a component started this late still joins
  // the same frame's Update.
  EXPECT_EQ(Count("late:Update"), 1);
}

TEST_F(CoreTest, ChildrenFollowTheirParentsActivation) {
  Object* p = engine().CreateObject("p");
  Object* c = engine().CreateObject("c", p);
  c->AddComponent<Recorder>(&log);
  p->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  // The parent's switch leaves the child's own flag alone. That flag is what brings the child back
  // when the parent is activated again.
  EXPECT_TRUE(c->activeSelf());
  EXPECT_EQ(log.back(), "r:OnDisable");
  p->SetActive(true);
  EXPECT_EQ(log.back(), "r:OnEnable");
}

TEST_F(CoreTest, TemplatesDeliverCreationCallbacksAfterTheWholeTreeIsBuilt) {
  std::vector<std::string> order;
  struct Probe : Component {
    std::vector<std::string>* order;
    std::string tag;
    Probe(std::vector<std::string>* o, std::string t) : order(o), tag(std::move(t)) {}
    void Awake() override {
      // Everything the recipe added exists when the first callback runs.
      order->push_back(tag + (gameObject().FindDeep("leaf") || gameObject().name() == "leaf" ? "+" : "-"));
    }
  };
  Prefab prefab{"root", [&](Object& root) {
                  // The root's component is added before the leaf exists, so a callback delivered
                  // at once, as happens outside a template, would record "root-".
                  root.AddComponent<Probe>(&order, "root");
                  Object* leaf = engine().CreateObject("leaf", &root);
                  leaf->AddComponent<Probe>(&order, "leaf");
                }};
  // The position given here goes to the root of the new copy.
  Object* a = engine().Instantiate(prefab, nullptr, {1, 2, 3}, Quat::Identity());
  EXPECT_EQ(order, (std::vector<std::string>{"root+", "leaf+"}));
  EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3}));
}

TEST_F(CoreTest, GetComponentsInChildrenIsDepthFirstAndCanIncludeInactive) {
  Object* root = engine().CreateObject("root");
  Object* a = engine().CreateObject("a", root);
  Object* a1 = engine().CreateObject("a1", a);
  Object* b = engine().CreateObject("b", root);
  // Each recorder sits on an object of a different name, so the names returned below show the
  // order of the walk.
  for (Object* o : {root, a, a1, b}) o->AddComponent<Recorder>(&log, o->name());
  // Switching off a also takes out a1 beneath it, although a1's own flag stays on; the second list
  // below therefore lacks both.
  a->SetActive(false);
  auto names = [](const std::vector<Recorder*>& v) {
    std::vector<std::string> n;
    for (auto* r : v) n.push_back(r->name());
    return n;
  };
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>(true)), (std::vector<std::string>{"root", "a", "a1", "b"}));
  EXPECT_EQ(names(root->GetComponentsInChildren<Recorder>(false)), (std::vector<std::string>{"root", "b"}));
  // The search begins at the object itself, so a1 finds its own component and not the one on a,
  // and it finds it even though a is switched off.
  EXPECT_EQ(a1->GetComponentInParent<Recorder>()->name(), "a1");
}

TEST_F(CoreTest, SceneLoadKeepsPersistentObjectsAndRebuildsTheRest) {
  int builds = 0;
  engine().SetSceneBuilder([&](Engine& e) {
    ++builds;
    e.CreateObject("scene")->AddComponent<Recorder>(&log, "scene");
  });
  // Builds the scene immediately, making builds 1, in contrast to LoadScene below, which only
  // queues the load.
  engine().LoadSceneNow();
  Object* keep = engine().CreateObject("keep");
  keep->AddComponent<Recorder>(&log, "keep");
  // Marks the object to survive scene loads; the recorder on "scene" has no such mark and is
  // destroyed and made again.
  engine().DontDestroyOnLoad(keep);
  log.clear();
  engine().LoadScene(0);
  EXPECT_EQ(builds, 1) << "the load waits for the end of the frame";
  Frames(1);
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(Count("scene:OnDestroy"), 1);
  // The first scene's Awake was cleared from the journal above, so this one belongs to the rebuilt
  // scene.
  EXPECT_EQ(Count("scene:Awake"), 1);
  EXPECT_EQ(Count("keep:OnDestroy"), 0);
  EXPECT_NE(engine().Find("keep"), nullptr);
}

TEST_F(CoreTest, FixedStepsFollowScaledTimeAndStopWhenTimeStandsStill) {
  Object* o = engine().CreateObject("o");
  o->AddComponent<Recorder>(&log);
  Frames(60);  // one second at 60 Hz: fifty 0.02 s steps
  // Sixty frames do not divide evenly into fixed steps, so some frames run none; the unused time
  // has to carry over for the total to reach 1 / 0.02 = 50.
  EXPECT_EQ(Count("r:FixedUpdate"), 50);
  Time::SetTimeScale(0);
  log.clear();
  Frames(30);
  EXPECT_EQ(Count("r:FixedUpdate"), 0);
  EXPECT_EQ(Count("r:Update"), 30);
  // Scaled time stays at the first second through the thirty frames at scale 0, while Update kept
  // running.
  EXPECT_NEAR(Time::time(), 1.0, 1e-4);
}

TEST_F(CoreTest, TransformsComposeThroughParents) {
  Object* p = engine().CreateObject("p");
  Object* c = engine().CreateObject("c", p);
  p->transform().SetLocalPosition({10, 0, 0});
  p->transform().SetLocalRotation(Quat::Euler(0, 90, 0));
  p->transform().SetLocalScale({2, 2, 2});
  c->transform().SetLocalPosition({0, 0, 1});
  // Scale is applied first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the
  // 90 degree turn about y makes it (2, 0, 0), and the parent's offset gives (12, 0, 0).
  Vec3 w = c->transform().position();
  EXPECT_NEAR(w.x, 12, 1e-4);
  EXPECT_NEAR(w.z, 0, 1e-4);
  // With true, the world pose is kept, so the child takes the parent's scale of 2 into its own
  // local scale.
  c->SetParent(nullptr, true);
  EXPECT_NEAR(c->transform().position().x, 12, 1e-4);
  EXPECT_NEAR(c->transform().localScale().x, 2, 1e-4);
  // Angles are in degrees and must come back from the quaternion as they went in, so both
  // directions have to use the same axis order.
  Vec3 e = Quat::Euler(10, 20, 30).EulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
}

TEST_F(CoreTest, ApplicationPauseReachesActiveEnabledComponents) {
  Object* o = engine().CreateObject("o");
  auto* r = o->AddComponent<Recorder>(&log);
  Object* off = engine().CreateObject("off");
  off->AddComponent<Recorder>(&log, "off");
  off->SetActive(false);
  engine().SendApplicationPause(true);
  // Disabled between the two notices, the component must miss the second one: a notice goes to
  // whoever is active and enabled when it is sent, not to those who got the pause.
  r->SetEnabled(false);
  engine().SendApplicationPause(false);
  EXPECT_EQ(Count("r:Pause"), 1);
  EXPECT_EQ(Count("r:Resume"), 0);
  EXPECT_EQ(Count("off:Pause"), 0);
}

// Only the callbacks a type defines are walked: one defined by a base between the type and
// Component still runs, and a type without any per-frame callback gets none.
struct EveryFrame : Component {
  // Points at a counter in the test, which must outlive the component.
  int* updates;
  explicit EveryFrame(int* u) : updates(u) {}
  void Update() override { ++*updates; }
};
struct FromItsBase : EveryFrame {
  using EveryFrame::EveryFrame;
};
struct StartOnly : Component {
  bool* started;
  explicit StartOnly(bool* s) : started(s) {}
  void Start() override { *started = true; }
};

TEST_F(CoreTest, PerFrameCallbacksDefinedByABaseRunAndStartReachesEveryType) {
  int own = 0, inherited = 0;
  bool started = false;
  Object* o = engine().CreateObject("o");
  o->AddComponent<EveryFrame>(&own);
  o->AddComponent<FromItsBase>(&inherited);
  auto* late = engine().CreateObject("late");
  // Deactivated before the component is added, so its Start stays pending through the two steps
  // below.
  late->SetActive(false);
  late->AddComponent<StartOnly>(&started);
  engine().Step(0.02f);
  engine().Step(0.02f);
  EXPECT_EQ(own, 2);
  // FromItsBase defines no Update itself, so a check of the type's own members alone would leave
  // this at 0.
  EXPECT_EQ(inherited, 2);
  EXPECT_FALSE(started);
  late->SetActive(true);  // waits on the list of components still to start
  engine().Step(0.02f);
  EXPECT_TRUE(started);
}

// Both go-offline notices, a pause and a focus loss, run inside the scope (one save
// transaction each); the returns run outside it.
TEST_F(CoreTest, GoOfflineScopeWrapsEveryGoOfflineNoticeAndNothingElse) {
  engine().CreateObject("o")->AddComponent<Recorder>(&log);
  log.clear();
  // The scope is handed the delivery as a function and must call it, or the notices do not go out.
  // Writing a line on each side shows what falls inside.
  engine().SetGoOfflineScope([&](const std::function<void()>& deliver) {
    log.push_back("open");
    deliver();
    log.push_back("close");
  });
  engine().SendApplicationPause(true);
  engine().SendApplicationPause(false);
  engine().SendApplicationFocus(false);
  engine().SendApplicationFocus(true);
  const std::vector<std::string> want = {"open", "r:Pause",     "close", "r:Resume",
                                         "open", "r:FocusLost", "close", "r:FocusGained"};
  std::vector<std::string> got;
  // rfind with position 0 matches only at the start, so it serves as a prefix test for the
  // recorder's tag.
  for (auto& e : log)
    if (e == "open" || e == "close" || e.rfind("r:", 0) == 0) got.push_back(e);
  EXPECT_EQ(got, want);
}

TEST_F(CoreTest, WorldPoseMatchesPositionRotationAndScaleToTheBit) {
  Object* a = engine().CreateObject("a");
  Object* b = engine().CreateObject("b", a);
  Object* c = engine().CreateObject("c", b);
  // Turned and unevenly scaled parents over three levels make rounding matter, so a different
  // order of operations would be likely to change the last bits.
  a->transform().SetLocalPosition({1.3f, -2.f, 0.7f});
  a->transform().SetLocalRotation(Quat::Euler(10, 33, -5));
  a->transform().SetLocalScale({1.5f, 0.5f, 2.f});
  b->transform().SetLocalPosition({0.1f, 4.f, -3.f});
  b->transform().SetLocalRotation(Quat::Euler(0, 71, 12));
  c->transform().SetLocalPosition({2.f, 0.3f, 0.9f});
  c->transform().SetLocalRotation(Quat::Euler(-40, 5, 0));
  c->transform().SetLocalScale({0.25f, 3.f, 1.f});
  for (Object* o : {a, b, c}) {
    // WorldPose fills in all three through references, and the results are compared with what the
    // separate getters return.
    Vec3 p, s;
    Quat q;
    o->transform().WorldPose(p, q, s);
    const Vec3 wp = o->transform().position(), ws = o->transform().lossyScale();
    const Quat wq = o->transform().rotation();
    // Plain == allows no tolerance, unlike the near comparisons elsewhere, so both routes have to
    // round alike at every level.
    EXPECT_TRUE(p.x == wp.x && p.y == wp.y && p.z == wp.z) << o->name();
    EXPECT_TRUE(q.x == wq.x && q.y == wq.y && q.z == wq.z && q.w == wq.w) << o->name();
    EXPECT_TRUE(s.x == ws.x && s.y == ws.y && s.z == ws.z) << o->name();
  }
}

}  // namespace

namespace {

// A paused application takes no input from any front-end until it resumes (nor is any told to
// a recorder), and what was held when it went away is let go.
TEST_F(CoreTest, APausedApplicationTakesNoInputAndLetsGoOfWhatWasHeld) {
  std::vector<InputRecord::Kind> told;
  // The tap is set outside the engine and holds a reference to the local list, so it has to be
  // removed before the test returns.
  SetInputTap([&](const InputRecord& r) { told.push_back(r.kind); });
  auto& in = engine().input();
  // A button and a key are held going into the pause, so there is something to let go of.
  in.PointerDown({10, 10});
  in.KeyDown(KeyCode::Space);
  engine().SendApplicationPause(true);
  EXPECT_FALSE(in.GetMouseButton(0));
  // No frame has ended since the press, so the pause must also clear the pressed-this-frame state,
  // not just the held one.
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetKey(KeyCode::Space));
  // Forgets the records made up to the pause, so the emptiness check below concerns input offered
  // while paused.
  told.clear();
  in.PointerDown({20, 20});
  in.PointerMove({30, 30});
  in.PointerUp({30, 30});
  in.KeyDown(KeyCode::A);
  // Offers a fresh touch with phase Began. Had it been accepted, GetTouch(0) below would show that
  // phase instead of Canceled.
  in.SetTouches({Touch{1, {5, 5}, TouchPhase::Began}});
  EXPECT_FALSE(in.GetMouseButtonDown(0));
  EXPECT_FALSE(in.GetKeyDown(KeyCode::A));
  EXPECT_EQ(in.touchCount(), 1) << "the cancelled touch, until the frame ends";
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(told.empty());
  engine().SendApplicationPause(false);
  // Input is taken again as soon as the resume is sent, with no frame needed in between.
  in.PointerDown({40, 40});
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  // Removes the tap before the list it writes to goes out of scope.
  SetInputTap(nullptr);
}

}  // namespace
