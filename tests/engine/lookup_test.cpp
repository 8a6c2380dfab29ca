// Component lookups by type (GetComponent and its relatives, FindObjectsOfType): the engine keeps
// what it found between calls, and every answer must be the one a fresh search gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/test_support.h"

using namespace eng;

namespace {

// Checks the engine's component lookups against plain searches that keep nothing between calls.
// The first test changes a small tree of objects step by step and, after every step, compares the
// per-object and parent lookups with a dynamic_cast walk over the components as they stand. Since
// the same questions are asked each time, an answer wrongly kept from an earlier step shows up as
// a mismatch. The second test does the same for engine-wide searches, with expected names written
// out by hand because inactive objects and creation order matter there.
struct Shape : Component {};
struct Round : Shape {};
struct Plain : Component {};
// An interface that is not a Component: reached by a cross cast.
struct Tagged {
  virtual ~Tagged() = default;
};
// One component that must turn up under Shape, Round and Tagged alike, though Tagged is no base of
// Component.
struct TaggedRound : Round, Tagged {};

// What a search over the object's components as they stand gives.
template <class T>
std::vector<T*> Fresh(const Object& o) {
  std::vector<T*> out;
  // A destroyed component can stay in this list until a frame has run, hence the IsAlive check.
  for (auto& c : o.components())
    if (c->IsAlive())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}
template <class T>
T* FreshInParent(const Object& o) {
  // Starts at the object itself, so its own match wins over an ancestor's; activity is not looked
  // at.
  for (const Object* p = &o; p; p = p->parent())
    if (auto all = Fresh<T>(*p); !all.empty()) return all.front();
  return nullptr;
}

template <class T>
void ExpectAgrees(const Object& o, const std::string& step) {
  // Whole vectors are compared, so order and identity count as well as number; with no match the
  // single lookup must give null.
  const auto fresh = Fresh<T>(o);
  EXPECT_EQ(o.GetComponents<T>(), fresh) << step << " on " << o.name();
  EXPECT_EQ(o.GetComponent<T>(), fresh.empty() ? nullptr : fresh.front()) << step << " on " << o.name();
  EXPECT_EQ(o.GetComponentInParent<T>(), FreshInParent<T>(o)) << step << " on " << o.name();
}

class LookupTest : public ::testing::Test, protected testing_support::EngineFixture {
 protected:
  void ExpectAllAgree(const std::vector<Object*>& objects, const std::string& step) {
    for (Object* o : objects) {
      ExpectAgrees<Shape>(*o, step);
      ExpectAgrees<Round>(*o, step);
      ExpectAgrees<Plain>(*o, step);
      ExpectAgrees<Tagged>(*o, step);
    }
  }
};

TEST_F(LookupTest, LookupsOnAnObjectAnswerAsAFreshSearchThroughEveryChangeOfItsComponents) {
  Object* root = engine().CreateObject("root");
  Object* a = engine().CreateObject("a", root);
  Object* b = engine().CreateObject("b");
  Object* leaf = engine().CreateObject("leaf", a);
  const std::vector<Object*> all{root, a, b, leaf};
  // Filled in by one step and used by later ones, so the lambdas capture them by reference.
  Round* firstRound = nullptr;
  Plain* plainOnA = nullptr;

  struct Step {
    const char* name;
    std::function<void()> run;
  };
  // The steps build on each other and must run in this order.
  const Step steps[] = {
      {"nothing added yet", [] {}},
      {"a Plain added", [&] { plainOnA = a->AddComponent<Plain>(); }},
      {"a Round, a Shape and a TaggedRound added",
       [&] {
         firstRound = a->AddComponent<Round>();
         a->AddComponent<Shape>();
         a->AddComponent<TaggedRound>();
         root->AddComponent<TaggedRound>();
       }},
      {"the first Round destroyed (gone at once)", [&] { engine().Destroy(firstRound); }},
      {"the destroyed Round freed (the later ones move up)", [&] { Frames(1); }},
      {"the Plain before them destroyed and freed",
       [&] {
         engine().Destroy(plainOnA);
         Frames(1);
       }},
      {"a Round added while the Shapes are visited",
       [&] {
         // At this point a holds a Shape and a TaggedRound, so two visits are due; the Round added
         // on the first would make a third. Returning false lets the visit go on.
         int visited = 0;
         a->ForEachComponent<Shape>([&](Shape*) {
           if (visited++ == 0) a->AddComponent<Round>();
           return false;
         });
         EXPECT_EQ(visited, 2) << "the one added during the visit is not visited";
       }},
      {"the leaf moved under b", [&] { leaf->SetParent(b); }},
      {"a Round on b", [&] { b->AddComponent<Round>(); }},
      {"b disabled and its Round disabled (lookups ignore both)",
       [&] {
         b->SetActive(false);
         b->GetComponent<Round>()->SetEnabled(false);
       }},
      {"more components than a mask holds",
       [&] {
         // Rounds fall on i = 0, 3, ..., 69, giving 24 among 46 Plains, so matches lie along the
         // whole range. Destroying the first makes the one from i = 3 the answer.
         for (int i = 0; i < 70; ++i) {
           if (i % 3 == 0) leaf->AddComponent<Round>();
           else leaf->AddComponent<Plain>();
         }
         engine().Destroy(leaf->GetComponent<Round>());
       }},
      {"the extra components freed", [&] { Frames(1); }},
      {"a destroyed (its components gone at once)", [&] { engine().Destroy(a); }},
  };
  for (const Step& s : steps) {
    s.run();
    ExpectAllAgree(all, s.name);
  }
  // No frame has run since a was destroyed, so the pointer can still be asked.
  EXPECT_EQ(a->GetComponent<Shape>(), nullptr);
  EXPECT_NE(root->GetComponent<Tagged>(), nullptr);
}

TEST_F(LookupTest, FindObjectsOfTypeFollowsCreationsDestructionsAndActivityInCreationOrder) {
  // Entries are not removed when their component is destroyed; later code uses only made[1], which
  // is r2 and stays alive.
  std::vector<Round*> made;
  auto add = [&](const std::string& name) {
    made.push_back(engine().CreateObject(name)->AddComponent<Round>());
    return made.back();
  };
  auto names = [](const std::vector<Shape*>& v) {
    std::vector<std::string> n;
    for (auto* s : v) n.push_back(s->name());
    return n;
  };
  using Names = std::vector<std::string>;
  // Asked before any Shape exists, so an empty answer that was kept has to give way once r1
  // appears.
  EXPECT_TRUE(engine().FindObjectsOfType<Shape>().empty());
  EXPECT_EQ(engine().FindObjectOfType<Shape>(), nullptr);

  Round* r1 = add("r1");
  add("r2");
  engine().CreateObject("plain")->AddComponent<Plain>();
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r1", "r2"}));

  add("r3");
  engine().Destroy(r1);
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r2", "r3"})) << "destroyed: gone at once";
  Frames(1);
  Round* r4 = add("r4");
  made[1]->gameObject().SetActive(false);
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r3", "r4"}));
  EXPECT_EQ(engine().FindObjectOfType<Shape>()->name(), "r3");
  made[1]->gameObject().SetActive(true);
  // Reactivated, r2 returns to its place by creation, ahead of r3, not to the end.
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r2", "r3", "r4"}));

  // A list first read after frees and adds sees the same.
  engine().Destroy(r4);
  Frames(1);
  add("r5");
  // Round was not searched for before, so this list starts from r2, r3 and r5, while the Shape
  // list has lived through every change.
  EXPECT_EQ(engine().FindObjectsOfType<Round>().size(), 3u);
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r2", "r3", "r5"}));
  EXPECT_EQ(engine().FindObjectsOfType<Tagged>().size(), 0u);
  engine().CreateObject("tagged")->AddComponent<TaggedRound>();
  EXPECT_EQ(engine().FindObjectsOfType<Tagged>().size(), 1u);
  EXPECT_EQ(names(engine().FindObjectsOfType<Shape>()), (Names{"r2", "r3", "r5", "tagged"}));
}

}  // namespace
