// The save store under kill -9: a scripted session with a pause every few frames is killed at
// random moments; every completed pause must survive, and the store must open intact.
//
// RINGMERGE_KILLS sets the number of kills (default 50); RINGMERGE_KILL_SEED the seed of the
// moments (default 1).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Store = std::map<std::string, eng::KvValue>;

constexpr int kPauses = 24;
// Wall-clock values: the same session stores other ones each time it runs.
const char* const kClockKeys[] = {"OV_LTO"};

bool IsClockKey(const std::string& key) {
  for (const char* k : kClockKeys)
    if (key == k) return true;
  return false;
}

// A session of play: the run starts, slices fly, and after every block of frames the game is
// paused (every saver runs), a dump line marks the pause as completed, and play resumes.
std::string Session(int pauses) {
  std::ostringstream s;
  s << "frames 10\npress Play\nframes 40\n";
  for (int i = 0; i < pauses; ++i) {
    s << "tap\nframes " << 8 + (i * 7) % 13 << "\n";
    if (i % 3 == 0) s << "tap\nframes 4\n";
    s << "pause\ndump\nresume\n";
  }
  return s.str();
}

long EnvNumber(const char* name, long def) {
  const char* v = std::getenv(name);
  if (!v || !*v) return def;
  char* end = nullptr;
  long n = std::strtol(v, &end, 10);
  return (end && *end == 0 && n > 0) ? n : def;
}

// Starts the session in dir; its dump lines go to dir/out.txt.
pid_t Start(const fs::path& dir, const fs::path& script) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  const std::string data = dir.string(), file = script.string(), out = (dir / "out.txt").string();
  int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int n = ::open("/dev/null", O_WRONLY);
  ::dup2(o, 1);
  ::dup2(n, 2);
  execl(RINGMERGE_BINARY, RINGMERGE_BINARY, "--headless", "--seed", "5", "--data-dir", data.c_str(), "--script",
        file.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int Wait(pid_t pid, bool* killed = nullptr) {
  int status = 0;
  waitpid(pid, &status, 0);
  if (killed) *killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Pauses completed by the session: its complete dump lines.
int CompletedPauses(const fs::path& dir) {
  std::ifstream in(dir / "out.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// "ok" when the file passes SQLite's full integrity check, else what the check (or the open) said.
std::string IntegrityCheck(const fs::path& file) {
  sqlite3* db = nullptr;
  std::string result;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    result = std::string("cannot open: ") + sqlite3_errmsg(db);
  } else {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      result = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    else result = std::string("check failed: ") + sqlite3_errmsg(db);
    sqlite3_finalize(s);
  }
  sqlite3_close_v2(db);
  return result;
}

// Opens the store as the next launch would; "" when it opened as a store without moving
// anything aside, else why not.
std::string OpenAsNextLaunch(const fs::path& dir, Store& out) {
  eng::Log::Clear();
  {
    eng::KvStore store((dir / "save.db").string());
    if (!store.persistent()) return "the store did not open";
    for (auto& e : store.All()) out[e.key] = e.value;
  }
  for (const auto& f : fs::directory_iterator(dir))
    if (f.path().filename().string().find(".corrupt-") != std::string::npos)
      return "the store was moved aside as corrupt";
  if (eng::Log::Count(eng::LogLevel::Error) > 0) return "errors while reading: " + eng::Log::Lines().back().text;
  return "";
}

std::string Text(const eng::KvValue& v) {
  return std::visit(
      [](const auto& x) -> std::string {
        if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::vector<int>>) {
          std::string s = "[";
          for (int i : x) s += std::to_string(i) + ",";
          return s + "]";
        } else {
          return std::to_string(x);
        }
      },
      v);
}

// What each completed pause stored: snapshots[k] is the store once k pauses have completed.
// "" from Violation when found holds, for every key, the value of pause `completed` or of a later
// one; otherwise the first key that does not.
struct Reference {
  std::vector<Store> snapshots;

  std::string Violation(const Store& found, int completed) const {
    for (const auto& [key, value] : snapshots[static_cast<size_t>(completed)]) {
      bool deletedLater = false;
      for (size_t j = static_cast<size_t>(completed); j < snapshots.size(); ++j)
        deletedLater |= !snapshots[j].count(key);
      if (!found.count(key) && !deletedLater)
        return "'" + key + "' is lost (pause " + std::to_string(completed) + " stored it)";
    }
    for (const auto& [key, value] : found) {
      if (IsClockKey(key)) continue;
      bool allowed = false;
      for (size_t j = static_cast<size_t>(completed); j < snapshots.size() && !allowed; ++j) {
        auto it = snapshots[j].find(key);
        allowed = it != snapshots[j].end() && it->second == value;
      }
      if (!allowed)
        return "'" + key + "' holds " + Text(value) + ", which no pause from " + std::to_string(completed) +
               " on stored";
    }
    return "";
  }
};

class KillTest : public ::testing::Test {
 protected:
  testing_support::TempDir root{"kill"};

  fs::path Script(int pauses) {
    fs::path f = root / ("session-" + std::to_string(pauses) + ".txt");
    if (!fs::exists(f)) std::ofstream(f) << Session(pauses);
    return f;
  }

  // The reference: for each k, the session cut after its k-th pause (it then leaves, which saves
  // the same state again), run to its end on a fresh folder.
  Reference MakeReference() {
    Reference ref;
    ref.snapshots.emplace_back();  // before the first pause nothing is promised
    for (int k = 1; k <= kPauses; ++k) {
      fs::path dir = root / ("reference-" + std::to_string(k));
      fs::create_directories(dir);
      EXPECT_EQ(Wait(Start(dir, Script(k))), 0) << "reference run " << k;
      Store s;
      EXPECT_EQ(OpenAsNextLaunch(dir, s), "") << "reference " << k;
      ref.snapshots.push_back(std::move(s));
    }
    return ref;
  }
};

TEST_F(KillTest, EveryCompletedPauseSurvivesAKillAtAnyMomentAndTheStoreStaysIntact) {
  eng::Log::SetEchoToStderr(false);
  const Reference ref = MakeReference();
  ASSERT_FALSE(HasFailure());
  // The check can fail: the state of an early pause does not pass for a later one.
  ASSERT_NE(ref.snapshots[2], ref.snapshots[kPauses]);
  EXPECT_NE(ref.Violation(ref.snapshots[2], kPauses), "") << "a lost save must be seen";
  EXPECT_EQ(ref.Violation(ref.snapshots[kPauses], kPauses), "");

  const long kills = EnvNumber("RINGMERGE_KILLS", 50);
  std::mt19937 rng(static_cast<unsigned>(EnvNumber("RINGMERGE_KILL_SEED", 1)));
  // Most kills land between the first completed pause and the end of the session, where the
  // saves are; some during the launch. A calibration run tells when each begins.
  double firstPause = 0, end = 0;
  {
    fs::path dir = root / "calibration";
    fs::create_directories(dir);
    const auto t0 = Clock::now();
    const pid_t pid = Start(dir, Script(kPauses));
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
      if (firstPause == 0 && CompletedPauses(dir) > 0)
        firstPause = std::chrono::duration<double>(Clock::now() - t0).count();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    end = std::chrono::duration<double>(Clock::now() - t0).count();
    ASSERT_GT(firstPause, 0) << "the calibration run completed its pauses";
  }
  auto moment = [&] {
    const double lo = std::uniform_real_distribution<double>(0, 1)(rng) < 0.15 ? 0 : firstPause;
    return std::uniform_real_distribution<double>(lo, std::max(end, lo + 1e-3))(rng);
  };
  long killed = 0, corrupt = 0, lost = 0;
  std::map<int, int> byPause;
  for (long trial = 0; trial < kills || killed < kills; ++trial) {
    ASSERT_LT(trial, kills * 4) << "the session ends before the kill too often";
    fs::path dir = root / ("trial-" + std::to_string(trial % 4));
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const auto t0 = Clock::now();
    const pid_t pid = Start(dir, Script(kPauses));
    const auto at = t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(moment()));
    int status = 0;
    bool ended = false;
    while (Clock::now() < at && !(ended = waitpid(pid, &status, WNOHANG) == pid))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    if (ended) {
      // The session ran faster than the calibration (a machine under less load): aim within the
      // session just seen, after its first pause when that still fits.
      const double took = std::chrono::duration<double>(Clock::now() - t0).count();
      if (took < end) {
        if (took <= firstPause) firstPause *= took / end;
        end = took;
      }
    } else {
      ::kill(pid, SIGKILL);
      bool wasKilled = false;
      Wait(pid, &wasKilled);
      killed += wasKilled;
    }
    const int completed = CompletedPauses(dir);
    ++byPause[completed];
    if (!fs::exists(dir / "save.db")) {
      // Killed before the store was made: only allowed before the first pause completed.
      if (completed > 0) {
        ++lost;
        ADD_FAILURE() << "trial " << trial << ": no store after " << completed << " pauses";
      }
      continue;
    }

    const std::string integrity = IntegrityCheck(dir / "save.db");
    Store found;
    const std::string open = OpenAsNextLaunch(dir, found);
    if (integrity != "ok" || !open.empty()) {
      ++corrupt;
      ADD_FAILURE() << "trial " << trial << ": integrity '" << integrity << "', open: " << open;
      continue;
    }
    const std::string violation = ref.Violation(found, completed);
    if (!violation.empty()) {
      ++lost;
      ADD_FAILURE() << "trial " << trial << " after " << completed << " pauses: " << violation;
    }
  }
  std::string spread;
  for (auto [k, n] : byPause) spread += " " + std::to_string(k) + ":" + std::to_string(n);
  std::cout << "[kill test] kills " << killed << ", corrupt stores " << corrupt << ", lost completed saves " << lost
            << "; completed pauses at the kill (pauses:trials)" << spread << "\n";
}

// A kill at any moment around a run's start or a purchase: once the next launch has sent what
// the kill left in the store's outbox, what is stored and what is reported agree. A run is
// counted in the statistics exactly when its level is raised and its level_start sent (a run
// left before its first save is started again by the next Play, and counted again with it; no
// level_finish is made up for it); a pack is owned and paid for exactly when its skin_unlock is
// sent, once. RINGMERGE_KILLS sets the kills of each case (default 40).
TEST_F(KillTest, AKillAroundARunsStartOrAPurchaseLeavesWhatIsStoredAndWhatIsReportedAgreeing) {
  eng::Log::SetEchoToStderr(false);
  struct Case {
    const char* name;
    float balance;  // stored before the launch
    const char* script;
    const char* event;
    // "" when the store agrees with `sent` events of the kind, else what does not.
    std::function<std::string(const eng::KvStore&, int sent)> agrees;
  };
  const Case cases[] = {
      {"a run's start", 0, "frames 2\npress Play\nframes 20\nquit\n", "level_start",
       [](const eng::KvStore& store, int sent) {
         const int runs = store.LoadInt("StatsRunsStarted", 0), level = store.LoadInt("Level", 0);
         return runs == sent && level == sent ? std::string()
                                              : "runs " + std::to_string(runs) + ", level " + std::to_string(level);
       }},
      {"a purchase", 500, "frames 2\npress Colors\nframes 40\npress Pack 1\nframes 20\nquit\n", "skin_unlock",
       [](const eng::KvStore& store, int sent) {
         const bool owned = store.LoadBool("Ocean", false);
         const float balance = store.LoadFloat("OV_CA", 500);
         return owned == (sent == 1) && balance == (owned ? 350.f : 500.f) && sent <= 1
                    ? std::string()
                    : std::string(owned ? "owned" : "not owned") + ", balance " + std::to_string(balance);
       }},
  };
  auto prepare = [&](const fs::path& dir, const Case& c) {
    fs::create_directories(dir);
    if (c.balance > 0) eng::KvStore((dir / "save.db").string()).SaveFloat("OV_CA", c.balance);
  };
  auto sent = [](const fs::path& dir, const char* event, int* finishes = nullptr) {
    std::ifstream events(dir / "analytics.jsonl");
    int n = 0;
    for (std::string line; std::getline(events, line);) {
      n += line.find(std::string("\"event\":\"") + event + "\"") != std::string::npos;
      if (finishes) *finishes += line.find("\"event\":\"level_finish\"") != std::string::npos;
    }
    return n;
  };
  const fs::path relaunch = root / "relaunch.txt";
  std::ofstream(relaunch) << "frames 2\nquit\n";
  std::mt19937 rng(static_cast<unsigned>(EnvNumber("RINGMERGE_KILL_SEED", 1)));
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path script = root / ("script-" + std::to_string(index) + ".txt");
    std::ofstream(script) << c.script;
    // The kills land around the moment the event is sent, which a calibration run times.
    double at = 0;
    {
      const fs::path dir = root / ("calibration-" + std::to_string(index));
      prepare(dir, c);
      const auto t0 = Clock::now();
      const pid_t pid = Start(dir, script);
      int status = 0;
      while (waitpid(pid, &status, WNOHANG) != pid) {
        if (at == 0 && sent(dir, c.event) > 0) at = std::chrono::duration<double>(Clock::now() - t0).count();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
      ASSERT_GT(at, 0) << "the calibration run sent " << c.event;
    }
    // "sent at the kill / held at the kill / sent after the next launch" : trials
    std::map<std::string, int> outcomes;
    const long kills = EnvNumber("RINGMERGE_KILLS", 40);
    for (long trial = 0; trial < kills; ++trial) {
      const fs::path dir = root / ("trial-" + std::to_string(index) + "-" + std::to_string(trial % 4));
      std::error_code ec;
      fs::remove_all(dir, ec);
      prepare(dir, c);
      const pid_t pid = Start(dir, script);
      std::this_thread::sleep_for(
          std::chrono::duration<double>(std::uniform_real_distribution<double>(0.6 * at, 1.4 * at)(rng)));
      ::kill(pid, SIGKILL);
      Wait(pid);
      const int atKill = sent(dir, c.event);
      const size_t held = fs::exists(dir / "save.db") ? eng::KvStore((dir / "save.db").string()).Held().size() : 0;
      EXPECT_EQ(Wait(Start(dir, relaunch)), 0) << "trial " << trial << ": the next launch";
      int finishes = 0;
      const int n = sent(dir, c.event, &finishes);
      ++outcomes[std::to_string(atKill) + "/" + std::to_string(held) + "/" + std::to_string(n)];
      eng::KvStore store((dir / "save.db").string());
      const std::string disagreement = c.agrees(store, n);
      EXPECT_EQ(disagreement, "") << "trial " << trial << ": " << n << " " << c.event << " sent";
      EXPECT_EQ(finishes, 0) << "trial " << trial;
      EXPECT_TRUE(store.Held().empty()) << "trial " << trial << ": the next launch sent what was held";
    }
    std::string spread;
    for (const auto& [k, n] : outcomes) spread += " " + k + ":" + std::to_string(n);
    std::cout << "[kill test] " << c.name << ", " << c.event
              << " (sent at the kill/held in the outbox/sent after the next launch:trials):" << spread << "\n";
    ++index;
  }
}

// The integrity check itself can fail: a damaged page is reported.
TEST_F(KillTest, TheIntegrityCheckSeesADamagedFile) {
  fs::path dir = root / "damaged";
  fs::create_directories(dir);
  {
    eng::KvStore s((dir / "save.db").string());
    for (int i = 0; i < 400; ++i) s.SaveInt("key-" + std::to_string(i), i);
  }
  ASSERT_EQ(IntegrityCheck(dir / "save.db"), "ok");
  {
    std::fstream f(dir / "save.db", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096 * 2 + 200);
    const std::string junk(600, '\x5a');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  EXPECT_NE(IntegrityCheck(dir / "save.db"), "ok");
}

}  // namespace
