// Object pools: hand-out order, inactive copies, pool creation rules, destruction, launch fill.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/resources.h"
#include "framework/Systems/PoolingSystem/PoolableComponentContainer.h"
#include "framework/Systems/PoolingSystem/PoolingManager.h"
#include "support/test_support.h"

using namespace Orvane;
using eng::Object;
using eng::Prefab;
using eng::Ref;

namespace {

// A pooled class of its own; counts its creation callbacks.
struct Spark : eng::Component, IPoolable {
  // The counter is static, so it sums over all copies and outlives a single test. The PoolingTest
  // constructor sets it back to zero.
  static inline int awakes = 0;
  // The template pointer ties a copy to its pool. It is filled through SetOriginalTemplate and has
  // to be there when the copy is returned.
  const Prefab* original = nullptr;
  const Prefab* OriginalTemplate() const override { return original; }
  void SetOriginalTemplate(const Prefab* o) override { original = o; }
  void Awake() override { ++awakes; }
};
struct Marker : eng::Component {};
// It is poolable by type but answers null for its template and ignores the setter, so the manager
// cannot match it to a pool.
struct Unrelated : eng::Component, IPoolable {
  const Prefab* OriginalTemplate() const override { return nullptr; }
  void SetOriginalTemplate(const Prefab*) override {}
};

// Three kinds of copy are covered: Spark is poolable itself, Plain carries nothing poolable, and
// Boxed becomes poolable through a container that points at its Marker. The templates must be
// registered before they are loaded or named by a settings asset.
void RegisterTestTemplates() {
  eng::Resources::RegisterTemplate("Test/Spark", Prefab{"Spark", [](Object& root) { root.AddComponent<Spark>(); }});
  eng::Resources::RegisterTemplate("Test/Plain", Prefab{"Plain", [](Object& root) { root.AddComponent<Marker>(); }});
  eng::Resources::RegisterTemplate("Test/Boxed", Prefab{"Boxed", [](Object& root) {
                                                          auto* m = root.AddComponent<Marker>();
                                                          root.AddComponent<PoolableComponentContainer>()->component =
                                                              m;
                                                        }});
}

// The constructor order matters: the engine comes from the base, then the templates are
// registered, and only then can the Spark template be loaded. Initialize creates the "Pools"
// object that PoolObject searches.
struct PoolingTest : ::testing::Test, testing_support::EngineFixture {
  const Prefab* spark = nullptr;
  PoolingTest() {
    Spark::awakes = 0;
    RegisterTestTemplates();
    spark = eng::Resources::LoadTemplate("Test/Spark");
    PoolingManager::Initialize();  // the shipped settings: no pools
  }
  // A pool object bears the template's own name, such as "Spark", not its registered path
  // "Test/Spark". The outer search is dereferenced unchecked, so the manager must have been
  // initialised.
  Object* PoolObject(const char* name) { return engine().Find(PoolingManager::PoolsParentName)->Find(name); }
  Spark* Take() { return PoolingManager::GetObject<Spark>(spark); }
};

TEST_F(PoolingTest, TheShippedSettingsPoolNothing) {
  Object* pools = engine().Find("Pools");
  ASSERT_NE(pools, nullptr);
  EXPECT_TRUE(pools->persistent());
  EXPECT_TRUE(pools->children().empty());
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
  // Settings that were read but list no pools are not null. That tells this case apart from a
  // broken asset, for which Settings() returns null.
  ASSERT_NE(PoolingManager::Settings(), nullptr);
  EXPECT_TRUE(PoolingManager::Settings()->PoolsSettings().empty());
}

// Idle copies behave as a stack. Returning a and then b leaves b on top, so the next takes give b,
// then a, and the third finds the pool empty and builds c.
TEST_F(PoolingTest, CopiesComeInactiveWithoutStartUpCodeAndTheLastReturnedComesFirst) {
  Spark* a = Take();
  Spark* b = Take();
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  for (Spark* s : {a, b}) {
    EXPECT_FALSE(s->gameObject().activeSelf());
    EXPECT_EQ(s->OriginalTemplate(), spark);
    EXPECT_EQ(s->gameObject().parent(), PoolObject("Spark")) << "in use, still under the pool object";
  }
  EXPECT_EQ(Spark::awakes, 0) << "a copy runs no start-up code until the caller activates it";
  EXPECT_TRUE(spark->startActive) << "the template itself stays active";
  a->gameObject().SetActive(true);
  EXPECT_EQ(Spark::awakes, 1);
  PoolingManager::ReturnObject(a);
  PoolingManager::ReturnObject(b);
  PoolingManager::ReturnObject(b);  // already idle: not pushed twice
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 2);
  EXPECT_FALSE(a->gameObject().activeSelf()) << "returning deactivates";
  EXPECT_EQ(Take(), b);
  EXPECT_EQ(Take(), a);
  Spark* c = Take();
  EXPECT_TRUE(c != a && c != b) << "an empty pool makes a new copy";
  // Only the activation of a ran Awake. Taking a again does not repeat it, and b and c were never
  // activated.
  EXPECT_EQ(Spark::awakes, 1);
}

// Taking with a parent finds no pool and creates none. The return creates it, moves the copy under
// the pool object and makes it available to the next take.
TEST_F(PoolingTest, OnlyReturningCreatesAPoolForCopiesTakenWithAParent) {
  Object* scene = engine().CreateObject("Board");
  scene->transform().SetPosition({10, 0, 0});
  Spark* s = PoolingManager::GetObject<Spark>(spark, &scene->transform());
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(PoolingManager::HasPool(spark));
  EXPECT_EQ(s->gameObject().parent(), scene);
  EXPECT_FALSE(s->gameObject().activeSelf());
  s->gameObject().SetActive(true);
  s->transform().SetPosition({1, 2, 3});
  PoolingManager::ReturnObject(s);
  ASSERT_TRUE(PoolingManager::HasPool(spark));
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 1);
  EXPECT_EQ(s->gameObject().parent(), PoolObject("Spark"));
  Spark* again = PoolingManager::GetObject<Spark>(spark, &scene->transform());
  EXPECT_EQ(again, s);
  EXPECT_EQ(again->gameObject().parent(), scene);
  // Board stands at x = 10. If the local position had been kept instead of the world position, the
  // copy would have ended at (11, 2, 3).
  EXPECT_EQ(again->transform().position(), (eng::Vec3{1, 2, 3})) << "moved under the parent keeping its place";
}

// Board is raised to y = 5 while the target has y = 0. A position applied as local would leave the
// parented copy 5 units too high, so one expected value checks both forms.
TEST_F(PoolingTest, ThePlacingFormsPutTheCopyThereInWorldSpace) {
  Object* scene = engine().CreateObject("Board");
  scene->transform().SetPosition({0, 5, 0});
  const eng::Vec3 where{4, 0, -2};
  const eng::Quat turn = eng::Quat::Euler(0, 90, 0);
  Spark* loose = PoolingManager::GetObject<Spark>(spark, where, turn);
  Spark* parented = PoolingManager::GetObject<Spark>(spark, &scene->transform(), where, turn);
  for (Spark* s : {loose, parented}) {
    ASSERT_NE(s, nullptr);
    EXPECT_NEAR(eng::Vec3::Distance(s->transform().position(), where), 0, 1e-5);
    EXPECT_NEAR(eng::Quat::Angle(s->transform().rotation(), turn), 0, 0.1);
  }
  EXPECT_EQ(parented->gameObject().parent(), scene);
}

TEST_F(PoolingTest, RemovePoolAlsoDestroysCopiesInUseUnderThePoolObject) {
  // Ref turns false once its target is destroyed, which allows the checks after removal. A raw
  // pointer could not be tested that way.
  Ref<Spark> inUse = Take();
  Ref<Spark> idle = Take();
  Ref<Spark> elsewhere = PoolingManager::GetObject<Spark>(spark, &engine().CreateObject("Board")->transform());
  PoolingManager::ReturnObject(idle.get());
  Ref<Object> poolObject = PoolObject("Spark");
  // The copy in use was taken without a parent, so it still hangs under the pool object and goes
  // with it. The one under Board is out of reach of this call.
  PoolingManager::RemovePool(spark);
  Frames(1);
  EXPECT_FALSE(inUse);
  EXPECT_FALSE(idle);
  EXPECT_FALSE(poolObject);
  EXPECT_TRUE(elsewhere) << "copies under other parents stay";
  EXPECT_FALSE(PoolingManager::HasPool(spark));
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 0);
  PoolingManager::ReturnObject(elsewhere.get());
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 1) << "its return makes a fresh pool";
}

// After the returns the stack holds copies 0, 1, 2 from bottom to top. Destroying two removes 2
// and 1 and leaves copy 0 idle.
TEST_F(PoolingTest, DestroyPoolTakesCopiesFromTheTopAndKeepsThePool) {
  std::vector<Ref<Spark>> copies;
  for (int i = 0; i < 3; ++i) copies.push_back(Take());
  for (auto& c : copies) PoolingManager::ReturnObject(c.get());
  PoolingManager::DestroyPool(spark, 2);
  Frames(1);
  EXPECT_TRUE(copies[0]);
  EXPECT_FALSE(copies[1]);
  EXPECT_FALSE(copies[2]);
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 1);
  // Asking for more than is idle logs an error but still destroys what there is, so the size goes
  // from 1 to 0.
  PoolingManager::DestroyPool(spark, 5);
  EXPECT_TRUE(eng::Log::Contains("Cannot destroy 5 copies of 'Spark': 1 are idle", eng::LogLevel::Error));
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 0);
  // The pool is empty at this point, so Take builds a new copy and its return gives the call
  // without an amount one idle copy to destroy.
  PoolingManager::ReturnObject(Take());
  PoolingManager::DestroyPool(spark);
  Frames(1);
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 0);
  EXPECT_TRUE(PoolingManager::HasPool(spark));
  EXPECT_NE(PoolObject("Spark"), nullptr);
  EXPECT_TRUE(PoolObject("Spark")->children().empty());
}

TEST_F(PoolingTest, FaultsAreLoggedAndAnsweredSafely) {
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* error;  // expected error fragment; null: none
  };
  Object* plain = engine().CreateObject("Loose");
  auto* marker = plain->AddComponent<Marker>();
  auto* stranger = engine().CreateObject("Stranger")->AddComponent<Unrelated>();
  // This copy is destroyed up front, so its case hands the manager a pointer to an object that is
  // already on its way out. It has to be ignored without an error line.
  Ref<Spark> destroyed = Take();
  eng::Destroy(&destroyed->gameObject());
  const Case cases[] = {
      {"returning a copy that is not poolable", [&] { PoolingManager::ReturnObject(marker); }, "carries no IPoolable"},
      {"returning an object no pool made", [&] { PoolingManager::ReturnObject(stranger); },
       "not made from a pooled template"},
      {"asking for a missing template", [&] { EXPECT_EQ(PoolingManager::GetObject<Spark>(nullptr), nullptr); },
       "missing template"},
      {"asking for a type the copies lack", [&] { EXPECT_EQ(PoolingManager::GetObject<Unrelated>(spark), nullptr); },
       "does not carry the requested component"},
      {"returning a destroyed copy", [&] { PoolingManager::ReturnObject(destroyed.Raw()); }, nullptr},
      {"destroying a pool that does not exist",
       [&] { PoolingManager::DestroyPool(eng::Resources::LoadTemplate("Test/Plain"), 1); }, nullptr},
  };
  for (auto& c : cases) {
    // The log is emptied before each act, so an error can only come from the case being run and a
    // null error really means that nothing was logged.
    eng::Log::Clear();
    c.act();
    if (c.error) {
      EXPECT_TRUE(eng::Log::Contains(c.error, eng::LogLevel::Error)) << c.what;
    } else {
      EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u) << c.what;
    }
  }
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 0) << "nothing was pushed by any of them";
  // The refused component's object was not moved under a pool object either.
  EXPECT_EQ(plain->parent(), nullptr);
}

// A stored component of another type gives null and an error, while an empty container gives null
// silently.
TEST_F(PoolingTest, AContainerPoolsACopyAndHandsBackItsStoredComponent) {
  const Prefab* boxed = eng::Resources::LoadTemplate("Test/Boxed");
  auto* box = PoolingManager::GetObject<PoolableComponentContainer>(boxed);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetStoredComponent<Marker>(), box->gameObject().GetComponent<Marker>());
  EXPECT_EQ(box->GetStoredComponent<Spark>(), nullptr);
  EXPECT_TRUE(eng::Log::Contains("is not of the requested type", eng::LogLevel::Error));
  // Marker is not poolable itself. The return works because the container on the same object is,
  // whereas the lone Marker in the fault test is refused.
  PoolingManager::ReturnObject(box->GetStoredComponent<Marker>());  // any component of the copy will do
  EXPECT_EQ(PoolingManager::GetPoolSize(boxed), 1);
  // The copy is idle in its pool now but still alive, so the container can be changed and asked
  // again.
  box->component = nullptr;
  eng::Log::Clear();
  EXPECT_EQ(box->GetStoredComponent<Marker>(), nullptr);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

// The idle copy hangs under the persistent "Pools" object and outlives the reload. The other hangs
// under Board, which belongs to the scene and is destroyed with it. The last take shows that the
// pool still knows its idle copy.
TEST_F(PoolingTest, IdleCopiesSurviveASceneReloadAndCopiesInTheSceneDoNot) {
  engine().LoadSceneNow();
  Ref<Spark> idle = Take();
  Ref<Spark> inScene = PoolingManager::GetObject<Spark>(spark, &engine().CreateObject("Board")->transform());
  PoolingManager::ReturnObject(idle.get());
  engine().LoadScene(0);
  Frames(1);
  EXPECT_TRUE(idle);
  EXPECT_FALSE(inScene);
  EXPECT_EQ(Take(), idle.get());
}

// --- the launch fill ---

TEST(PoolingLaunch, FillsThePoolsOfTheSettingsAssetInOrder) {
  // The plain fixture is used because PoolingTest would initialise the manager in its constructor.
  // Here the templates, the settings file and the resource root must all be in place before
  // Initialize runs.
  testing_support::EngineFixture fx;
  RegisterTestTemplates();
  std::filesystem::create_directories(fx.dir() / "Pooling System");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the manager reads the file.
  std::ofstream(fx.dir() / "Pooling System" / "Settings.json") << R"({"poolsSettings": [
      {"original": "Test/Spark", "amount": 3},
      {"original": "Test/Plain", "amount": 2},
      {"original": "Test/Missing", "amount": 1},
      {"original": "Test/Boxed", "amount": 1}]})";
  eng::Resources::SetRoot(fx.dir().string());
  PoolingManager::Initialize();
  const Prefab* spark = eng::Resources::LoadTemplate("Test/Spark");
  const Prefab* plain = eng::Resources::LoadTemplate("Test/Plain");
  EXPECT_EQ(PoolingManager::GetPoolSize(spark), 3);
  EXPECT_EQ(PoolingManager::GetPoolSize(eng::Resources::LoadTemplate("Test/Boxed")), 1);
  EXPECT_EQ(PoolingManager::GetPoolSize(plain), 0);
  EXPECT_TRUE(eng::Log::Contains("Copies of 'Plain' cannot be pooled", eng::LogLevel::Error));
  EXPECT_TRUE(eng::Log::Contains("Template 'Test/Missing' is not registered", eng::LogLevel::Error));
  Object* pools = fx.engine().Find("Pools");
  // Spark, Plain and Boxed each get a pool object, in the order of the asset, although Plain's
  // pool stays empty. The missing template gets none, hence three children for four entries.
  ASSERT_EQ(pools->children().size(), 3u);
  EXPECT_EQ(pools->children()[0]->name(), "Spark");
  for (Object* copy : pools->children()[0]->children()) {
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_EQ(copy->GetComponent<Spark>()->OriginalTemplate(), spark);
  }
  // The rejected Plain copy is only gone after a frame, so its pool object is checked for children
  // afterwards.
  fx.Frames(1);
  EXPECT_EQ(pools->children()[1]->children().size(), 0u) << "the copy that could not be pooled is gone";
  // The root is shared by the whole process, so it is set back for the tests that run later.
  eng::Resources::SetRoot(RINGMERGE_RESOURCE_DIR);
}

// One amount outside the range rejects the whole asset, so Settings() is null. The "Pools" object
// is still created.
TEST(PoolingLaunch, ABrokenSettingsAssetLeavesNoPools) {
  testing_support::EngineFixture fx;
  std::filesystem::create_directories(fx.dir() / "Pooling System");
  std::ofstream(fx.dir() / "Pooling System" / "Settings.json")
      << R"({"poolsSettings": [{"original": "x", "amount": -1}]})";
  eng::Resources::SetRoot(fx.dir().string());
  PoolingManager::Initialize();
  EXPECT_EQ(PoolingManager::Settings(), nullptr);
  EXPECT_TRUE(eng::Log::Contains("'amount' is -1, outside 0 to 10000", eng::LogLevel::Error));
  EXPECT_NE(fx.engine().Find("Pools"), nullptr);
  eng::Resources::SetRoot(RINGMERGE_RESOURCE_DIR);
}

}  // namespace
