// The save store against what the player's machine does to it: a second game on the same data
// folder, a folder that cannot be written, a disk that stops taking writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code = -1;
  std::string out;  // standard output and standard error together
};

// Runs the binary through the shell with args (prefix goes before it: limits, traps; wrapper
// runs it: another user).
Outcome Binary(const std::string& args, const std::string& prefix = "", const std::string& wrapper = "") {
  const std::string cmd = prefix + " exec " + wrapper + " " + std::string(RINGMERGE_BINARY) + " " + args + " 2>&1";
  Outcome r;
  r.out = testing_support::Shell(cmd, &r.code);
  return r;
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

struct StoreGuardTest : ::testing::Test {
  testing_support::TempDir dir{"store-guard"};
  std::string D() const { return " --data-dir '" + dir.string() + "'"; }
};

// True when some process holds the data folder's instance lock.
bool Locked(const fs::path& dir) {
  int fd = ::open((dir / "instance.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

TEST_F(StoreGuardTest, ASecondGameOnTheFolderIsRefusedUntilTheFirstEndsHoweverItEnds) {
  ASSERT_EQ(Binary("--store-set Level int 4" + D()).code, 0);
  const pid_t first = fork();
  ASSERT_NE(first, -1);
  if (first == 0) {
    const std::string data = dir.string();
    ::freopen("/dev/null", "w", stderr);
    execl(RINGMERGE_BINARY, RINGMERGE_BINARY, "--headless", "--data-dir", data.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  for (int i = 0; i < 1000 && !Locked(dir); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(Locked(dir)) << "the first game took the lock";

  Outcome second = Binary("--headless --frames 2" + D());
  EXPECT_EQ(second.code, 3) << second.out;
  EXPECT_EQ(Occurrences(second.out, "ringmerge is already running with this data folder"), 1u) << second.out;
  Outcome set = Binary("--store-set Level int 9" + D());
  EXPECT_EQ(set.code, 3) << "the running game would overwrite it\n" << set.out;
  Outcome dump = Binary("--dump-store" + D());
  EXPECT_EQ(dump.code, 0) << dump.out;
  EXPECT_EQ(nlohmann::json::parse(dump.out, nullptr, false)["Level"]["value"], 4);

  // Nothing else that writes the folder starts on it either, and the store stays as it was: a
  // replay once emptied it before it found the lock, and the chaos player took the refusal of
  // its games for a broken invariant (exit 1).
  const std::string replay = (dir / "short.replay").string();
  ASSERT_EQ(Binary("--headless --frames 3 --record '" + replay + "' --data-dir '" + (dir / "rec").string() + "'").code,
            0);
  for (const std::string& args :
       {"--headless --replay '" + replay + "'" + D(), "--headless --replay '" + replay + "' --replace-store" + D(),
        "--headless --chaos --steps 3" + D()}) {
    Outcome r = Binary(args);
    EXPECT_EQ(r.code, 3) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("ringmerge is already running with this data folder"), std::string::npos) << r.out;
    EXPECT_EQ(nlohmann::json::parse(Binary("--dump-store" + D()).out, nullptr, false)["Level"]["value"], 4) << args;
  }

  ::kill(first, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  Outcome after = Binary("--headless --frames 2" + D());
  EXPECT_EQ(after.code, 0) << "a killed game leaves no lock behind\n" << after.out;
  EXPECT_EQ(Binary("--store-set Level int 9" + D()).code, 0);
}

// A lock file that cannot be opened once let a second game in: while the store could still be
// written, the folder is refused (exit 3) by the game and by --store-set alike.
TEST_F(StoreGuardTest, ALockFileThatCannotBeUsedRefusesTheFolderWhileItsStoreCouldBeWritten) {
  const fs::path lock = dir / "instance.lock";
  ASSERT_EQ(Binary("--store-set Level int 4" + D()).code, 0);
  struct Case {
    const char* name;
    std::function<std::string()> make;  // "" when made, else why the case is skipped
    std::function<void()> undo;
  };
  const Case cases[] = {
      {"a folder in its place", [&] { return fs::create_directory(lock) ? "" : "no folder"; }, [] {}},
      {"a dangling symbolic link",
       [&] {
         fs::create_symlink(dir / "gone" / "instance.lock", lock);
         return "";
       },
       [] {}},
      {"an immutable file",
       [&] {
         std::ofstream(lock) << "";
         return std::system(("chattr +i '" + lock.string() + "' 2>/dev/null").c_str()) == 0
                    ? ""
                    : "chattr +i is not available here (it needs root and a file system that keeps the flag)";
       },
       [&] { (void)!std::system(("chattr -i '" + lock.string() + "' 2>/dev/null").c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove(lock, ec);
    const std::string skip = c.make();
    if (!skip.empty()) {
      std::cout << "note: case not run here: " << c.name << ": " << skip << "\n";
      continue;
    }
    Outcome play = Binary("--headless --frames 2" + D());
    EXPECT_EQ(play.code, 3) << play.out;
    EXPECT_NE(play.out.find("cannot take the instance lock " + lock.string()), std::string::npos) << play.out;
    Outcome set = Binary("--store-set Level int 9" + D());
    EXPECT_EQ(set.code, 3) << set.out;
    EXPECT_NE(set.out.find("nothing written"), std::string::npos) << set.out;
    c.undo();
  }
  EXPECT_EQ(nlohmann::json::parse(Binary("--dump-store" + D()).out, nullptr, false)["Level"]["value"], 4);
}

// The game run by user 65534, in a folder of that user's under /tmp (a test's own TMPDIR may be
// closed to other users). Only root can do it; skip says why not.
struct AsAnotherUser {
  fs::path dir;
  std::string wrapper = "setpriv --reuid=65534 --regid=65534 --clear-groups", skip;
  AsAnotherUser() {
    if (::geteuid() != 0) skip = "only root can run the game as another user";
    else if (std::system("setpriv --version >/dev/null 2>&1") != 0) skip = "setpriv is not available";
    if (!skip.empty()) return;
    std::string name = "/tmp/ringmerge-test-user-XXXXXX";
    if (!::mkdtemp(name.data()) || ::chmod(name.c_str(), 0755) != 0) {
      skip = "cannot make a folder in /tmp";
      return;
    }
    dir = name;
  }
  ~AsAnotherUser() {
    std::error_code ec;
    if (dir.empty()) return;
    fs::permissions(dir / "data", fs::perms::owner_all, ec);
    fs::remove_all(dir, ec);
  }
  AsAnotherUser(const AsAnotherUser&) = delete;
  AsAnotherUser& operator=(const AsAnotherUser&) = delete;
  void GiveAway() const {  // everything in dir to the user
    (void)!::chown(dir.c_str(), 65534, 65534);
    for (const auto& e : fs::recursive_directory_iterator(dir)) (void)!::lchown(e.path().c_str(), 65534, 65534);
  }
  std::string D() const { return " --data-dir '" + (dir / "data").string() + "'"; }
};

// A lock file of root's left by a `sudo` run: the user's game cannot open it, and once took the
// folder as free.
TEST(StoreGuardAsUserTest, ALockFileOfRootsRefusesTheUsersGame) {
  AsAnotherUser user;
  if (!user.skip.empty()) GTEST_SKIP() << user.skip;
  ASSERT_EQ(Binary("--store-set Level int 4" + user.D()).code, 0);
  user.GiveAway();
  fs::remove(user.dir / "data" / "instance.lock");
  std::ofstream(user.dir / "data" / "instance.lock") << "";  // root's, mode 0644
  Outcome play = Binary("--headless --frames 2" + user.D(), "", user.wrapper);
  EXPECT_EQ(play.code, 3) << play.out;
  EXPECT_NE(play.out.find("cannot take the instance lock"), std::string::npos) << play.out;
  Outcome set = Binary("--store-set Level int 9" + user.D(), "", user.wrapper);
  EXPECT_EQ(set.code, 3) << set.out;
  EXPECT_EQ(nlohmann::json::parse(Binary("--dump-store" + user.D()).out, nullptr, false)["Level"]["value"], 4);
}

// Where nothing can be written the game still plays, and its store says nothing is saved (the
// window shows that notice): there is nothing a lock would guard. Root writes into a folder of
// mode 0555 anyway, so as root the game runs as another user.
TEST_F(StoreGuardTest, AFolderOfNoWritesPlaysWithoutTheLock) {
  AsAnotherUser user;
  const bool root = ::geteuid() == 0;
  if (root && !user.skip.empty()) GTEST_SKIP() << "root writes into a folder of mode 0555 anyway, and " << user.skip;
  const std::string data = root ? user.D() : D();
  const fs::path folder = root ? user.dir / "data" : fs::path(dir);
  ASSERT_EQ(Binary("--headless --frames 2" + data).code, 0);
  fs::remove(folder / "instance.lock");
  if (root) user.GiveAway();
  fs::permissions(folder,
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read | fs::perms::others_exec);
  Outcome play = Binary("--headless --frames 2" + data, "", root ? user.wrapper : "");
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(play.code, 0) << play.out;
  EXPECT_NE(play.out.find("[error]"), std::string::npos) << "the store says so\n" << play.out;
  EXPECT_FALSE(fs::exists(folder / "instance.lock"));
}

TEST_F(StoreGuardTest, StoreSetWithoutItsValueSaysTheValueIsMissing) {
  Outcome r = Binary("--store-set Level int" + D());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("the value is missing"), std::string::npos) << r.out;
}

TEST_F(StoreGuardTest, AFolderThatCannotBeWrittenEvenByRootIsReportedAndStoreSetFails) {
  std::ofstream(dir / "plain-file") << "x";
  const std::string below = " --data-dir '" + (dir / "plain-file" / "data").string() + "'";
  Outcome play = Binary("--headless --frames 3" + below);
  EXPECT_EQ(play.code, 0) << "the game still plays\n" << play.out;
  EXPECT_NE(play.out.find("[error]"), std::string::npos) << play.out;
  EXPECT_NE(play.out.find("cannot open store file"), std::string::npos) << play.out;
  EXPECT_EQ(Binary("--store-set Level int 2" + below).code, 1);
}

TEST_F(StoreGuardTest, ADiskThatStopsTakingWritesLogsOnceAndCountsAtExit) {
  ASSERT_EQ(Binary("--headless --frames 3" + D()).code, 0);  // a store with every launch key
  std::string script;
  for (int i = 0; i < 20; ++i) script += "frames 5\npause\nresume\n";
  std::ofstream(dir / "pauses.txt") << script;
  // Files may grow only a little (the limit holds for root too): the store opens, and soon its
  // appends fail as on a nearly full disk, where small writes still fit now and then.
  Outcome r =
      Binary("--headless --script '" + (dir / "pauses.txt").string() + "'" + D(), "trap '' XFSZ; ulimit -f 80;");
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(Occurrences(r.out, "saving is failing"), 1u) << r.out;
  EXPECT_EQ(Occurrences(r.out, "KvStore: could not"), 1u) << r.out;
  EXPECT_LE(Occurrences(r.out, "[warning] KvStore: saving to"), 1u) << r.out;
  EXPECT_EQ(Occurrences(r.out, "writes to the store failed this run"), 1u) << r.out;
}

}  // namespace
