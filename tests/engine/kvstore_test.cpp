/*
 * Runs KvStore against real SQLite files in a temporary folder: typed round trips, wrong-type
 * reads, damaged files, failing writes, the choice of data folder, batches and the outbox.
 * Durability is shown by letting one store go out of scope and opening another on the same path,
 * so the inner braces in the tests matter. Write failures are provoked by a size limit on the WAL
 * file. Many checks count or search log lines, so the log has to be empty when a test or a table
 * case starts.
 */
#include "engine/kvstore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/log.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using eng::KvStore;
using eng::KvType;
using eng::KvValue;
using eng::LogLevel;

class KvStoreTest : public ::testing::Test {
 protected:
  // The log is reached through static functions and shared by the whole process, so lines from an
  // earlier test would upset the counts unless cleared here.
  KvStoreTest() : dir_("kvstore"), file_((dir_ / "save.db").string()) {
    eng::Log::SetEchoToStderr(false);
    eng::Log::Clear();
  }

  // Has to stay declared before file_, whose initializer uses it: members are initialized in order
  // of declaration.
  testing_support::TempDir dir_;
  std::string file_;
};

// Loads key with the typed Load that matches v's type, using a default that differs from v.
KvValue LoadLike(const KvStore& s, const std::string& key, const KvValue& v) {
  // A default equal to v would make a failed load look like a good one. A stored int 7 is
  // therefore read with default 8, and any other int with 7.
  switch (eng::KvTypeOf(v)) {
    case KvType::Bool: return s.LoadBool(key, !std::get<bool>(v));
    case KvType::Int: return s.LoadInt(key, std::get<int>(v) == 7 ? 8 : 7);
    case KvType::Float: return s.LoadFloat(key, std::get<float>(v) == 7.f ? 8.f : 7.f);
    case KvType::Double: return s.LoadDouble(key, std::get<double>(v) == 7. ? 8. : 7.);
    case KvType::IntArray: {
      std::vector<int> def =
          std::get<std::vector<int>>(v) == std::vector<int>{7} ? std::vector<int>{8} : std::vector<int>{7};
      return s.LoadIntArray(key, def);
    }
  }
  return {};
}

// Equality that treats NaN as equal to NaN and tells -0.0 from 0.0.
bool SameValue(const KvValue& a, const KvValue& b) {
  // Values of different types are never the same. Returning here also keeps the std::get calls
  // below from throwing.
  if (a.index() != b.index()) return false;
  if (auto* x = std::get_if<float>(&a)) {
    float y = std::get<float>(b);
    // The byte comparison separates -0.0 from 0.0, which == would call equal. Two NaNs match
    // whatever their payload bits, so a changed payload goes unnoticed.
    return (std::isnan(*x) && std::isnan(y)) || std::memcmp(x, &y, sizeof y) == 0;
  }
  if (auto* x = std::get_if<double>(&a)) {
    double y = std::get<double>(b);
    return (std::isnan(*x) && std::isnan(y)) || std::memcmp(x, &y, sizeof y) == 0;
  }
  return a == b;
}

// Gives an empty string for a file that cannot be opened, the same as for an empty file.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole contents. The temporary stream closes at the end of the statement, so the
// bytes are in the file before the caller goes on.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Built once and returned by reference, so the saving and the checking loops walk the same keys in
// the same order.
const std::vector<std::pair<std::string, KvValue>>& EdgeValues() {
  static const std::vector<std::pair<std::string, KvValue>> values = [] {
    std::vector<int> slots(44);
    // Slots 0, 3, 6 and so on hold -1, the others distinct numbers: slot 4 holds 4000012, and the
    // largest, slot 43, holds 43000129, which still fits an int. Slots 1 and 2 are then replaced
    // by the extremes.
    for (int i = 0; i < 44; ++i) slots[i] = i % 3 == 0 ? -1 : i * 1000003;
    slots[1] = INT_MIN;
    slots[2] = INT_MAX;
    return std::vector<std::pair<std::string, KvValue>>{
        {"b.true", true},
        {"b.false", false},
        {"i.zero", 0},
        {"i.min", INT_MIN},
        {"i.max", INT_MAX},
        {"f.tenth", 0.1f},
        {"f.negzero", -0.0f},
        {"f.max", FLT_MAX},
        {"f.denorm", std::numeric_limits<float>::denorm_min()},
        {"f.inf", -std::numeric_limits<float>::infinity()},
        {"f.nan", std::numeric_limits<float>::quiet_NaN()},
        {"d.tenth", 0.1},
        {"d.max", DBL_MAX},
        {"d.denorm", std::numeric_limits<double>::denorm_min()},
        {"d.nan", std::numeric_limits<double>::quiet_NaN()},
        {"a.empty", std::vector<int>{}},
        {"a.one", std::vector<int>{-1}},
        {"a.slots", slots},
    };
  }();
  return values;
}

TEST_F(KvStoreTest, EveryTypeRoundTripsInTheSameAnotherAndAReopenedStore) {
  {
    KvStore writer(file_);
    ASSERT_TRUE(writer.persistent());
    for (auto& [key, v] : EdgeValues()) ASSERT_TRUE(writer.Save(key, v)) << key;
    KvStore reader(file_);  // a second object on the same open file
    for (const KvStore* s : {&writer, &reader})
      for (auto& [key, v] : EdgeValues()) EXPECT_TRUE(SameValue(LoadLike(*s, key, v), v)) << key;
  }
  // Both earlier stores are closed by now, so what is read here comes from the file.
  KvStore reopened(file_);
  for (auto& [key, v] : EdgeValues()) {
    EXPECT_TRUE(SameValue(LoadLike(reopened, key, v), v)) << key;
    EXPECT_EQ(reopened.TypeOf(key), eng::KvTypeOf(v)) << key;
  }
  EXPECT_EQ(reopened.All().size(), EdgeValues().size());
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
}

TEST_F(KvStoreTest, AbsentKeysYieldTheDefaultSilentlyAndStoreNothing) {
  KvStore s(file_);
  // The scalar defaults are all nonzero and the array has three elements, so a load that returned
  // a blank value instead of the default would be noticed.
  EXPECT_TRUE(s.LoadBool("NewGame", true));
  EXPECT_EQ(s.LoadInt("CylinderValue", 1), 1);
  EXPECT_EQ(s.LoadFloat("OV_CA", 2.5f), 2.5f);
  EXPECT_EQ(s.LoadDouble("OV_LTO", 3.25), 3.25);
  EXPECT_EQ(s.LoadIntArray("Slice", {0, 0, 0}), (std::vector<int>{0, 0, 0}));
  for (const char* key : {"NewGame", "CylinderValue", "OV_CA", "OV_LTO", "Slice"}) {
    EXPECT_FALSE(s.Exists(key)) << key;
    EXPECT_EQ(s.TypeOf(key), std::nullopt) << key;
  }
  EXPECT_TRUE(s.All().empty());
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
}

TEST_F(KvStoreTest, ReadingWithAnotherTypeYieldsTheDefaultAndAnErrorLine) {
  KvStore s(file_);
  const std::vector<KvValue> stored = {true, 5, 1.5f, 2.5, std::vector<int>{1, 2}};
  for (auto& v : stored) {
    std::string key = std::string("k.") + eng::KvTypeName(eng::KvTypeOf(v));
    ASSERT_TRUE(s.Save(key, v));
    // Each of the five stored types is read as the other four. With true stored and read as an
    // int, asType is 5, so LoadLike passes 7 as the default and 7 must come back.
    for (auto& asType : stored) {
      if (asType.index() == v.index()) continue;
      SCOPED_TRACE(key + " read as " + eng::KvTypeName(eng::KvTypeOf(asType)));
      // Emptied before each wrong read, so the error line found below belongs to this one.
      eng::Log::Clear();
      KvValue got = LoadLike(s, key, asType);
      EXPECT_FALSE(SameValue(got, asType));  // LoadLike's default, never a converted value
      EXPECT_TRUE(SameValue(got, LoadLike(s, "absent", asType)));
      EXPECT_TRUE(eng::Log::Contains("'" + key + "'", LogLevel::Error));
    }
    EXPECT_TRUE(SameValue(LoadLike(s, key, v), v)) << key << " is untouched by the wrong reads";
  }
  // Saving with another type replaces the type as well.
  ASSERT_TRUE(s.SaveFloat("k.int", 0.5f));
  EXPECT_EQ(s.LoadFloat("k.int", 0.f), 0.5f);
  EXPECT_EQ(s.LoadInt("k.int", -1), -1);
}

TEST_F(KvStoreTest, KeysAreExactBytesAndNeverPartOfTheSql) {
  // The list holds near misses that a lax lookup would merge: case, outer spaces, the empty key,
  // and a key with a NUL inside, which a C string would cut to "a". The % and _ entries are
  // wildcards in an SQL LIKE.
  const std::vector<std::string> keys = {
      "Level",       "level",
      "LEVEL",       "Level ",
      " Level",      "",
      "a",           std::string("a\0b", 3),
      "ключ",        "x'); DROP TABLE kv; --",
      "\"kv\"",      "%",
      "_",           "OV_UP_",
      "OV_UP_speed",
  };
  {
    KvStore s(file_);
    // Each key gets its own number, "Level" 100 and "level" 101, so two keys sharing a row would
    // show up as a wrong value.
    for (size_t i = 0; i < keys.size(); ++i) ASSERT_TRUE(s.SaveInt(keys[i], static_cast<int>(i) + 100));
  }
  KvStore s(file_);
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(s.LoadInt(keys[i], -1), static_cast<int>(i) + 100) << i;
  EXPECT_EQ(s.All().size(), keys.size());
  ASSERT_TRUE(s.Delete("level"));
  EXPECT_TRUE(s.Exists("Level"));
  EXPECT_FALSE(s.Exists("level"));
}

TEST_F(KvStoreTest, DeleteAndDeleteAllAreDurableAndLeaveAUsableStore) {
  {
    KvStore s(file_);
    for (const char* key : {"OV_S", "OV_H", "Level"}) ASSERT_TRUE(s.SaveInt(key, 3));
    EXPECT_TRUE(s.Delete("OV_S"));
    // Deleting a key that is not there counts as success.
    EXPECT_TRUE(s.Delete("never-saved"));
    EXPECT_FALSE(s.Exists("OV_S"));
    EXPECT_EQ(s.LoadInt("OV_S", -1), -1);
    EXPECT_TRUE(s.Exists("OV_H"));
  }
  {
    KvStore s(file_);
    EXPECT_FALSE(s.Exists("OV_S"));
    EXPECT_TRUE(s.Exists("Level"));
    EXPECT_TRUE(s.DeleteAll());
    EXPECT_TRUE(s.All().empty());
  }
  KvStore s(file_);
  EXPECT_TRUE(s.All().empty());
  EXPECT_TRUE(s.SaveInt("Level", 4));
  EXPECT_EQ(s.LoadInt("Level", 0), 4);
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
}

// Ways a save file gets damaged. Each leaves file_ (and maybe companions) for the store to open.
struct Damage {
  const char* name;
  bool corrupt;  // false: the file is to be taken as it is, nothing moved aside
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the path
  // as an argument.
  void (*make)(const std::string& file);
};

// The store is closed on return, so callers can change the file's bytes without an open connection
// in the way.
void MakeStoreWith(const std::string& file, int level) {
  KvStore s(file);
  s.SaveInt("Level", level);
  s.SaveIntArray("Slice", std::vector<int>(3000, 5));  // overflow pages, so truncation cuts into data
}

const Damage kDamages[] = {
    {"garbage bytes", true, [](const std::string& f) { WriteBytes(f, std::string(5000, '\x5a')); }},
    {"text file", true, [](const std::string& f) { WriteBytes(f, "Level=12\nScore=300\n"); }},
    {"truncated store", true,
     [](const std::string& f) {
       MakeStoreWith(f, 12);
       // Keeps the first 4096 bytes whole and cuts the file 100 bytes after them.
       fs::resize_file(f, 4096 + 100);
     }},
    {"header kept, pages overwritten", true,
     [](const std::string& f) {
       MakeStoreWith(f, 12);
       std::string b = Bytes(f);
       // The first 4096 bytes, with the SQLite header, stay as they were, so the file still looks
       // like a database from its start.
       for (size_t i = 4096; i < b.size(); ++i) b[i] = static_cast<char>(i * 7);
       WriteBytes(f, b);
     }},
    {"another program's database", true,
     [](const std::string& f) {
       sqlite3* db = nullptr;
       sqlite3_open(f.c_str(), &db);
       // A sound SQLite file: nothing in it is broken, only its contents show that it is not a
       // store.
       sqlite3_exec(db, "CREATE TABLE players(name TEXT); INSERT INTO players VALUES('x');", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     }},
    {"store of a newer format", true,
     [](const std::string& f) {
       MakeStoreWith(f, 12);
       sqlite3* db = nullptr;
       sqlite3_open(f.c_str(), &db);
       sqlite3_exec(db, "PRAGMA user_version=2", nullptr, nullptr, nullptr);
       sqlite3_close(db);
     }},
    {"garbage with the live WAL of an earlier store", true,
     [](const std::string& f) {
       // The WAL holds a later commit of a valid store; the header still comes from the damaged
       // file. The WAL belongs with it: left behind, it would meet the fresh file of that name.
       std::string other = f + ".other";
       MakeStoreWith(other, 12);
       // Must stay open during the copies below, because SQLite normally removes the WAL when the
       // last connection closes.
       KvStore s(other);
       s.SaveInt("Level", 13);
       fs::copy_file(other + "-wal", f + "-wal");
       fs::copy_file(other + "-shm", f + "-shm");
       WriteBytes(f, std::string(8192, '\x01'));
     }},
    {"keys out of order in a page", true,
     [](const std::string& f) {
       // The structure stays whole; only the order of the keys within the leaf is wrong, so
       // lookups by key go past rows that are there.
       {
         KvStore s(f);
         s.SaveInt("Aaaaa", 1);
         s.SaveInt("Level", 12);
       }
       std::string b = Bytes(f);
       // Both names have five bytes, so the record keeps its size and layout. Zzzzz now stands
       // where Aaaaa was, ahead of Level, though it sorts after it.
       size_t at = b.find("Aaaaa");
       ASSERT_NE(at, std::string::npos);
       b.replace(at, 5, "Zzzzz");
       WriteBytes(f, b);
     }},
    {"zero-length file", false, [](const std::string& f) { WriteBytes(f, ""); }},
};

// Lists main files only. A damaged store set aside together with its -wal and -shm therefore
// counts once.
std::vector<fs::path> CorruptCopies(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.starts_with("save.db.corrupt-") && !name.ends_with("-wal") && !name.ends_with("-shm"))
      out.push_back(e.path());
  }
  return out;
}

TEST_F(KvStoreTest, DamagedFileIsMovedAsideWithItsCompanionsAndAFreshStoreStarts) {
  size_t moved = 0;
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    // Each case starts with no store at all. The copies set aside by earlier cases stay, since the
    // last check counts them.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_ + suffix);
    d.make(file_);
    // The snapshots have to be taken before a store is opened, because opening one moves the
    // damaged files away.
    std::string original = Bytes(file_);
    bool hadWal = fs::exists(file_ + "-wal");
    std::string originalWal = hadWal ? Bytes(file_ + "-wal") : "";
    auto before = CorruptCopies(dir_);
    eng::Log::Clear();

    {
      KvStore s(file_);
      EXPECT_TRUE(s.persistent());
      // Several damaged files held Level 12. Getting the default 0 shows that nothing of them was
      // carried over.
      EXPECT_EQ(s.LoadInt("Level", 0), 0);
      EXPECT_TRUE(s.All().empty());
      EXPECT_TRUE(s.SaveInt("Level", 1));
    }
    EXPECT_EQ(KvStore(file_).LoadInt("Level", 0), 1) << "the fresh store keeps what is saved in it";

    auto after = CorruptCopies(dir_);
    if (!d.corrupt) {
      EXPECT_EQ(after.size(), before.size());
      EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
      continue;
    }
    ASSERT_EQ(after.size(), before.size() + 1) << "one more copy, none overwritten";
    fs::path copy;
    for (auto& p : after)
      if (std::find(before.begin(), before.end(), p) == before.end()) copy = p;
    // Compared inside EXPECT_TRUE, so a failure prints the two sizes and not thousands of raw
    // bytes.
    EXPECT_TRUE(Bytes(copy.string()) == original)
        << copy << " holds " << Bytes(copy.string()).size() << " bytes, not the original " << original.size();
    EXPECT_TRUE(eng::Log::Contains(copy.string(), LogLevel::Error));
    if (hadWal) {
      EXPECT_TRUE(Bytes(copy.string() + "-wal") == originalWal) << "the WAL went along";
    }
    ++moved;
  }
  EXPECT_EQ(CorruptCopies(dir_).size(), moved) << "copies made within one second all kept";
}

TEST_F(KvStoreTest, FailedWriteLogsReturnsFalseAndKeepsTheEarlierValue) {
  KvStore s(file_);
  ASSERT_TRUE(s.SaveInt("Level", 3));

  testing_support::FileSizeLimit limit(file_ + "-wal");
  ASSERT_TRUE(limit.active());
  bool saved = s.SaveIntArray("Slice", std::vector<int>(5000, 1));
  bool overwritten = s.SaveInt("Level", 4);
  // The results are kept in variables until the limit is lifted, so the checks and the later save
  // run without it.
  limit.Lift();

  EXPECT_FALSE(saved);
  EXPECT_FALSE(overwritten);
  EXPECT_TRUE(eng::Log::Contains("could not save 'Slice'", LogLevel::Error));
  EXPECT_EQ(s.LoadInt("Level", 0), 3);
  EXPECT_FALSE(s.Exists("Slice"));
  EXPECT_TRUE(s.SaveInt("Level", 5)) << "the store recovers once there is room";
  EXPECT_EQ(KvStore(file_).LoadInt("Level", 0), 5);
}

TEST_F(KvStoreTest, ARunOfFailedWritesLogsItsStartAndItsEndAndIsCounted) {
  KvStore s(file_);
  ASSERT_TRUE(s.SaveInt("Level", 3));
  testing_support::FileSizeLimit limit(file_ + "-wal");
  ASSERT_TRUE(limit.active());
  int failed = 0;
  for (int i = 0; i < 10; ++i) failed += s.SaveIntArray("Slice", std::vector<int>(5000, i)) ? 0 : 1;
  {
    KvStore::Batch b(s, "purchase");
    s.SaveIntArray("Slice", std::vector<int>(5000, 1));
    EXPECT_FALSE(b.Commit());
  }
  // Read while writes still fail, because the text is empty again after the next successful save.
  const std::string problem = s.problem();
  limit.Lift();

  EXPECT_EQ(failed, 10);
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), 1u) << "one line when saving starts failing";
  EXPECT_NE(problem.find("cannot be written"), std::string::npos) << problem;
  // Lifting the limit does not end the run of failures; the first save that succeeds does.
  EXPECT_TRUE(s.writesFailing());
  ASSERT_TRUE(s.SaveInt("Level", 4));
  EXPECT_EQ(eng::Log::Count(LogLevel::Warning), 1u) << "one line when it works again";
  EXPECT_TRUE(eng::Log::Contains("works again", LogLevel::Warning));
  EXPECT_EQ(s.problem(), "");
  // Ten single saves and one batch make 11: the failed save inside the batch and its failed commit
  // count as one together.
  EXPECT_EQ(s.failedWrites(), 11);
}

TEST_F(KvStoreTest, UnopenableFileLeavesAStoreInMemory) {
  // A regular file in the middle of the path blocks the folder for every user, which removed
  // permissions would not do for root.
  WriteBytes((dir_ / "plain-file").string(), "x");
  KvStore s((dir_ / "plain-file" / "save.db").string());  // its folder cannot be created
  EXPECT_FALSE(s.persistent());
  EXPECT_TRUE(eng::Log::Contains("cannot open store file", LogLevel::Error));
  EXPECT_TRUE(s.SaveInt("Level", 2));
  EXPECT_EQ(s.LoadInt("Level", 0), 2);
}

TEST_F(KvStoreTest, DataFolderComesFromTheEnvironmentUnlessSet) {
  struct Case {
    const char* name;
    const char* xdg;  // nullptr: unset
    const char* set;  // SetDataDir argument
    fs::path expected;
  };
  fs::path home = dir_ / "home";
  const Case cases[] = {
      {"XDG_DATA_HOME", "xdg", "", dir_ / "xdg" / "ringmerge"},
      {"no XDG_DATA_HOME", nullptr, "", home / ".local" / "share" / "ringmerge"},
      {"relative XDG_DATA_HOME is ignored", "relative", "", home / ".local" / "share" / "ringmerge"},
      {"--data-dir", "xdg", "chosen/deeper", dir_ / "chosen" / "deeper"},
  };
  // Copies the text, since the pointer from getenv may not survive a later setenv. An empty
  // optional tells an unset variable from an empty one.
  auto saveEnv = [](const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  };
  auto restoreEnv = [](const char* name, const std::optional<std::string>& v) {
    if (v) setenv(name, v->c_str(), 1);
    else unsetenv(name);
  };
  auto oldHome = saveEnv("HOME"), oldXdg = saveEnv("XDG_DATA_HOME");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("HOME", home.c_str(), 1);
    // The word "relative" goes into the variable as it stands, while other names become absolute
    // paths under dir_.
    if (!c.xdg) unsetenv("XDG_DATA_HOME");
    else if (std::string(c.xdg) == "relative") setenv("XDG_DATA_HOME", "relative", 1);
    else setenv("XDG_DATA_HOME", (dir_ / c.xdg).c_str(), 1);
    // Also called with an empty string, which hands the choice back to the environment.
    KvStore::SetDataDir(*c.set ? (dir_ / c.set).string() : "");
    EXPECT_EQ(KvStore::DataDir(), c.expected.string());
    EXPECT_TRUE(fs::is_directory(c.expected));
    // The default store has to follow the folder of the current case and not stay with the one
    // opened first.
    EXPECT_EQ(KvStore::Default().path(), (c.expected / "save.db").string());
    EXPECT_TRUE(KvStore::Default().SaveInt("Level", 1));
    EXPECT_TRUE(fs::exists(c.expected / "save.db"));
  }
  KvStore::SetDataDir("");
  restoreEnv("HOME", oldHome);
  restoreEnv("XDG_DATA_HOME", oldXdg);
}

}  // namespace

namespace {

// A batch lands whole or not at all, and an outer batch decides for the inner ones.
TEST_F(KvStoreTest, BatchCommitsAllOrNothing) {
  {
    KvStore s(file_);
    s.SaveInt("a", 1);
    {
      KvStore::Batch b(s, "purchase");
      EXPECT_TRUE(s.inBatch());
      s.SaveInt("a", 2);
      s.SaveBool("b", true);
      // Left without Commit: both writes roll back, with a log line.
    }
    EXPECT_FALSE(s.inBatch());
    EXPECT_EQ(s.LoadInt("a", 0), 1);
    EXPECT_FALSE(s.Exists("b"));
    EXPECT_TRUE(eng::Log::Contains("purchase rolled back", LogLevel::Error));

    {
      KvStore::Batch outer(s);
      s.SaveInt("a", 3);
      {
        KvStore::Batch inner(s);
        s.SaveBool("b", true);
        // True here only means that the inner part is fine; the outer Commit still decides whether
        // b is kept.
        EXPECT_TRUE(inner.Commit());
      }
      EXPECT_TRUE(outer.Commit());
    }
    {
      KvStore::Batch outer(s);
      s.SaveInt("a", 4);
      { KvStore::Batch inner(s); }  // an inner scope abandoned spoils the whole batch
      // The outer scope did nothing wrong itself, yet its Commit returns false and the 4 is lost.
      EXPECT_FALSE(outer.Commit());
    }
  }
  KvStore reopened(file_);
  // Of the values 2, 3 and 4 written in batches, only 3 was in one that committed.
  EXPECT_EQ(reopened.LoadInt("a", 0), 3);
  EXPECT_TRUE(reopened.LoadBool("b", false));
}

}  // namespace

namespace {

std::vector<std::string> HeldMessages(const KvStore& s) {
  std::vector<std::string> out;
  for (const auto& h : s.Held()) out.push_back(h.message);
  return out;
}

}  // namespace

// What is held in the outbox and what runs after the commit go with their batch: both exactly
// when it commits, the call-backs once it is over, in order. The outbox is not among the keys.
TEST_F(KvStoreTest, TheOutboxAndTheAfterCommitCallBacksGoWithTheirBatch) {
  struct Case {
    const char* what;
    std::function<bool(KvStore&, std::vector<std::string>& ran)> batch;  // true: it committed
  };
  // The suffix is added if a call-back runs while a batch is open, so a plain "one" in ran also
  // proves that the batch was over. Both ran and the store are captured by reference and must
  // outlive the call-back.
  auto hold = [](KvStore& s, std::vector<std::string>& ran, const std::string& m) {
    EXPECT_GT(s.Hold(m), 0) << m;
    s.AfterCommit([&ran, &s, m] { ran.push_back(m + (s.inBatch() ? " in a batch" : "")); });
  };
  const Case cases[] = {
      {"left without Commit",
       [&](KvStore& s, std::vector<std::string>& ran) {
         KvStore::Batch b(s);
         s.SaveInt("Level", 2);
         hold(s, ran, "one");
         return false;
       }},
      {"an inner batch abandoned",
       [&](KvStore& s, std::vector<std::string>& ran) {
         KvStore::Batch b(s);
         {
           KvStore::Batch inner(s);
           s.SaveInt("Level", 2);
           hold(s, ran, "one");
         }
         return b.Commit();
       }},
      {"a write of the batch failed",
       [&](KvStore& s, std::vector<std::string>& ran) {
         // Declared before the batch, so it is destroyed after it, and the batch ends with the
         // limit object still alive.
         testing_support::FileSizeLimit limit(file_ + "-wal");
         EXPECT_TRUE(limit.active());
         KvStore::Batch b(s);
         // The hold itself succeeds, as the helper checks; the failed write after it has to take
         // it down too.
         hold(s, ran, "one");
         s.SaveIntArray("Slice", std::vector<int>(5000, 1));
         return b.Commit();
       }},
      {"committed",
       [&](KvStore& s, std::vector<std::string>& ran) {
         // This case must stay last: the checks after the loop go on with its file, where "one"
         // and "two" are already held.
         KvStore::Batch b(s);
         s.SaveInt("Level", 2);
         hold(s, ran, "one");
         hold(s, ran, "two");
         return b.Commit();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without a fresh file, messages held by one case would be seen by the next. remove_all
    // accepts a path that does not exist.
    fs::remove_all(dir_ / "save.db");
    fs::remove_all(dir_ / "save.db-wal");
    fs::remove_all(dir_ / "save.db-shm");
    std::vector<std::string> ran;
    bool committed = false;
    {
      KvStore s(file_);
      ASSERT_TRUE(s.SaveInt("Level", 1));
      committed = c.batch(s, ran);
    }
    KvStore s(file_);
    EXPECT_EQ(s.LoadInt("Level", 0), committed ? 2 : 1);
    if (committed) {
      EXPECT_EQ(ran, (std::vector<std::string>{"one", "two"}));
      EXPECT_EQ(HeldMessages(s), (std::vector<std::string>{"one", "two"})) << "held durably, in order";
    } else {
      EXPECT_TRUE(ran.empty());
      EXPECT_TRUE(s.Held().empty());
    }
  }

  // (The store now holds what the committed batch held.) Outside a batch: held at once, the call-back runs at once; the outbox is no key, and
  // survives DeleteAll; Release is durable and takes one message.
  KvStore s(file_);
  std::vector<std::string> ran;
  hold(s, ran, "three");
  EXPECT_EQ(ran, (std::vector<std::string>{"three"}));
  for (const auto& e : s.All()) EXPECT_EQ(e.key, "Level");
  ASSERT_TRUE(s.DeleteAll());
  const auto held = s.Held();
  // The three are "one" and "two" from the last case and "three" from just above.
  ASSERT_EQ(held.size(), 3u);
  EXPECT_LT(held[0].seq, held[1].seq);
  EXPECT_LT(held[1].seq, held[2].seq);
  // The middle message, "two", is released, which leaves "one" and "three" for the reopened store.
  EXPECT_TRUE(s.Release(held[1].seq));
  EXPECT_TRUE(s.Release(held[1].seq)) << "releasing what is gone does nothing";
  EXPECT_EQ(HeldMessages(KvStore(file_)), (std::vector<std::string>{"one", "three"}));
}

// A store without the outbox table (made by an earlier build) reads as one with an empty outbox.
TEST_F(KvStoreTest, AStoreWithoutAnOutboxHoldsNothingAndTakesAHold) {
  ASSERT_TRUE(KvStore(file_).SaveInt("Level", 1));
  KvStore s(file_);
  EXPECT_TRUE(s.Held().empty());
  // Releasing a number that was never held succeeds and logs no error.
  EXPECT_TRUE(s.Release(1));
  EXPECT_EQ(eng::Log::Count(LogLevel::Error), 0u);
  EXPECT_GT(s.Hold("m"), 0);
  EXPECT_EQ(HeldMessages(s), (std::vector<std::string>{"m"}));
}
