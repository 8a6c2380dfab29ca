// Board-plane and 2D physics: contact notices, safety of handlers, shape rebuilds, ray casts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/physics.h"
#include "engine/physics2d.h"
#include "engine/render.h"
#include "support/test_support.h"

namespace {

using namespace eng;

constexpr float kStep = 0.02f;  // the engine's fixed step

// One notice as a receiving component saw it.
struct Seen {
  std::string kind;   // enter, stay, exit, tenter, tstay, texit (and the same with "2d" appended)
  std::string other;  // name of the other collider's object
  long long frame;
};

// Writes down every notice of its object; optional reactions to a begin.
struct Recorder : Component {
  std::vector<Seen> seen;
  Collision lastEnter;
  Collision2D lastEnter2D;
  std::function<void(Recorder&, Collider&)> onEnter;

  void Note(const char* kind, const Object& other) { seen.push_back({kind, other.name(), Time::frameCount()}); }
  void OnContact(const Contact& n) override {
    static const char* const kKinds[2][2][3] = {{{"enter", "stay", "exit"}, {"tenter", "tstay", "texit"}},
                                                {{"enter2d", "stay2d", "exit2d"}, {"tenter2d", "tstay2d", "texit2d"}}};
    const bool flat = n.collision2D != nullptr;
    const bool trigger = n.kind == ContactKind::Trigger;
    const Object& other = flat ? n.collision2D->collider->gameObject() : n.collision->collider->gameObject();
    Note(kKinds[flat][trigger][static_cast<int>(n.phase)], other);
    if (n.phase != ContactPhase::Enter) return;
    if (flat) {
      if (!trigger) lastEnter2D = *n.collision2D;
      return;
    }
    if (!trigger) lastEnter = *n.collision;
    if (onEnter) onEnter(*this, *n.collision->collider);
  }

  int Count(const std::string& kind) const {
    int n = 0;
    for (auto& s : seen) n += s.kind == kind;
    return n;
  }
  long long FirstFrame(const std::string& kind) const {
    for (auto& s : seen)
      if (s.kind == kind) return s.frame;
    return -1;
  }
};

// Moves its object at a constant velocity in every physics step, the way flying slices do.
struct Flyer : Component {
  Vec3 velocity;
  void FixedUpdate() override { transform().SetPosition(transform().position() + velocity * Time::fixedDeltaTime()); }
};

// An axis-aligned rectangle in the plane as two triangles (with an inner diagonal).
std::shared_ptr<Mesh> Rect(float x0, float z0, float x1, float z1) {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
  m->triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

class PhysicsTest : public ::testing::Test, public testing_support::EngineFixture {
 protected:
  void Steps(int n) {
    for (int i = 0; i < n; ++i) engine().Step(kStep);  // one fixed step per frame
  }
  PhysicsWorld& world() { return engine().Service<PhysicsWorld>(); }

  Object* Wall(const std::string& name, std::shared_ptr<Mesh> mesh, Object* parent = nullptr) {
    Object* o = engine().CreateObject(name, parent);
    o->AddComponent<MeshCollider>()->SetMesh(std::move(mesh));
    return o;
  }
  Object* Box(const std::string& name, Vec3 pos, Vec3 size, Object* parent = nullptr) {
    Object* o = engine().CreateObject(name, parent);
    o->transform().SetLocalPosition(pos);
    o->AddComponent<BoxCollider>()->SetSize(size);
    return o;
  }
  Object* Ball(const std::string& name, Vec3 pos, float radius, Object* parent = nullptr) {
    Object* o = engine().CreateObject(name, parent);
    o->transform().SetLocalPosition(pos);
    o->AddComponent<SphereCollider>()->SetRadius(radius);
    return o;
  }
};

// ---------------------------------------------------------------------------------------------
// Contact notices
// ---------------------------------------------------------------------------------------------

struct FlightCase {
  const char* name;
  bool body;          // the flying ball has a Rigidbody
  bool bodyOnParent;  // ... on a parent object instead of the ball's own
  bool kinematic;     // moved by a component; else the body's velocity moves it
  bool trigger;
  // Expected on each side: begin on frame 8, continue on 9..17, end on frame 18.
  bool notices;
};

void PrintTo(const FlightCase& c, std::ostream* os) { *os << c.name; }

class FlightTest : public PhysicsTest, public ::testing::WithParamInterface<FlightCase> {};

// A ball of radius 0.5 flies along +x at 10 units/s from x = -2 through the 1 x 1 wall at
// x in [0, 1]: it first overlaps at x = -0.4 (step 8) and last at x = 1.4 (step 17).
TEST_P(FlightTest, BeginsOnceOnFirstOverlapAndEndsOnceWhenClear) {
  const FlightCase& c = GetParam();
  Object* wall = Wall("wall", Rect(0, -0.5f, 1, 0.5f));
  auto* wallLog = wall->AddComponent<Recorder>();

  Object* holder = engine().CreateObject("holder");
  Object* ball = Ball("ball", {-2, 0, 0}, 0.5f, c.bodyOnParent ? holder : nullptr);
  auto* ballLog = ball->AddComponent<Recorder>();
  auto* holderLog = holder->AddComponent<Recorder>();
  Object* moved = c.bodyOnParent ? holder : ball;
  if (c.body) {
    auto* rb = (c.bodyOnParent ? holder : ball)->AddComponent<Rigidbody>();
    rb->isKinematic = c.kinematic;
    if (!c.kinematic) rb->velocity = {10, 0, 0};
  }
  if (!c.body || c.kinematic) moved->AddComponent<Flyer>()->velocity = {10, 0, 0};
  ball->GetComponent<SphereCollider>()->isTrigger = c.trigger;

  Steps(25);

  const std::string enter = c.trigger ? "tenter" : "enter";
  const std::string stay = c.trigger ? "tstay" : "stay";
  const std::string exit = c.trigger ? "texit" : "exit";
  std::vector<Recorder*> sides = {wallLog, ballLog};
  if (c.bodyOnParent) sides.push_back(holderLog);
  for (Recorder* r : sides) {
    SCOPED_TRACE(r->name());
    if (!c.notices) {
      EXPECT_TRUE(r->seen.empty());
      continue;
    }
    EXPECT_EQ(r->Count(enter), 1);
    EXPECT_EQ(r->FirstFrame(enter), 8);
    EXPECT_EQ(r->Count(stay), 9);
    EXPECT_EQ(r->Count(exit), 1);
    EXPECT_EQ(r->FirstFrame(exit), 18);
    EXPECT_EQ(r->seen.size(), 11u);
  }
  EXPECT_EQ(world().contactCount(), 0u);
  if (!c.notices || c.trigger) return;

  // The ball's side sees the wall; the wall's side sees the ball's body object.
  const Collision& atBall = ballLog->lastEnter;
  EXPECT_EQ(atBall.collider, wall->GetComponent<MeshCollider>());
  EXPECT_EQ(atBall.gameObject, wall);
  EXPECT_EQ(atBall.transform, &wall->transform());
  EXPECT_EQ(atBall.rigidbody, nullptr);
  EXPECT_NEAR(atBall.point.x, 0.f, 0.11f);  // where the ball's front meets the wall's face
  EXPECT_NEAR(atBall.point.z, 0.f, 1e-3f);
  const Collision& atWall = wallLog->lastEnter;
  EXPECT_EQ(atWall.collider, ball->GetComponent<SphereCollider>());
  EXPECT_EQ(atWall.gameObject, moved);
  EXPECT_EQ(atWall.rigidbody, moved->GetComponent<Rigidbody>());
}

INSTANTIATE_TEST_SUITE_P(Cases, FlightTest,
                         ::testing::Values(FlightCase{"KinematicBallIntoStaticWall", true, false, true, false, true},
                                           FlightCase{"KinematicTrigger", true, false, true, true, true},
                                           FlightCase{"DynamicBodyMovedByItsVelocity", true, false, false, false, true},
                                           FlightCase{"BodyOnParentAlsoNotifiesParent", true, true, true, false, true},
                                           FlightCase{"NoBodyOnEitherSide", false, false, true, false, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(PhysicsTest, TwoKinematicBodiesMeetButPartsOfOneBodyDoNot) {
  Object* a = Ball("a", {0, 0, 0}, 0.5f);
  a->AddComponent<Rigidbody>()->isKinematic = true;
  Object* aPart = Ball("aPart", {0.5f, 0, 0}, 0.5f, a);  // overlaps a, same body
  Object* b = Ball("b", {3, 0, 0}, 0.5f);
  b->AddComponent<Rigidbody>()->isKinematic = true;
  auto* aLog = a->AddComponent<Recorder>();
  auto* partLog = aPart->AddComponent<Recorder>();
  Steps(2);
  EXPECT_TRUE(aLog->seen.empty());
  EXPECT_TRUE(partLog->seen.empty());

  b->transform().SetPosition({1.5f, 0, 0});  // overlaps aPart only
  Steps(1);
  ASSERT_EQ(partLog->Count("enter"), 1);
  EXPECT_EQ(partLog->seen[0].other, "b");
  EXPECT_EQ(aLog->Count("enter"), 1) << "the body's object hears its part's contact";
  EXPECT_EQ(world().contactCount(), 1u);
}

// Colliders without a body are brought up to date only when something needs them; one turned
// by its parent meanwhile is still found where it is now, and the attached body follows every
// change of the hierarchy and of the bodies.
TEST_F(PhysicsTest, ATurnedColliderIsWhereItsParentPutItWhenABodyArrives) {
  Object* ring = engine().CreateObject("ring");
  Box("piece", {0, 0, 3}, {1, 1, 1}, ring);
  Steps(3);                                                   // no body: nothing needs the piece
  ring->transform().SetLocalRotation(Quat::Euler(0, 90, 0));  // the piece is now at x = 3
  Steps(3);
  Object* ball = Ball("ball", {3, 0, 0}, 0.25f);
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  auto* log = ball->AddComponent<Recorder>();
  Steps(1);
  ASSERT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(log->seen[0].other, "piece");
}

// Turns its object about y at every physics step, as the rings do.
struct Turner : Component {
  float degreesPerStep = 5;
  void FixedUpdate() override { transform().Rotate(Vec3::Up(), degreesPerStep); }
};

// A piece on a turning ring sweeps through a resting ball, once without a body of its own and
// once, as the yardstick, on a body (which is always brought up to date): both balls hear the
// same notices on the same frames, whatever the scale above the ring.
class SweepTest : public PhysicsTest, public ::testing::WithParamInterface<Vec3> {};

TEST_P(SweepTest, APieceTurnedIntoARestingBodyIsHeardAsWhenItHadABody) {
  std::vector<Recorder*> logs;
  for (int reference = 0; reference < 2; ++reference) {
    Object* holder = engine().CreateObject("holder");
    holder->transform().SetLocalPosition({100.f * reference, 0, 0});
    holder->transform().SetLocalScale(GetParam());
    Object* ring = engine().CreateObject("ring", holder);
    ring->AddComponent<Turner>();
    Object* piece = Box("piece", {0, 0, 3}, {1, 1, 1}, ring);
    if (reference) piece->AddComponent<Rigidbody>()->isKinematic = true;
    Vec3 at = holder->transform().TransformPoint({3, 0, 0});
    Object* ball = Ball("ball", at, 0.25f);
    ball->AddComponent<Rigidbody>()->isKinematic = true;
    logs.push_back(ball->AddComponent<Recorder>());
  }
  Steps(80);
  ASSERT_GE(logs[1]->Count("enter"), 1);
  ASSERT_GE(logs[1]->Count("exit"), 1);
  ASSERT_EQ(logs[0]->seen.size(), logs[1]->seen.size());
  for (size_t i = 0; i < logs[0]->seen.size(); ++i) {
    EXPECT_EQ(logs[0]->seen[i].kind, logs[1]->seen[i].kind) << i;
    EXPECT_EQ(logs[0]->seen[i].frame, logs[1]->seen[i].frame) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Scales, SweepTest, ::testing::Values(Vec3{1, 1, 1}, Vec3{2, 2, 2}, Vec3{2, 1, 0.5f}),
                         [](const auto& c) {
                           return std::string(c.index == 0 ? "One" : c.index == 1 ? "Even" : "Uneven");
                         });

TEST_F(PhysicsTest, TheAttachedBodyFollowsReparentingEnablingAndDestroying) {
  Object* body = Ball("body", {0, 0, 0}, 0.5f);
  auto* rb = body->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  Object* part = Ball("part", {0.5f, 0, 0}, 0.5f);  // overlaps body, on its own
  auto* partCollider = part->GetComponent<SphereCollider>();
  auto* log = part->AddComponent<Recorder>();
  Steps(1);
  EXPECT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr);

  part->SetParent(body);  // now a part of the body: the contact ends
  Steps(1);
  EXPECT_EQ(partCollider->attachedRigidbody(), rb);
  EXPECT_EQ(world().contactCount(), 0u);

  rb->SetEnabled(false);
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr);
  rb->SetEnabled(true);
  EXPECT_EQ(partCollider->attachedRigidbody(), rb);
  engine().Destroy(rb);
  EXPECT_EQ(partCollider->attachedRigidbody(), nullptr) << "a destroyed body is gone at once";
  RaycastHit hit;
  ASSERT_TRUE(world().Raycast({-5, 0, 0}, {1, 0, 0}, hit));
  EXPECT_EQ(hit.rigidbody, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Handlers that destroy or disable things
// ---------------------------------------------------------------------------------------------

enum class Act { DestroyOwnObject, DestroyOtherObject, DisableOwnCollider, DestroyOwnCollider };

struct HandlerCase {
  const char* name;
  bool wallActs;  // the wall's handler acts (it hears the contact first); else the ball's
  Act act;
  int wallEnters, ballEnters;  // heard by the first listener of each side
  bool partnerHears;           // a second listener behind the acting one still hears the begin
};

void PrintTo(const HandlerCase& c, std::ostream* os) { *os << c.name; }

class HandlerTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerCase> {};

// Five physics steps run in each 0.1 s frame, so what a handler destroys stays in memory, dead,
// for the rest of the frame's steps, and is freed at the frame's end.
TEST_P(HandlerTest, ContactHandlerMayDestroyOrDisableDuringTheStep) {
  const HandlerCase& c = GetParam();
  Object* wall = Wall("wall", Rect(0, -0.5f, 1, 0.5f));
  auto* wallLog = wall->AddComponent<Recorder>();
  Object* ball = Ball("ball", {-0.8f, 0, 0}, 0.5f);
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  ball->AddComponent<Flyer>()->velocity = {10, 0, 0};
  auto* ballLog = ball->AddComponent<Recorder>();

  Ref<Recorder> wallRef(wallLog), ballRef(ballLog);
  Recorder* actor = c.wallActs ? wallLog : ballLog;
  int partnerHeard = 0;  // outlives the partner, which may be freed with its object
  actor->gameObject().AddComponent<Recorder>()->onEnter = [&](Recorder&, Collider&) { ++partnerHeard; };
  actor->onEnter = [act = c.act](Recorder& self, Collider& other) {
    switch (act) {
      case Act::DestroyOwnObject: Destroy(&self.gameObject()); break;
      case Act::DestroyOtherObject: Destroy(&other.gameObject()); break;
      case Act::DisableOwnCollider: self.GetComponent<Collider>()->SetEnabled(false); break;
      case Act::DestroyOwnCollider: Destroy(self.GetComponent<Collider>()); break;
    }
  };

  engine().Step(0.1f);  // contact begins in the first of five steps
  for (Ref<Recorder>* r : {&wallRef, &ballRef}) {
    if (!*r) continue;
    SCOPED_TRACE((*r)->name());
    const int enters = (*r == wallLog) ? c.wallEnters : c.ballEnters;
    EXPECT_EQ((*r)->Count("enter"), enters);
    EXPECT_EQ((*r)->seen.size(), static_cast<size_t>(enters)) << "nothing after the begin: no stay, no exit";
  }
  EXPECT_EQ(world().colliderCount(), 1u);
  EXPECT_EQ(world().contactCount(), 0u);
  EXPECT_EQ(partnerHeard, c.partnerHears ? 1 : 0);

  for (int i = 0; i < 5; ++i) engine().Step(0.1f);  // the survivor flies on, or stays put
  for (Ref<Recorder>* r : {&wallRef, &ballRef}) {
    if (!*r) continue;
    EXPECT_EQ((*r)->seen.size(), static_cast<size_t>(*r == wallLog ? c.wallEnters : c.ballEnters));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandlerTest,
    ::testing::Values(HandlerCase{"BallDestroysItself", false, Act::DestroyOwnObject, 1, 1, false},
                      HandlerCase{"BallDestroysTheWall", false, Act::DestroyOtherObject, 1, 1, false},
                      HandlerCase{"WallDestroysTheBallBeforeItHears", true, Act::DestroyOtherObject, 1, 0, false},
                      HandlerCase{"WallDestroysItself", true, Act::DestroyOwnObject, 1, 0, false},
                      HandlerCase{"BallDisablesItsCollider", false, Act::DisableOwnCollider, 1, 1, true},
                      HandlerCase{"BallDestroysItsColliderOnly", false, Act::DestroyOwnCollider, 1, 1, false}),
    [](const auto& c) { return std::string(c.param.name); });

TEST_F(PhysicsTest, ColliderOfDeactivatedObjectLeavesAndComesBackFresh) {
  Object* wall = Wall("wall", Rect(0, -0.5f, 1, 0.5f));
  Object* ball = Ball("ball", {0.5f, 0, 0}, 0.3f);
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  auto* log = ball->AddComponent<Recorder>();
  Steps(1);
  EXPECT_EQ(log->Count("enter"), 1);

  wall->SetActive(false);
  Steps(1);
  EXPECT_EQ(world().colliderCount(), 1u);
  EXPECT_EQ(log->Count("exit"), 0) << "leaving the world ends contacts silently";

  wall->SetActive(true);
  Steps(1);
  EXPECT_EQ(log->Count("enter"), 2) << "back in the world, the overlap begins again";
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, NewMeshReplacesTheOldPieces) {
  Object* wall = Wall("wall", Rect(0, -0.5f, 1, 0.5f));
  auto* mc = wall->GetComponent<MeshCollider>();
  Object* ball = Ball("ball", {0.5f, 0, 0}, 0.2f);
  ball->AddComponent<Rigidbody>()->isKinematic = true;
  auto* log = ball->AddComponent<Recorder>();
  Steps(1);
  ASSERT_EQ(log->Count("enter"), 1);
  EXPECT_EQ(mc->shapeCount(), 2u);

  mc->SetMesh(Rect(5, -0.5f, 6, 0.5f));
  Steps(1);
  EXPECT_EQ(log->Count("exit"), 1) << "the old pieces must be gone";
  EXPECT_EQ(mc->shapeCount(), 2u);
  RaycastHit hit;  // passing beside the ball
  ASSERT_TRUE(world().Raycast({-1, 0, 0.4f}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 6.f, 1e-4f);

  mc->SetMesh(nullptr);
  EXPECT_FALSE(world().Raycast({-1, 0, 0.4f}, {1, 0, 0}, hit));
  EXPECT_EQ(mc->shapeCount(), 0u);
}

TEST_F(PhysicsTest, MeshSkipsDegenerateAndBrokenTriangles) {
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {2, 0, 0}, {0, 5, 0}, {0.001f, 0, 0}};
  mesh->triangles = {
      0, 1, 2,  // fine
      0, 1, 3,  // on one line: no area
      0, 4, 2,  // 0 and 4 meet in the plane (they differ only in height)
      0, 5, 2,  // a side shorter than the physics tolerance
      0, 1, 9,  // index beyond the vertices
  };
  Object* wall = Wall("wall", mesh);
  Steps(1);
  EXPECT_EQ(wall->GetComponent<MeshCollider>()->shapeCount(), 1u);
  EXPECT_TRUE(Log::Contains("outside its vertices", LogLevel::Error));
}

TEST_F(PhysicsTest, BadSizesAreRefusedButAZeroScaleIsQuiet) {
  Object* o = Ball("ball", {0, 0, 0}, 0.5f);
  auto* sphere = o->GetComponent<SphereCollider>();
  sphere->SetRadius(-1);
  EXPECT_EQ(sphere->radius(), 0.5f);
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u);

  o->transform().SetLocalScale({0, 0, 0});  // popping in from nothing
  Steps(3);
  EXPECT_EQ(sphere->shapeCount(), 0u);
  o->transform().SetLocalScale({1, 1, 1});
  Steps(1);
  EXPECT_EQ(sphere->shapeCount(), 1u);
  EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
}

TEST_F(PhysicsTest, ColliderFollowsItsTurningAndScalingParent) {
  Object* ring = engine().CreateObject("ring");
  Box("segment", {3, 0, 0}, {2, 1, 0.2f}, ring);  // long along its own x
  Object* probe = Ball("probe", {0, 0, -3}, 0.05f);
  probe->GetComponent<Collider>()->isTrigger = true;  // out of the rays' way
  probe->AddComponent<Rigidbody>()->isKinematic = true;
  auto* log = probe->AddComponent<Recorder>();
  RaycastHit hit;

  ASSERT_TRUE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit));
  EXPECT_NEAR(hit.distance, 2.f, 1e-4f);
  Steps(1);
  EXPECT_TRUE(log->seen.empty());

  // A quarter turn about y carries the segment from +x to -z and turns it lengthwise along z.
  ring->transform().Rotate(Vec3::Up(), 90);
  Steps(1);
  EXPECT_EQ(log->Count("tenter"), 1);
  EXPECT_FALSE(world().Raycast({0, 0, 0}, {1, 0, 0}, hit));
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}, hit));
  EXPECT_NEAR(hit.distance, 2.f, 1e-4f);
  EXPECT_FALSE(world().Raycast({0.5f, 0, 0}, {0, 0, -1}, hit)) << "only 0.2 wide across x now";

  ring->transform().SetLocalScale({2, 2, 2});
  ASSERT_TRUE(world().Raycast({0, 0, 0}, {0, 0, -1}, hit));
  EXPECT_NEAR(hit.distance, 4.f, 1e-4f);  // centre at 6, half length 2
}

// Rays between physics steps see the scene as it stands after every kind of change.
TEST_F(PhysicsTest, RaysBetweenStepsSeeEveryChangeAtOnce) {
  Object* box = Box("box", {3, 0, 0}, {1, 1, 1});
  Object* holder = engine().CreateObject("holder");
  holder->transform().SetLocalPosition({0, 0, 5});
  auto distance = [&]() -> float {
    RaycastHit hit;
    return world().Raycast({0, 0, 0}, {1, 0, 0}, hit) ? hit.distance : -1.f;
  };
  EXPECT_NEAR(distance(), 2.5f, 1e-4f);
  EXPECT_NEAR(distance(), 2.5f, 1e-4f) << "asked twice, nothing moved";
  struct Change {
    const char* what;
    std::function<void()> apply;
    float distance;
  };
  const Change changes[] = {
      {"moved",
       [&] {
         box->transform().SetLocalPosition({5, 0, 0});
       },
       4.5f},
      {"resized",
       [&] {
         box->GetComponent<BoxCollider>()->SetSize({3, 1, 1});
       },
       3.5f},
      {"switched off", [&] { box->GetComponent<BoxCollider>()->SetEnabled(false); }, -1},
      {"switched on", [&] { box->GetComponent<BoxCollider>()->SetEnabled(true); }, 3.5f},
      {"carried off with a new parent", [&] { box->transform().SetParent(&holder->transform(), false); }, -1},
      {"back to the root where it stood", [&] { box->transform().SetParent(nullptr, true); }, -1},
      {"and home",
       [&] {
         box->transform().SetPosition({5, 0, 0});
       },
       3.5f},
      {"parent deactivated",
       [&] {
         box->transform().SetParent(&holder->transform(), true);
         holder->SetActive(false);
       },
       -1},
  };
  for (const Change& c : changes) {
    c.apply();
    const float d = distance();
    if (c.distance < 0) EXPECT_LT(d, 0) << c.what;
    else EXPECT_NEAR(d, c.distance, 1e-4f) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Ray casts
// ---------------------------------------------------------------------------------------------

enum class Inner { Sphere, Box, Mesh };

class InsideRayTest : public PhysicsTest, public ::testing::WithParamInterface<Inner> {};

// The ray starts inside a 2 x 2 shape around the origin and must reach the wall at x = 3.5.
TEST_P(InsideRayTest, RayFromInsideAShapeSkipsItAndStrikesTheNext) {
  Object* inner = engine().CreateObject("inner");
  switch (GetParam()) {
    case Inner::Sphere: inner->AddComponent<SphereCollider>()->SetRadius(1); break;
    case Inner::Box: inner->AddComponent<BoxCollider>()->SetSize({2, 1, 2}); break;
    case Inner::Mesh: inner->AddComponent<MeshCollider>()->SetMesh(Rect(-1, -1, 1, 1)); break;
  }
  Object* wall = Box("wall", {4, 0, 0}, {1, 1, 1});
  RaycastHit hit;
  // Across the mesh's inner diagonal (at x = 0.3), and from the centre.
  for (Vec3 origin : {Vec3{-0.5f, 0, 0.3f}, Vec3{0, 0, 0}}) {
    ASSERT_TRUE(world().Raycast(origin, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, wall->GetComponent<Collider>());
    EXPECT_EQ(hit.transform, &wall->transform());
    EXPECT_NEAR(hit.distance, 3.5f - origin.x, 1e-4f);
    EXPECT_NEAR(hit.point.x, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.f, 1e-4f);
  }
  ASSERT_TRUE(world().Raycast({-3, 0, 0}, {1, 0, 0}, hit)) << "from outside it is struck";
  EXPECT_EQ(hit.collider, inner->GetComponent<Collider>());
  EXPECT_NEAR(hit.distance, 2.f, 1e-4f);
}

const char* InnerText(Inner i) {
  switch (i) {
    case Inner::Sphere: return "Sphere";
    case Inner::Box: return "Box";
    case Inner::Mesh: return "Mesh";
  }
  return "Unknown";
}
void PrintTo(Inner i, std::ostream* os) { *os << InnerText(i); }
std::string InnerName(const ::testing::TestParamInfo<Inner>& info) { return InnerText(info.param); }
INSTANTIATE_TEST_SUITE_P(Shapes, InsideRayTest, ::testing::Values(Inner::Sphere, Inner::Box, Inner::Mesh), InnerName);

TEST_F(PhysicsTest, RayIgnoresTriggersHeightAndStopsAtItsLength) {
  Box("wall", {4, 5, 0}, {1, 1, 1});  // height plays no part
  Box("sensor", {2, 0, 0}, {1, 1, 1})->GetComponent<Collider>()->isTrigger = true;
  struct Case {
    Vec3 dir;
    float max;
    bool hits;
    float distance;
  };
  const Case cases[] = {
      {{1, 0, 0}, std::numeric_limits<float>::infinity(), true, 3.5f},
      {{1, 5, 0}, 10.f, true, 3.5f},  // tilted: projected on the plane, distance in the plane
      {{1, 0, 0}, 3.4f, false, 0},
      {{1, 0, 0}, 3.6f, true, 3.5f},
      {{-1, 0, 0}, 100.f, false, 0},
      {{0, 1, 0}, 100.f, false, 0},  // vertical
      {{1, 0, 0}, 0.f, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "dir " << c.dir.x << "," << c.dir.y << " max " << c.max);
    RaycastHit hit;
    ASSERT_EQ(Physics::Raycast({0, 0, 0}, c.dir, hit, c.max), c.hits);
    if (c.hits) {
      EXPECT_EQ(hit.collider->name(), "wall");
      EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
    } else {
      EXPECT_EQ(hit.collider, nullptr);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// 2D world
// ---------------------------------------------------------------------------------------------

TEST_F(PhysicsTest, ForcesAndTorqueMoveTheBodyAndItsObject) {
  engine().Service<PhysicsWorld2D>().SetGravity({0, 0});
  Object* o = engine().CreateObject("puck");
  o->transform().SetPosition({1, 2, 7});
  o->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  auto* rb = o->AddComponent<Rigidbody2D>();
  rb->SetMass(2);

  rb->AddForce({10, 0});
  rb->AddTorque(1);
  Steps(1);
  // One step of semi-implicit Euler: v = F / m * dt, x += v * dt; w = T / I * dt, I = m r^2 / 2.
  EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f);
  EXPECT_NEAR(rb->position().x, 1.002f, 1e-5f);
  EXPECT_NEAR(rb->angularVelocity(), 0.08f * kRad2Deg, 1e-3f);
  EXPECT_NEAR(o->transform().position().x, 1.002f, 1e-5f);
  EXPECT_FLOAT_EQ(o->transform().position().z, 7.f) << "depth is kept";
  EXPECT_NEAR(o->transform().eulerAngles().z, 0.0016f * kRad2Deg, 1e-3f);

  Steps(1);  // forces last one step only
  EXPECT_NEAR(rb->velocity().x, 0.1f, 1e-5f);

  o->transform().SetPosition({-5, 0, 7});  // moved by hand: the body follows
  Steps(1);
  EXPECT_NEAR(rb->position().x, -5.f + 0.002f, 1e-4f);
}

class Contact2DTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

// A ball dropped onto a floor: a solid one lands and rests until lifted away; a trigger falls
// through.
TEST_P(Contact2DTest, FallingBallBeginsOnceAndEndsOnce) {
  const bool trigger = GetParam();
  Object* floor = engine().CreateObject("floor");
  floor->AddComponent<BoxCollider2D>()->SetSize({10, 1});
  auto* floorLog = floor->AddComponent<Recorder>();
  Object* ball = engine().CreateObject("ball");
  ball->transform().SetPosition({0, 1.5f, 0});
  ball->AddComponent<CircleCollider2D>()->SetRadius(0.5f);
  ball->GetComponent<Collider2D>()->isTrigger = trigger;
  auto* rb = ball->AddComponent<Rigidbody2D>();
  auto* ballLog = ball->AddComponent<Recorder>();

  Steps(60);
  const std::string enter = trigger ? "tenter2d" : "enter2d";
  const std::string exit = trigger ? "texit2d" : "exit2d";
  if (!trigger) {
    EXPECT_NEAR(ball->transform().position().y, 1.f, 0.05f) << "rests on the floor";
    EXPECT_GT(ballLog->Count("stay2d"), 30);
    const Collision2D& c = ballLog->lastEnter2D;
    EXPECT_EQ(c.gameObject, floor);
    EXPECT_EQ(c.rigidbody, nullptr);
    EXPECT_EQ(c.otherCollider, ball->GetComponent<Collider2D>());
    EXPECT_NEAR(c.point.y, 0.5f, 0.05f);
    EXPECT_GT(c.relativeVelocity.y, 1.f) << "the impact speed, not the speed after the impact";
    EXPECT_EQ(floorLog->lastEnter2D.rigidbody, rb);
    EXPECT_EQ(floorLog->Count(exit), 0);
    ball->transform().SetPosition({0, 20, 0});
    rb->SetVelocity({0, 0});
    Steps(2);
  } else {
    EXPECT_LT(ball->transform().position().y, -1.f) << "fell through";
  }
  for (Recorder* r : {floorLog, ballLog}) {
    EXPECT_EQ(r->Count(enter), 1) << r->name();
    EXPECT_EQ(r->Count(exit), 1) << r->name();
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Contact2DTest, ::testing::Values(false, true),
                         [](const auto& c) { return std::string(c.param ? "Trigger" : "Solid"); });

TEST_F(PhysicsTest, RemovingABodyLeavesItsColliderOnAStaticBodyOfItsOwn) {
  Object* floor = engine().CreateObject("floor");
  floor->AddComponent<BoxCollider2D>()->SetSize({10, 1});
  Object* crate = engine().CreateObject("crate");
  crate->transform().SetPosition({0, 1, 0});
  crate->AddComponent<BoxCollider2D>();
  auto* rb = crate->AddComponent<Rigidbody2D>();
  auto* log = crate->AddComponent<Recorder>();
  Steps(10);
  ASSERT_EQ(log->Count("enter2d"), 1);

  Destroy(rb);
  Steps(3);  // the body goes at the end of the first frame; its collider rebuilds as static
  EXPECT_EQ(log->Count("exit2d"), 1) << "two static colliders do not touch";
  const float y = crate->transform().position().y;
  Steps(10);
  EXPECT_FLOAT_EQ(crate->transform().position().y, y) << "nothing moves it any more";
}

struct LeaveCase {
  const char* name;
  bool bodyFirst;  // the body is torn down before its collider
  bool destroy;    // destroyed; else deactivated and then activated again
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveTogetherTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTogetherTest, BodyAndColliderLeaveTogetherInEitherOrder) {
  const LeaveCase& c = GetParam();
  Object* floor = engine().CreateObject("floor");
  floor->AddComponent<BoxCollider2D>()->SetSize({10, 1});
  auto* floorLog = floor->AddComponent<Recorder>();
  Object* crate = engine().CreateObject("crate");
  crate->transform().SetPosition({0, 1, 0});
  if (c.bodyFirst) crate->AddComponent<Rigidbody2D>();
  crate->AddComponent<BoxCollider2D>();
  if (!c.bodyFirst) crate->AddComponent<Rigidbody2D>();
  Steps(5);
  ASSERT_EQ(floorLog->Count("enter2d"), 1);

  if (c.destroy) {
    Destroy(crate);
    Steps(3);
    EXPECT_EQ(engine().Service<PhysicsWorld2D>().contactCount(), 0u);
    return;
  }
  crate->SetActive(false);
  Steps(3);
  EXPECT_EQ(engine().Service<PhysicsWorld2D>().contactCount(), 0u);
  crate->SetActive(true);
  Steps(5);
  EXPECT_EQ(floorLog->Count("enter2d"), 2) << "back in the world with its body";
  EXPECT_NE(floorLog->lastEnter2D.rigidbody, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Orders, LeaveTogetherTest,
                         ::testing::Values(LeaveCase{"BodyFirstDeactivated", true, false},
                                           LeaveCase{"ColliderFirstDeactivated", false, false},
                                           LeaveCase{"BodyFirstDestroyed", true, true},
                                           LeaveCase{"ColliderFirstDestroyed", false, true}),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
