/*
 * Checks the functions behind the dump and set commands, called directly on a key-value store in a
 * temporary folder, with expected results of 0 for done, 1 for a store that cannot be opened and 2
 * for refused input. StoreSet parses text into a typed value, and the tests read it back through
 * KvStore or as JSON through DumpStore. The tests of a process share KvStore::Default(), so the
 * fixture must point it at a fresh folder before a test uses it. Two tests cross process
 * boundaries: one inspects what the real game binary stored, the other reads what a killed child
 * wrote.
 */
#include "app/store_tools.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using eng::KvStore;
using eng::KvValue;
using ringmerge::app::DumpStore;
using ringmerge::app::StoreSet;

// prefix followed by i, e.g. "k12".
std::string NumberedKey(const char* prefix, size_t i) {
  std::string key = prefix;
  key += std::to_string(i);
  return key;
}

// Clearing the log in the constructor matters as much as setting the folder: the log is shared by
// the whole process, and a test that counts errors must not see those of an earlier test. Echo is
// off because some tests provoke failures on purpose.
class StoreToolsTest : public ::testing::Test {
 protected:
  StoreToolsTest() : dir_("store-tools") {
    eng::Log::SetEchoToStderr(false);
    eng::Log::Clear();
    KvStore::SetDataDir(dir_.string());
  }
  // A destructor's body runs before the members are destroyed, so the store leaves this folder
  // while dir_ still exists.
  ~StoreToolsTest() override { KvStore::SetDataDir(""); }

  // The dump as parsed JSON, with the raw text kept for order and formatting checks.
  nlohmann::json Dump(std::string* text = nullptr) {
    // EXPECT is used rather than ASSERT because a gtest ASSERT can only return from a void
    // function. With exceptions off in parse, malformed text yields a discarded value instead of a
    // throw, so a caller that needs an object checks is_object() first.
    std::ostringstream out, err;
    EXPECT_EQ(DumpStore(out, err), 0) << err.str();
    if (text) *text = out.str();
    return nlohmann::json::parse(out.str(), nullptr, false);
  }

  testing_support::TempDir dir_;
};

TEST_F(StoreToolsTest, StoreSetWritesWellFormedValuesAndRejectsTheRest) {
  struct Case {
    const char* type;
    const char* value;
    std::optional<KvValue> stored;  // nullopt: rejected with exit code 2
  };
  // Limits are tried from both sides: 2147483647 fits an int and 2147483648 is one too many; 1e39
  // exceeds FLT_MAX, about 3.4e38, and 1e309 exceeds the largest double, about 1.8e308. Empty text
  // is refused for bool and int but is a valid int[] with no elements, while an empty element, as
  // in "1,,2" or "1,", is refused.
  const Case cases[] = {
      {"bool", "true", true},
      {"bool", "false", false},
      {"bool", "1", true},
      {"bool", "0", false},
      {"bool", "yes", std::nullopt},
      {"bool", "TRUE", std::nullopt},
      {"bool", "2", std::nullopt},
      {"bool", "", std::nullopt},
      {"int", "42", 42},
      {"int", "-2147483648", INT_MIN},
      {"int", "+2147483647", INT_MAX},
      {"int", " 7 ", 7},
      {"int", "2147483648", std::nullopt},
      {"int", "4.5", std::nullopt},
      {"int", "12abc", std::nullopt},
      {"int", "0x10", std::nullopt},
      {"int", "", std::nullopt},
      {"float", "0.1", 0.1f},
      {"float", "100", 100.f},
      {"float", "-1e-3", -1e-3f},
      {"float", "3.4028235e38", FLT_MAX},
      {"float", "1e39", std::nullopt},
      {"float", "nan", std::nullopt},
      {"float", "inf", std::nullopt},
      {"float", "1.5f", std::nullopt},
      {"float", "1,5", std::nullopt},
      {"double", "0.1", 0.1},
      {"double", "-1e308", -1e308},
      {"double", "1e309", std::nullopt},
      {"double", "--1", std::nullopt},
      {"int[]", "", std::vector<int>{}},
      {"int[]", "7", std::vector<int>{7}},
      {"int[]", "1,2,-1", std::vector<int>{1, 2, -1}},
      {"int[]", " 1, 2 ,3 ", std::vector<int>{1, 2, 3}},
      {"int[]", "1,,2", std::nullopt},
      {"int[]", "1,", std::nullopt},
      {"int[]", ",", std::nullopt},
      {"int[]", "1;2", std::nullopt},
      {"int[]", "1,2147483648", std::nullopt},
      {"integer", "1", std::nullopt},
      {"Int", "1", std::nullopt},
      {"int []", "1", std::nullopt},
      {"", "1", std::nullopt},
  };
  // Every case gets a key of its own, k0, k1 and so on, so the check that a refused value left no
  // key cannot trip over a value an earlier case wrote.
  size_t n = 0;
  for (const Case& c : cases) {
    std::string key = NumberedKey("k", n++);
    SCOPED_TRACE(std::string(c.type) + " '" + c.value + "'");
    std::ostringstream err;
    int code = StoreSet(key, c.type, c.value, err);
    KvStore& store = KvStore::Default();
    if (!c.stored) {
      EXPECT_EQ(code, 2);
      // An unknown type is reported before the value matters: "integer" with "1" must quote
      // 'integer', while "int" with "4.5" must quote '4.5'.
      std::string named = !eng::KvTypeFromName(c.type) ? c.type : c.value;  // what the message must name
      EXPECT_NE(err.str().find("'" + named + "'"), std::string::npos) << err.str();
      EXPECT_FALSE(store.Exists(key)) << "nothing written";
      continue;
    }
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    ASSERT_EQ(store.TypeOf(key), eng::KvTypeOf(*c.stored));
    auto entries = store.All();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const eng::KvEntry& e) { return e.key == key; });
    // ASSERT, since the next line dereferences the iterator and a missing key would make it end().
    ASSERT_NE(it, entries.end());
    EXPECT_EQ(it->value, *c.stored);
  }

  std::ostringstream err;
  EXPECT_EQ(StoreSet("", "int", "1", err), 2) << "an empty key is a slip on the command line";
  EXPECT_FALSE(KvStore::Default().Exists(""));
}

TEST_F(StoreToolsTest, StoreSetRefusesATypeThatContradictsTheKeyTable) {
  struct Case {
    const char* key;
    const char* type;
    const char* value;
    // Rows run in order on one store, so a later row meets what earlier ones wrote. Unlisted is
    // written as int and then as float, and the second write must change the stored type too.
    const char* expected;  // the type the message names; nullptr: written
  } cases[] = {
      {"OV_CA", "int", "5", "float"},
      {"OV_CA", "float", "5", nullptr},
      {"Level", "double", "3", "int"},
      {"Slice", "int", "3", "int[]"},
      {"NewGame", "int", "0", "bool"},
      {"OV_LTO", "float", "1", "double"},
      {"OV_UP_speed", "bool", "1", "int"},  // a key under an upgrade prefix
      {"OV_UPLS_speed", "int", "1", "bool"},
      {"OV_UPLS_speed", "bool", "1", nullptr},
      {"Ocean", "int", "1", "bool"},  // a colour pack's ownership flag, named in the pack list
      {"Ocean", "bool", "true", nullptr},
      {"Unlisted", "int", "1", nullptr},  // keys of no one stay free
      {"Unlisted", "float", "1", nullptr},
      {"StatsMerges", "double", "3", "int"},
      {"StatsRunsStarted", "float", "1", "int"},  // the statistics
      {"StatsRunsLost", "bool", "1", "int"},
      {"StatsHighestValue", "int[]", "1", "int"},
      {"StatsTimePlayed", "float", "1", "double"},
      {"StatsTimePlayed", "double", "1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.type);
    std::ostringstream err;
    // Taken before the call because rows share keys: a refusal must leave the key present or
    // absent, just as it found it.
    const bool existed = KvStore::Default().Exists(c.key);
    const int code = StoreSet(c.key, c.type, c.value, err);
    if (c.expected) {
      EXPECT_EQ(code, 2);
      EXPECT_NE(err.str().find(std::string("holds ") + c.expected), std::string::npos) << err.str();
      EXPECT_EQ(KvStore::Default().Exists(c.key), existed) << "nothing written";
    } else {
      EXPECT_EQ(code, 0) << err.str();
      EXPECT_EQ(KvStore::Default().TypeOf(c.key), eng::KvTypeFromName(c.type));
    }
  }
}

// Every key a game stores is in the key table with the type it is stored with: after play
// (runs, merges, losses, a purchase, the settings drawer, a leave), --store-set refuses each
// key under any other type. A key the game began to store without a row here would be free.
TEST_F(StoreToolsTest, EveryKeyAPlayedGameStoresIsInTheKeyTableUnderItsType) {
  // std::system waits for the game to exit, so the dump further down reads what both runs left in
  // the folder.
  const std::string game = std::string(RINGMERGE_BINARY) + " --headless --data-dir '" + dir_.string() + "' ";
  ASSERT_EQ(std::system((game + "--autoplay --games 3 --seed 2 >/dev/null 2>&1").c_str()), 0);
  const fs::path script = dir_ / "session.txt";
  std::ofstream(script) << "press Colors\nframes 40\npress Pack 1\nframes 30\npress Back\nframes 40\n"
                           "press Play\nframes 30\ntap\nframes 60\npress Settings\nframes 40\npress Vibration\n"
                           "frames 10\nfocus-lost\nfocus-gained\nquit\n";
  ASSERT_EQ(std::system((game + "--script '" + script.string() + "' >/dev/null 2>&1").c_str()), 0);
  const nlohmann::json store = Dump();
  ASSERT_TRUE(store.is_object());
  // The loop below would pass on an empty store without checking anything; this floor shows that
  // the two runs really stored their keys.
  ASSERT_GE(store.size(), 20u) << store.dump();
  for (const auto& [key, entry] : store.items()) {
    SCOPED_TRACE(key);
    const std::string own = entry["type"];
    // The probe type must differ from the key's own, so int keys are tried as bool and all others
    // as int. The value "1" is well formed for both, which leaves the key table as the only ground
    // for a refusal.
    const char* other = own == "int" ? "bool" : "int";
    std::ostringstream err;
    EXPECT_EQ(StoreSet(key, other, "1", err), 2) << "the key table has no row for it";
    EXPECT_NE(err.str().find("holds " + own), std::string::npos) << err.str();
  }
}

TEST_F(StoreToolsTest, DumpIsSortedTypedJsonWhoseFloatsReadBackExactly) {
  // Values where short printing is most likely to lose a bit: 16777216 is 2^24, above which floats
  // are 2 apart, so 16777218 is its direct neighbour; nextafter gives the first float above 1;
  // denorm_min is the smallest positive float.
  const float floats[] = {0.1f,
                          1.f / 3.f,
                          100.f,
                          16777216.f,
                          16777218.f,
                          FLT_MAX,
                          FLT_MIN,
                          std::numeric_limits<float>::denorm_min(),
                          -2.5e-38f,
                          0.3f,
                          std::nextafter(1.f, 2.f)};
  KvStore& store = KvStore::Default();
  for (size_t i = 0; i < std::size(floats); ++i) store.SaveFloat(NumberedKey("f", i), floats[i]);
  // NaN has no JSON number and is expected as null. It stays out of the floats array because it
  // could not go back in: StoreSet refuses "nan".
  store.SaveFloat("f.nan", std::numeric_limits<float>::quiet_NaN());
  store.SaveInt("b", 1);
  store.SaveInt("B", 2);
  store.SaveInt("_", 3);
  store.SaveBool("NewGame", true);
  store.SaveDouble("OV_LTO", 63871234567.125);
  store.SaveIntArray("Slice", {-1, 2, 0});
  store.SaveIntArray("empty", {});
  store.SaveInt("quote\"new\nline", 4);
  store.SaveInt("bad\xff utf8", 5);

  std::string text;
  nlohmann::json j = Dump(&text);
  ASSERT_TRUE(j.is_object()) << text;
  // Order is checked in the raw text, since nlohmann::json sorts object keys itself and would hide
  // a wrong order. The order is by byte: B is 0x42, N 0x4E, the underscore 0x5F and b 0x62.
  EXPECT_LT(text.find("\"B\""), text.find("\"NewGame\""));
  EXPECT_LT(text.find("\"NewGame\""), text.find("\"_\""));
  EXPECT_LT(text.find("\"_\""), text.find("\"b\""));
  EXPECT_EQ(j["NewGame"], (nlohmann::json{{"type", "bool"}, {"value", true}}));
  EXPECT_EQ(j["b"], (nlohmann::json{{"type", "int"}, {"value", 1}}));
  EXPECT_EQ(j["OV_LTO"], (nlohmann::json{{"type", "double"}, {"value", 63871234567.125}}));
  EXPECT_EQ(j["Slice"], (nlohmann::json{{"type", "int[]"}, {"value", {-1, 2, 0}}}));
  EXPECT_EQ(j["empty"], (nlohmann::json{{"type", "int[]"}, {"value", nlohmann::json::array()}}));
  EXPECT_EQ(j["f.nan"], (nlohmann::json{{"type", "float"}, {"value", nullptr}}));
  EXPECT_EQ(j["quote\"new\nline"]["value"], 4);
  // The byte 0xFF cannot occur in UTF-8, so the dump must replace it with U+FFFD, the bytes EF BF
  // BD, to remain valid JSON.
  EXPECT_EQ(j["bad\xef\xbf\xbd utf8"]["value"], 5);
  // Widened to double, 0.1f would print as 0.10000000149011612.
  EXPECT_EQ(j["f0"]["value"].dump(), "0.1") << "0.1f prints as 0.1, not as its widened double";

  // Every float as printed goes back in through --store-set unchanged.
  for (size_t i = 0; i < std::size(floats); ++i) {
    std::string key = NumberedKey("f", i);
    SCOPED_TRACE(key);
    ASSERT_EQ(j[key]["type"], "float");
    std::string printed = j[key]["value"].dump();
    std::ostringstream err;
    ASSERT_EQ(StoreSet(key + ".again", "float", printed, err), 0) << printed << ": " << err.str();
    // None of the floats is 0, so falling back to the default for a missing key would fail the
    // comparison below.
    float back = KvStore::Default().LoadFloat(key + ".again", 0.f);
    EXPECT_EQ(std::memcmp(&back, &floats[i], sizeof back), 0) << printed;
  }
}

TEST_F(StoreToolsTest, ValueSetByAProcessKilledRightAfterIsReadByTheNext) {
  KvStore::CloseDefault();  // the child must not inherit an open connection
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    std::ostringstream err;
    int a = StoreSet("Level", "int", "12", err);
    int b = StoreSet("Slice", "int[]", "1,2,-1", err);
    // A failed call shows in the exit code: a first call returning 2 gives 12. That stays apart
    // from the 1 below, reached only if the kill did not end the child. _exit also keeps the child
    // from running the parent's test teardown and destructors.
    if (a != 0 || b != 0) _exit(10 + a + b);
    kill(getpid(), SIGKILL);  // no destructor, no close, no checkpoint
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child exit status " << status;

  nlohmann::json j = Dump();
  EXPECT_EQ(j["Level"], (nlohmann::json{{"type", "int"}, {"value", 12}}));
  EXPECT_EQ(j["Slice"], (nlohmann::json{{"type", "int[]"}, {"value", {1, 2, -1}}}));
  // Counts this process only, as the child logged into its own copy of memory; reopening after the
  // kill must not log an error.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
}

TEST_F(StoreToolsTest, ToolsFailWithExitCodeOneWhenTheStoreCannotBeOpened) {
  // A regular file as a parent folder makes the path unusable even for root, whom permission bits
  // would not stop.
  std::ofstream(dir_ / "plain-file") << "x";
  KvStore::SetDataDir((dir_ / "plain-file" / "data").string());
  std::ostringstream out, err;
  EXPECT_EQ(DumpStore(out, err), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find("cannot open"), std::string::npos);
  std::ostringstream err2;
  // Key, type and value are all acceptable here, so the result is 1 for the store and not 2 for
  // the input.
  EXPECT_EQ(StoreSet("Level", "int", "3", err2), 1) << "a value kept only in memory is not written";
  EXPECT_NE(err2.str().find("cannot open"), std::string::npos);
}

}  // namespace
