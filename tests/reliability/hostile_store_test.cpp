// The game launched on save folders that a damaged disk, another program or a hand edit left
// behind: it starts, plays, says what it found, never takes a number it cannot use, and the
// next launch finds a store it can use.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

// What one run of the game binary gave back: its exit code, its whole error output and one JSON
// value per line of standard output.
struct Outcome {
  int code = -1;
  std::string err;
  std::vector<nlohmann::json> dumps;
};

// Plays a short session in dir: the loaded state, a run started and played, a pause. The script
// and the error output live in work.
Outcome Play(const fs::path& dir, const fs::path& work) {
  const fs::path script = work / "session.txt";
  // The two dump commands are why Launch expects two dumps: the first shows the state as loaded,
  // before Play is pressed, the second the run in play. The temporary stream closes at the end of
  // this statement, so the script is complete before the game reads it.
  std::ofstream(script) << "frames 3\ndump\npress Play\nframes 30\ntap\nframes 90\ndump\npause\nresume\nframes 5\n";
  const fs::path err = work / "stderr.txt";
  const std::string cmd = std::string(RINGMERGE_BINARY) + " --headless --data-dir '" + dir.string() + "' --script '" +
                          script.string() + "' 2>'" + err.string() + "'";
  Outcome r;
  std::istringstream lines(testing_support::Shell(cmd, &r.code));
  // With exceptions turned off, a line that is not JSON becomes a discarded value instead of
  // throwing. ExpectSane then rejects it, because it is not an object.
  for (std::string line; std::getline(lines, line);) r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
  std::ifstream in(err);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

size_t Errors(const std::string& log) {
  size_t n = 0;
  // Counts the marks rather than the lines, so a line holding the mark twice counts as two.
  for (size_t at = log.find("[error]"); at != std::string::npos; at = log.find("[error]", at + 1)) ++n;
  return n;
}

// A store made by the game itself, with a run in progress.
void RealStore(const fs::path& dir) {
  eng::KvStore s((dir / "save.db").string());
  s.SaveInt("Level", 3);
  s.SaveInt("BestScore", 120);
  s.SaveFloat("OV_CA", 250);
  // The rows spread the store over several pages, so that cutting the file in half removes real
  // content. The store closes when the function returns, before a case damages the file.
  for (int i = 0; i < 200; ++i) s.SaveInt("filler-" + std::to_string(i), i);  // a few pages
}

// Writes one raw cell into the store's table: any type name, any SQLite value.
void RawCell(const fs::path& dir, const std::string& key, const std::string& type,
             const std::function<void(sqlite3_stmt*)>& bind) {
  { eng::KvStore make((dir / "save.db").string()); }
  // The block above lets KvStore create the file and its kv table, then closes it. This second,
  // direct connection bypasses KvStore's typed setters and can store a value that does not fit its
  // type name.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "save.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* s = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO kv(key, type, value) VALUES(?1, ?2, ?3)", -1, &s, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(s, 2, type.c_str(), -1, SQLITE_TRANSIENT);
  // The caller's function must bind parameter 3, the value; key and type are already bound as 1
  // and 2.
  bind(s);
  EXPECT_EQ(sqlite3_step(s), SQLITE_DONE);
  sqlite3_finalize(s);
  sqlite3_close(db);
}
// The type name and the SQLite value are separate arguments in these helpers, so a case can make
// them disagree or pair a known type with an unusable value.
void RawDouble(const fs::path& d, const std::string& k, const std::string& t, double v) {
  RawCell(d, k, t, [v](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, v); });
}
void RawInt(const fs::path& d, const std::string& k, const std::string& t, long long v) {
  RawCell(d, k, t, [v](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, v); });
}
void RawNull(const fs::path& d, const std::string& k, const std::string& t) {
  RawCell(d, k, t, [](sqlite3_stmt* s) { sqlite3_bind_null(s, 3); });
}
void RawBlob(const fs::path& d, const std::string& k, const std::string& bytes) {
  // The bytes go in exactly as given under the type name int[], with their length passed along, so
  // zero bytes inside them survive and the length need not be a multiple of four.
  RawCell(d, k, "int[]", [bytes](sqlite3_stmt* s) {
    sqlite3_bind_blob(s, 3, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  });
}
// Marks a run as unfinished. The cases that damage the score, cylinder, board or play time call
// this first, so that the launch has a run to restore.
void RunInProgress(const fs::path& d) {
  eng::KvStore s((d / "save.db").string());
  s.SaveBool("NewGame", false);
}

std::string RandomBytes(size_t n, unsigned seed) {
  // A fixed seed gives the same bytes each time, so a failing case can be repeated.
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

void Truncate(const fs::path& file, double keep) {
  // The kept size is rounded down to whole bytes: 0.5 of 20,481 bytes keeps 10,240.
  fs::resize_file(file, static_cast<uintmax_t>(static_cast<double>(fs::file_size(file)) * keep));
}

// The game's figures a damaged store must never push out of range.
void ExpectSane(const nlohmann::json& d, const std::string& what) {
  // The assertion leaves this function at once, so the lookups below do not run on a value without
  // keys.
  ASSERT_TRUE(d.is_object()) << what;
  // JSON has no number for infinity or NaN, so a balance that turned into either one fails here.
  ASSERT_TRUE(d["currency"].is_number()) << what << ": the balance is a number\n" << d.dump();
  EXPECT_GE(d["currency"].get<double>(), 0) << what;
  EXPECT_GE(d["score"].get<long long>(), 0) << what;
  EXPECT_GE(d["best"].get<long long>(), 0) << what;
  EXPECT_GE(d["cylinder"].get<int>(), 1) << what;
  EXPECT_LE(d["cylinder"].get<int>(), 30) << what;
}

// One kind of damage and what the launches must make of it. A case may leave out the last two
// fields; it then expects healing and adds no check of its own.
struct HostileCase {
  const char* what;
  std::function<void(const fs::path&)> make;
  const char* logged;  // a fragment the first launch's error lines hold; nullptr: no error line
  bool healed = true;  // the next launch runs without an error line
  std::function<void(const nlohmann::json&)> check = nullptr;  // on the first dump
};

class HostileStoreTest : public ::testing::Test {
 protected:
  testing_support::TempDir root{"hostile"};

  // Plays twice on the same folder. The first launch must cope with the damage and log what the
  // case names; the second meets whatever the first left on disk, which is how healing is tested.
  void Launch(const HostileCase& c, const fs::path& dir) {
    SCOPED_TRACE(c.what);
    Outcome first = Play(dir, root);
    ASSERT_EQ(first.code, 0) << first.err;
    // Must come before the case's own check, which reads the first dump.
    ASSERT_EQ(first.dumps.size(), 2u) << first.err;
    for (const auto& d : first.dumps) ExpectSane(d, c.what);
    if (c.check) c.check(first.dumps[0]);
    if (c.logged) {
      EXPECT_GE(Errors(first.err), 1u) << first.err;
      EXPECT_NE(first.err.find(c.logged), std::string::npos) << first.err;
    } else {
      EXPECT_EQ(Errors(first.err), 0u) << first.err;
    }
    Outcome next = Play(dir, root);
    ASSERT_EQ(next.code, 0) << next.err;
    for (const auto& d : next.dumps) ExpectSane(d, std::string(c.what) + ", next launch");
    // A case not marked as healed may log errors again, but its second launch still has to exit
    // with 0 and show sane figures.
    if (c.healed) {
      EXPECT_EQ(Errors(next.err), 0u) << "next launch\n" << next.err;
    }
  }
};

TEST_F(HostileStoreTest, EveryDamagedStoreStartsAGameThatPlaysAndIsHealedByTheNextLaunch) {
  using J = const nlohmann::json&;
  const HostileCase cases[] = {
      {"truncated to half",
       [](auto d) {
         RealStore(d);
         Truncate(d / "save.db", 0.5);
       },
       "moved aside"},
      {"truncated inside its header",
       [](auto d) {
         RealStore(d);
         // SQLite's file header is 100 bytes long, so this fraction cuts inside it for files below
         // 25,000 bytes: 20,480 bytes would leave 81.
         Truncate(d / "save.db", 0.004);
       },
       "moved aside"},
      {"zero-length", [](auto d) { std::ofstream(d / "save.db"); }, nullptr},
      {"random bytes", [](auto d) { std::ofstream(d / "save.db", std::ios::binary) << RandomBytes(20000, 3); },
       "moved aside"},
      {"a foreign database",
       [](auto d) {
         // A valid SQLite file without the kv table: the file itself is sound, yet the game must
         // move it aside as it does a broken one.
         sqlite3* db = nullptr;
         sqlite3_open((d / "save.db").c_str(), &db);
         sqlite3_exec(db,
                      "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES('mine');",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "moved aside"},
      {"the balance stored as an int", [](auto d) { RawInt(d, "OV_CA", "int", 5); }, "'OV_CA' holds int"},
      {"the level stored as text",
       [](auto d) {
         // SQLITE_STATIC makes SQLite use the text without copying it, which fits a string literal
         // because it lives as long as the program.
         RawCell(d, "Level", "int", [](sqlite3_stmt* s) { sqlite3_bind_text(s, 3, "ten", -1, SQLITE_STATIC); });
       },
       "'Level'", true, [](J j) { EXPECT_EQ(j["level"], 0); }},
      {"an unknown type name", [](auto d) { RawInt(d, "Level", "long", 5); }, "'Level' holds long"},
      {"a NULL balance", [](auto d) { RawNull(d, "OV_CA", "float"); }, "'OV_CA'", true,
       [](J j) { EXPECT_EQ(j["currency"], 0.0); }},
      {"an infinite balance", [](auto d) { RawDouble(d, "OV_CA", "float", INFINITY); }, "'OV_CA'"},
      {"a balance beyond float range", [](auto d) { RawDouble(d, "OV_CA", "float", 1e300); }, "'OV_CA'"},
      {"a huge negative balance", [](auto d) { RawDouble(d, "OV_CA", "float", -3e38); }, "'OV_CA'"},
      {"a NULL leave time", [](auto d) { RawNull(d, "OV_LTO", "double"); }, "'OV_LTO'"},
      {"a NULL play time",
       [](auto d) {
         RunInProgress(d);
         RawNull(d, "GamePlayTime", "float");
       },
       "'GamePlayTime'"},
      {"the largest score",
       [](auto d) {
         RunInProgress(d);
         // The top of the int range is a usable score, so it must load unchanged and without an
         // error line, unlike the negative score in the next case.
         RawInt(d, "Score", "int", INT_MAX);
       },
       nullptr, true, [](J j) { EXPECT_EQ(j["score"], INT_MAX); }},
      {"a negative score",
       [](auto d) {
         RunInProgress(d);
         RawInt(d, "Score", "int", -5);
       },
       "'Score'", true, [](J j) { EXPECT_EQ(j["score"], 0); }},
      // Stays in the store (loading stores nothing) until the next lost run saves a best score.
      {"a negative best score", [](auto d) { RawInt(d, "BestScore", "int", INT_MIN); }, "'BestScore'", false},
      {"an int beyond 32 bits", [](auto d) { RawInt(d, "Level", "int", 1LL << 40); }, "'Level'", true,
       [](J j) { EXPECT_EQ(j["level"], 0); }},
      {"the largest level", [](auto d) { RawInt(d, "Level", "int", INT_MAX); }, nullptr, true,
       [](J j) { EXPECT_EQ(j["level"], INT_MAX); }},
      {"the largest cylinder",
       [](auto d) {
         RunInProgress(d);
         // Too large a cylinder is brought down to the limit of 30 rather than reset, and the key
         // is still named in an error line.
         RawInt(d, "CylinderValue", "int", INT_MAX);
       },
       "'CylinderValue'", true, [](J j) { EXPECT_EQ(j["cylinder"], 30); }},
      {"a short board",
       [](auto d) {
         RunInProgress(d);
         // The length of 8 is given because the string constructor would otherwise stop at the
         // first zero byte. The result is two four-byte words.
         RawBlob(d, "Slice", std::string("\x02\0\0\0\x03\0\0\0", 8));
       },
       nullptr},
      {"a board longer than the rings",
       [](auto d) {
         std::string words;
         for (int i = 0; i < 300; ++i) words += std::string("\x01\0\0\0", 4);
         RunInProgress(d);
         RawBlob(d, "Slice", words);
       },
       nullptr},
      {"a board of huge values",
       [](auto d) {
         RunInProgress(d);
         // Makes 44 words with all four bytes 0x7f, so each reads as 2,139,062,143: a valid int,
         // but far beyond a usable board value.
         RawBlob(d, "Slice", std::string(4 * 44, '\x7f'));
       },
       "out of range"},
      {"a board of torn words",
       [](auto d) {
         RunInProgress(d);
         // Five bytes make one four-byte word and one byte left over, so the length cannot be a
         // whole number of ints.
         RawBlob(d, "Slice", "\x01\x02\x03\x04\x05");
       },
       "'Slice'"},
      {"a garbage -wal",
       [](auto d) {
         RealStore(d);
         // SQLite skips a write-ahead log whose header does not check out, so the level of 3 must
         // still come from the main file, with no error line.
         std::ofstream(d / "save.db-wal", std::ios::binary) << RandomBytes(40000, 9);
       },
       nullptr, true, [](J j) { EXPECT_EQ(j["level"], 3); }},
      {"a directory named save.db", [](auto d) { fs::create_directories(d / "save.db" / "inside"); },
       "cannot open store file", false},
  };
  int n = 0;
  for (const HostileCase& c : cases) {
    // Each case gets a folder of its own, so nothing that one launch repaired or moved aside
    // reaches the next case.
    const fs::path dir = root / ("case-" + std::to_string(n++));
    fs::create_directories(dir);
    c.make(dir);
    Launch(c, dir);
  }
}

TEST_F(HostileStoreTest, AFolderBelowARegularFileCannotBeWrittenEvenByRootAndTheGameSaysSo) {
  std::ofstream(root / "plain-file") << "x";
  const HostileCase c{"a data folder below a regular file", [](auto) {}, "cannot open store file", false};
  // The data path runs through a regular file, so no directory can be made there, whatever the
  // user's rights. The second launch meets the same obstacle, hence no healing is expected.
  Launch(c, root / "plain-file" / "data");
}

// A small file system that fills up under the game: mounted only where the machine allows it.
TEST_F(HostileStoreTest, AFullDiskIsToldOnceAndTheStoreIsWholeAfterwards) {
  const fs::path mnt = root / "small";
  fs::create_directories(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=256k") != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (" << std::strerror(errno) << ")";
  // Unmounts on every way out of the test, a failed assertion included, and before the fixture
  // removes the root folder. MNT_DETACH lets it succeed even while a file there is still open.
  struct Unmount {
    fs::path p;
    ~Unmount() { ::umount2(p.c_str(), MNT_DETACH); }
  } unmount{mnt};
  const fs::path dir = mnt / "data";
  fs::create_directories(dir);
  ASSERT_EQ(Play(dir, root).code, 0);  // a store with every launch key
  {
    // Fill what is left, all but a few pages.
    std::ofstream filler(mnt / "filler", std::ios::binary);
    const std::string block(4096, 'x');
    // Writes until the stream fails, which happens when the file system has no room left; the
    // stream then closes at the end of the block.
    while (filler.write(block.data(), block.size())) {}
  }
  // Room for the shared-memory index and a few log pages: the store opens, then fills up.
  fs::resize_file(mnt / "filler", fs::file_size(mnt / "filler") - 9 * 4096);
  // The script and the error output go to root, outside the small file system, so the messages can
  // still be written while the store cannot.
  Outcome full = Play(dir, root);
  EXPECT_EQ(full.code, 0) << full.err;
  for (const auto& d : full.dumps) ExpectSane(d, "full disk");
  size_t failing = 0, storeErrors = 0;
  for (size_t at = full.err.find("saving is failing"); at != std::string::npos;
       at = full.err.find("saving is failing", at + 1))
    ++failing;
  for (size_t at = full.err.find("[error] KvStore"); at != std::string::npos;
       at = full.err.find("[error] KvStore", at + 1))
    ++storeErrors;
  EXPECT_EQ(failing, 1u) << full.err;
  EXPECT_EQ(storeErrors, 2u) << "the first failure and the count at exit\n" << full.err;

  // Frees the space but leaves the store as the full disk left it; a launch without error lines
  // then shows that the failed saves did not damage it.
  fs::remove(mnt / "filler");
  Outcome after = Play(dir, root);
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(Errors(after.err), 0u) << after.err;
}

}  // namespace
