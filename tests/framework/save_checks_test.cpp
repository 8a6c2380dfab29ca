// Numbers loaded from the store under the key table's keys: what is not finite or out of range
// never reaches the managers.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Utilities/Constants/OrvaneSaveKeyTable.h"
#include "support/test_support.h"

namespace {

using eng::KvStore;
using eng::KvValue;
using Orvane::SaveManager;

// Checks what SaveManager::Load returns for stored numbers that its key table accepts or rejects,
// and which rule the table finds for a key. Each row writes its value straight into the default
// store and reads it back through the manager, then compares the result and the error lines with
// what the row expects. The store lives in the test's own folder and is closed after each test,
// before another one points it elsewhere.
struct SaveChecksTest : ::testing::Test, testing_support::EngineFixture {
  SaveChecksTest() { KvStore::SetDataDir(dir().string()); }
  ~SaveChecksTest() override { KvStore::CloseDefault(); }
};

TEST_F(SaveChecksTest, NonFiniteAndOutOfRangeNumbersAreReplacedWithOneErrorLineNamingTheKey) {
  const float nanf = std::numeric_limits<float>::quiet_NaN(), inff = std::numeric_limits<float>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // The rows show two kinds of replacement. A number that is not finite gives the default, as
  // OV_LTO does with 5e10 for NaN and for infinity. A finite one outside the range gives the
  // nearest bound: -1 under OV_LTO becomes 0, and INT_MAX under CylinderValue becomes 30.
  struct Case {
    const char* key;
    KvValue stored;
    // Its type picks the Load overload below, so stored, def and loaded hold the same type in
    // every row.
    KvValue def;
    KvValue loaded;
    bool error;
  } cases[] = {
      {"OV_CA", nanf, 0.f, 0.f, true},           {"OV_CA", inff, 0.f, 0.f, true},
      {"OV_CA", -inff, 0.f, 0.f, true},          {"OV_CA", -3e38f, 0.f, 0.f, true},
      {"OV_CA", FLT_MAX, 0.f, FLT_MAX, false},   {"OV_CA", 12.5f, 0.f, 12.5f, false},
      {"GamePlayTime", -1.f, 0.f, 0.f, true},    {"LastMergeTime", nanf, 0.f, 0.f, true},
      {"OV_LTO", nan, 5e10, 5e10, true},         {"OV_LTO", inf, 5e10, 5e10, true},
      {"OV_LTO", -1.0, 5e10, 0.0, true},         {"OV_LTO", 6e10, 5e10, 6e10, false},
      {"Score", INT_MAX, 0, INT_MAX, false},     {"Score", -5, 0, 0, true},
      {"BestScore", INT_MIN, 0, 0, true},        {"OV_S", -1, 0, 0, true},
      {"CylinderValue", INT_MAX, 1, 30, true},   {"CylinderValue", 0, 1, 1, true},
      {"CylinderValue", 30, 1, 30, false},       {"Level", INT_MIN, 0, INT_MIN, false},
      {"Level", INT_MAX, 0, INT_MAX, false},     {"OV_UP_speed", -3, 0, 0, true},  // a key under a prefix
      {"StatsMerges", -5, 0, 0, true},           {"StatsRunsLost", INT_MAX, 0, INT_MAX, false},
      {"StatsHighestValue", 31, 0, 30, true},    {"StatsTimePlayed", 1e300, 0.0, 1e15, true},
      {"StatsTimePlayed", nan, 0.0, 0.0, true},  {"StatsTimePlayed", 3725.5, 0.0, 3725.5, false},
      {"SomeoneElses", -7, 0, -7, false},  // keys outside the table stay free
      {"SomeoneElsesF", nanf, 0.f, nanf, false},
  };
  for (const Case& c : cases) {
    // Cleared for each row, because the counts below are meant for this row's load only.
    eng::Log::Clear();
    // Saved through the store itself, so that the value arrives unchanged and only the load is
    // tested.
    ASSERT_TRUE(KvStore::Default().Save(c.key, c.stored));
    KvValue got;
    switch (eng::KvTypeOf(c.def)) {
      case eng::KvType::Int: got = SaveManager::Load(c.key, std::get<int>(c.def)); break;
      case eng::KvType::Float: got = SaveManager::Load(c.key, std::get<float>(c.def)); break;
      case eng::KvType::Double: got = SaveManager::Load(c.key, std::get<double>(c.def)); break;
      default: FAIL();
    }
    const std::string what = std::string(c.key) + " stored as " +
                             std::visit(
                                 [](auto v) {
                                   // The visitor must compile for every type a KvValue can hold,
                                   // also those std::to_string does not take.
                                   if constexpr (std::is_arithmetic_v<decltype(v)>) return std::to_string(v);
                                   return std::string("?");
                                 },
                                 c.stored);
    // NaN is not equal to itself, so the row that expects it back cannot use EXPECT_EQ.
    if (std::holds_alternative<float>(c.loaded) && std::isnan(std::get<float>(c.loaded)))
      EXPECT_TRUE(std::isnan(std::get<float>(got))) << what;
    else EXPECT_EQ(got, c.loaded) << what;
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), c.error ? 1u : 0u) << what;
    if (c.error) {
      EXPECT_TRUE(eng::Log::Contains(std::string("'") + c.key + "'", eng::LogLevel::Error)) << what;
      eng::Log::Clear();
      switch (eng::KvTypeOf(c.def)) {  // another reader of the same value at launch
        case eng::KvType::Int: SaveManager::Load(c.key, std::get<int>(c.def)); break;
        case eng::KvType::Float: SaveManager::Load(c.key, std::get<float>(c.def)); break;
        default: SaveManager::Load(c.key, std::get<double>(c.def)); break;
      }
      // Reported once means once per stored value, not per key: OV_CA appears with NaN and then
      // with infinity, and each of these rows expects its own line.
      EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u) << what << ": reported once";
    }
  }
}

TEST(SaveKeyTable, PrefixesAndPackNamesFindTheirRuleExactKeysWin) {
  using Orvane::SaveKeyTable;
  // Ocean is only a pack name, while Level is a table key as well. Names are matched with their
  // case, which is why "ocean" finds no rule.
  const std::vector<std::string> packs = {"Ocean", "Level"};
  struct Case {
    const char* key;
    bool found;
    eng::KvType type;
  } cases[] = {
      {"OV_UP_speed", true, eng::KvType::Int},
      {"OV_UPLS_speed", true, eng::KvType::Bool},
      {"OV_UP_", false, eng::KvType::Int},  // a prefix alone names no upgrade
      {"Ocean", true, eng::KvType::Bool},
      {"Level", true, eng::KvType::Int},  // a pack named like a table key does not retype it
      {"ocean", false, eng::KvType::Bool},
      {"Sunset", false, eng::KvType::Bool},
  };
  for (const Case& c : cases) {
    const auto* rule = SaveKeyTable::Find(c.key, packs);
    ASSERT_EQ(rule != nullptr, c.found) << c.key;
    // In rows that expect no rule the type is just a filler and is not compared.
    if (rule) {
      EXPECT_EQ(rule->type, c.type) << c.key;
    }
  }
}

}  // namespace
