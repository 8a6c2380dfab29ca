// Whole sessions through the real binary: scripts that press the screens' buttons and read the
// game's state back from "dump" lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// One finished session. The dumps keep the order in which they were printed, so dumps[0] belongs
// to the script's first "dump" line.
struct Result {
  int code = -1;
  std::vector<nlohmann::json> dumps;
  std::string out;
};

// Each test works on one save folder across several launches: Tool seeds or inspects the store,
// Play runs a script against it, and Store reads back what was kept. State passes between launches
// only through the files in that folder, which is what lets a test check saving and resuming.
class ScriptTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"script"};

  int Tool(const std::string& args) {
    // The arguments go to the shell unescaped, so callers must quote names with spaces or
    // parentheses themselves, as the console tests do.
    std::string cmd = std::string(RINGMERGE_BINARY) + " --data-dir '" + dir.string() + "' " + args + " >/dev/null 2>&1";
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, not an exit code. An abnormal end becomes -1, so a caller
    // that expects 0 or 2 fails.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // What a command prints to standard output, and its exit code.
  static std::string Output(const std::string& cmd, int* code = nullptr) { return testing_support::Shell(cmd, code); }

  // The whole save store, as --dump-store prints it.
  nlohmann::json Store() {
    // With exceptions turned off, text that isn't JSON comes back as a discarded value instead of
    // throwing. Entries are read as store[key]["value"].
    return nlohmann::json::parse(
        Output(std::string(RINGMERGE_BINARY) + " --dump-store --data-dir '" + dir.string() + "'"), nullptr, false);
  }

  Result Play(const std::string& script, const std::string& extra = "") {
    auto file = dir / "session.txt";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before the binary opens it. Each session overwrites the previous script.
    std::ofstream(file) << script;
    // Standard error goes to a file that is truncated on every call, so Stderr() describes only
    // the latest session. Standard output is left for Output to capture.
    std::string cmd = std::string(RINGMERGE_BINARY) + " --headless --data-dir '" + dir.string() + "' --script '" +
                      file.string() + "' " + extra + " 2>" + (dir / "stderr.txt").string();
    Result r;
    r.out = Output(cmd, &r.code);
    std::istringstream lines(r.out);
    std::string line;
    // Only lines that begin with a brace are taken as dumps; everything else stays available in
    // r.out. A malformed dump is still added, as a discarded value, so later indexes don't shift.
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '{') r.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    return r;
  }

  // Plays a script that ends in a long wait, and kills the game (SIGKILL: no go-offline notice,
  // as a crash or a power cut) as soon as the script's first dump line has been printed.
  nlohmann::json PlayUntilDumpThenKill(const std::string& script) {
    auto file = dir / "session.txt";
    // The script passed in must hold no "dump" of its own, because reading stops at the first
    // printed line. The huge frame count keeps the game running until the kill, so it can't leave
    // through its normal exit.
    std::ofstream(file) << script << "dump\nframes 100000000\n";
    int out[2];
    if (pipe(out) != 0) return nullptr;
    // Both strings are built before the fork and outlive it, so the pointers given to execl stay
    // valid in the child.
    const std::string data = dir.string(), path = file.string();
    const pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], 1);
      close(out[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // execl returns only if it fails. _exit then ends the child without running the test
      // process's exit handlers or flushing its copied buffers; the parent reads end of file and
      // parses an empty line into a discarded value.
      execl(RINGMERGE_BINARY, RINGMERGE_BINARY, "--headless", "--data-dir", data.c_str(), "--script", path.c_str(),
            nullptr);
      _exit(127);
    }
    // The parent has to drop its own write end. Otherwise a child that died without printing would
    // never produce end of file, and the read below would block forever.
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    // Waiting after the kill reaps the child and makes sure it is gone before the caller opens the
    // same store in another launch.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(out[0]);
    return nlohmann::json::parse(line, nullptr, false);
  }

  // Counts lines, not occurrences, and matches the text exactly with no space after the colon. A
  // file that doesn't exist counts as 0.
  int AnalyticsCount(const std::string& event) {
    std::ifstream in(dir / "analytics.jsonl");
    std::string line;
    int n = 0;
    while (std::getline(in, line)) n += line.find("\"event\":\"" + event + "\"") != std::string::npos;
    return n;
  }

  std::string Stderr() {
    std::ifstream in(dir / "stderr.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // A board whose outer ring is full of 2s over inner rings that never merge.
  void PresetFullOuterRing() {
    // Writes 4 rings of 11 slots, ring after ring, with the outer one last. Inner slots follow 3 +
    // (k + c) % 3: ring 0 reads 3, 4, 5, 3 and so on, ring 1 starts at 4. Neighbours along a ring
    // and between rings therefore differ, also where slot 10 meets slot 0 (4 beside 3 in ring 0).
    std::string slots;
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 11; ++c) slots += (slots.empty() ? "" : ",") + std::to_string(k == 3 ? 2 : 3 + (k + c) % 3);
    ASSERT_EQ(Tool("--store-set Slice int[] " + slots), 0);
    ASSERT_EQ(Tool("--store-set CylinderValue int 2"), 0);
    ASSERT_EQ(Tool("--store-set NewGame bool false"), 0);
  }

  // A run in progress whose next landing makes a 512: the popup opens after one tap.
  void PresetPopupRun() {
    // Slot values are exponents of two and -1 is an empty slot: two 8s are two 256s, which merge
    // into a 512. The loop fills up the remaining 42 of the 44 slots.
    std::string slots = "8,8";
    for (int i = 2; i < 44; ++i) slots += ",-1";
    ASSERT_EQ(Tool("--store-set Slice int[] " + slots), 0);
    ASSERT_EQ(Tool("--store-set CylinderValue int 12"), 0);
    ASSERT_EQ(Tool("--store-set NewGame bool false"), 0);
  }
};

bool Has(const nlohmann::json& list, const std::string& name) {
  for (auto& n : list)
    if (n == name) return true;
  return false;
}

TEST_F(ScriptTest, MenuPlayLoseRetryStartsTheNextRunOnceTheBoardIsUncovered) {
  PresetFullOuterRing();
  ASSERT_EQ(Tool("--store-set RunCoins float 37"), 0);
  Result r = Play(
      "dump\n"
      "press Play\nframes 30\ndump\n"
      "tap\nframes 90\ndump\n"
      "frames 60\npress Retry\nframes 5\ndump\n"
      "frames 120\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  ASSERT_EQ(r.dumps.size(), 5u);
  EXPECT_EQ(r.dumps[0]["state"], "Menu");
  EXPECT_EQ(r.dumps[0]["screen"], "Main Menu");
  EXPECT_TRUE(Has(r.dumps[0]["buttons"], "Play"));
  EXPECT_EQ(r.dumps[1]["state"], "Game");
  EXPECT_EQ(r.dumps[1]["screen"], "HUD");
  EXPECT_EQ(r.dumps[1]["level"], 0) << "a resumed run keeps its level";
  EXPECT_EQ(r.dumps[1]["slice"], 1);
  EXPECT_EQ(r.dumps[2]["state"], "LevelFailed");
  EXPECT_EQ(r.dumps[2]["screen"], "Level Failed");
  EXPECT_EQ(r.dumps[3]["state"], "Menu");
  EXPECT_EQ(r.dumps[3]["slots"], nlohmann::json(std::vector<int>(44, -1))) << "the failed run is not resumed";
  // Through the play button's own steps: the level raised once, one level start, a new run's sum.
  EXPECT_EQ(r.dumps[4]["state"], "Game");
  EXPECT_EQ(r.dumps[4]["level"], 1);
  EXPECT_EQ(AnalyticsCount("level_start"), 1);
  EXPECT_EQ(Store()["RunCoins"]["value"], 0);
}

TEST_F(ScriptTest, PlayPressedWhileTheRetrysRunWaitsForTheFadeStartsThatRunOnce) {
  PresetFullOuterRing();
  Result r = Play(
      "press Play\nframes 30\ntap\nframes 90\npress Retry\nframes 3\npress Play\nframes 2\npress Play\nframes "
      "120\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_EQ(r.dumps[0]["state"], "Game");
  EXPECT_EQ(r.dumps[0]["level"], 1);
  EXPECT_EQ(r.dumps[0]["stats"]["runs_started"], 1);
  EXPECT_EQ(AnalyticsCount("level_start"), 1);
}

TEST_F(ScriptTest, HomeOnTheFailedScreenReloadsIntoTheMenuWithoutTheAd) {
  PresetFullOuterRing();
  ASSERT_EQ(Tool("--store-set OV_IFL bool true"), 0);  // ads are allowed at once
  Result r = Play("frames 720\npress Play\nframes 30\ntap\nframes 150\npress Home\nframes 300\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  ASSERT_EQ(r.dumps.size(), 1u);
  EXPECT_EQ(r.dumps[0]["state"], "Menu") << "no run starts by itself";
  EXPECT_TRUE(Has(r.dumps[0]["buttons"], "Play"));
  EXPECT_EQ(r.dumps[0]["slots"], nlohmann::json(std::vector<int>(44, -1)));
  EXPECT_EQ(AnalyticsCount("level_start"), 0);
  std::ifstream events(dir / "analytics.jsonl");
  std::stringstream ss;
  ss << events.rdbuf();
  EXPECT_EQ(ss.str().find("level_failed_popup"), std::string::npos) << "no interstitial asked for";
}

// The hit happens within a few frames of the tap; the screen comes half a second later.
TEST_F(ScriptTest, TheFailedScreenWaitsABeatThenShowsTheRunsFigures) {
  struct Case {
    const char* what;
    int best;
    const char* newBest;  // the label as seen, or null when hidden
    const char* bestShown;
  } cases[] = {
      {"a new best", 200, "NEW BEST!", "BEST 300"},
      {"below the best", 500, nullptr, "BEST 500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "save.db");
    PresetFullOuterRing();
    ASSERT_EQ(Tool("--store-set Score int 300"), 0);
    ASSERT_EQ(Tool("--store-set BestScore int " + std::to_string(c.best)), 0);
    ASSERT_EQ(Tool("--store-set RunCoins float 37"), 0);
    std::string script = "press Play\nframes 30\ntap\n";
    for (int i = 0; i < 30; ++i) script += "frames 3\ndump\n";
    Result r = Play(script);
    ASSERT_EQ(r.code, 0) << Stderr();
    size_t hit = 0;
    while (hit < r.dumps.size() && r.dumps[hit]["state"] != "LevelFailed") ++hit;
    ASSERT_LT(hit + 9, r.dumps.size()) << "the run is lost soon after the tap";
    EXPECT_EQ(r.dumps[hit]["score"], 0) << "the score is reset at the hit";
    for (size_t i = hit; i < hit + 9; ++i) {  // 27 frames: within the beat
      EXPECT_TRUE(r.dumps[i]["buttons"].empty()) << "dump " << i;
      EXPECT_FALSE(r.dumps[i]["labels"].contains("Level Failed/Title")) << "dump " << i;
    }
    const nlohmann::json& shown = r.dumps.back();
    EXPECT_TRUE(Has(shown["buttons"], "Retry"));
    EXPECT_TRUE(Has(shown["buttons"], "Home"));
    EXPECT_EQ(shown["labels"]["Result/Score"], "300");
    EXPECT_EQ(shown["labels"]["Best"], c.bestShown);
    EXPECT_EQ(shown["labels"]["Coins"], "+37");
    if (c.newBest) EXPECT_EQ(shown["labels"]["New Best"], c.newBest);
    else EXPECT_FALSE(shown["labels"].contains("New Best"));
  }
}

TEST_F(ScriptTest, AKillDuringTheBeatKeepsNoLostRun) {
  PresetFullOuterRing();
  ASSERT_EQ(Tool("--store-set Score int 300"), 0);
  const nlohmann::json during = PlayUntilDumpThenKill("press Play\nframes 30\ntap\nframes 20\n");
  ASSERT_EQ(during["state"], "LevelFailed");
  ASSERT_TRUE(during["buttons"].empty()) << "still in the beat";
  Result next = Play("dump\n");
  ASSERT_EQ(next.code, 0) << Stderr();
  EXPECT_EQ(next.dumps[0]["slots"], nlohmann::json(std::vector<int>(44, -1)));
  EXPECT_EQ(next.dumps[0]["score"], 0);
  EXPECT_EQ(next.dumps[0]["best"], 300);
}

TEST_F(ScriptTest, ARunLeftByQuittingIsThereAtTheNextLaunch) {
  // The dump comes directly before the quit, so it is the state that the next launch has to
  // reproduce.
  Result first = Play("press Play\nframes 20\ntap\nframes 60\ntap\nframes 60\ndump\nquit\n");
  ASSERT_EQ(first.code, 0) << Stderr();
  ASSERT_EQ(first.dumps.size(), 1u);
  EXPECT_EQ(first.dumps[0]["level"], 1) << "a new game raises the level";
  Result second = Play("dump\npress Play\nframes 20\ndump\n");
  ASSERT_EQ(second.code, 0) << Stderr();
  // These values are compared before Play is pressed: the saved board is already loaded while the
  // menu is showing.
  EXPECT_EQ(second.dumps[0]["slots"], first.dumps[0]["slots"]);
  EXPECT_EQ(second.dumps[0]["cylinder"], first.dumps[0]["cylinder"]);
  EXPECT_EQ(second.dumps[0]["score"], first.dumps[0]["score"]);
  EXPECT_EQ(second.dumps[1]["level"], 1) << "resuming does not raise the level";
}

// An empty board over a cylinder of 256: a new slice is drawn from 2 to 64.
TEST_F(ScriptTest, TheWaitingSliceIsKeptWithTheRunAndUsedOnce) {
  std::string empty = "-1";
  for (int i = 1; i < 44; ++i) empty += ",-1";
  ASSERT_EQ(Tool("--store-set Slice int[] " + empty), 0);
  ASSERT_EQ(Tool("--store-set CylinderValue int 8"), 0);
  ASSERT_EQ(Tool("--store-set NewGame bool false"), 0);
  auto kept = [&] { return Store()["WaitingSlice"]["value"]; };
  for (int seed : {1, 2, 3}) {  // whatever the next launch would draw
    Result first = Play("press Play\nframes 30\ndump\nquit\n", "--seed " + std::to_string(seed));
    Result second = Play("dump\nquit\n", "--seed " + std::to_string(seed + 10));
    EXPECT_EQ(kept(), first.dumps[0]["slice"]) << "left in the menu before the run resumed: still kept";
    Result third = Play("press Play\nframes 30\ndump\nquit\n", "--seed " + std::to_string(seed + 20));
    ASSERT_EQ(third.code, 0) << Stderr();
    EXPECT_EQ(third.dumps[0]["slice"], first.dumps[0]["slice"]) << "seed " << seed;
  }
  // Launched, the kept slice is spent: the next one is drawn and kept in its turn.
  ASSERT_EQ(Tool("--store-set WaitingSlice int 6"), 0);
  Result r = Play("press Play\nframes 30\ndump\ntap\nframes 90\ndump\nquit\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_EQ(r.dumps[0]["slice"], 6);
  EXPECT_EQ(kept(), r.dumps[1]["slice"]);
}

TEST_F(ScriptTest, AKeptWaitingSliceIsIgnoredWhenNoRunIsSaved) {
  // As a lost run leaves the store: "NewGame" true, the last waiting slice still written.
  ASSERT_EQ(Tool("--store-set WaitingSlice int 5"), 0);
  ASSERT_EQ(Tool("--store-set NewGame bool true"), 0);
  Result r = Play("press Play\nframes 30\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_EQ(r.dumps[0]["slice"], 1) << "drawn as ever: a 2 over a new cylinder";
}

TEST_F(ScriptTest, TheFirstRunHintShowsOnceAndOnlyToANewPlayer) {
  auto hinted = [](const nlohmann::json& dump) { return dump["labels"].contains("Hint 1"); };
  Result first = Play("press Play\nframes 60\ndump\nframes 480\ndump\nquit\n");
  ASSERT_EQ(first.code, 0) << Stderr();
  EXPECT_TRUE(hinted(first.dumps[0])) << "a new player's first run";
  EXPECT_FALSE(hinted(first.dumps[1])) << "it fades after a few seconds";
  EXPECT_EQ(Store()["HintShown"]["value"], true);
  Result again = Play("press Play\nframes 60\ndump\n");
  EXPECT_FALSE(hinted(again.dumps[0])) << "shown once";

  std::filesystem::remove(dir / "save.db");
  ASSERT_EQ(Tool("--store-set StatsRunsStarted int 3"), 0);  // an older store: runs, but no hint key
  Result older = Play("press Play\nframes 60\ndump\n");
  ASSERT_EQ(older.code, 0) << Stderr();
  EXPECT_FALSE(hinted(older.dumps[0])) << "never to a player who has started runs";
}

TEST_F(ScriptTest, TheHomeButtonSavesAndReloadsIntoTheMenu) {
  Result r =
      Play("press Play\nframes 20\ntap\nframes 60\ndump\npress Settings\nframes 40\npress Home\nframes 3\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_EQ(r.dumps[1]["state"], "Menu");
  EXPECT_EQ(r.dumps[1]["slots"], r.dumps[0]["slots"]);
}

TEST_F(ScriptTest, ThePopupPaysOutAndClosesThroughAnInterstitial) {
  PresetPopupRun();
  ASSERT_EQ(Tool("--store-set OV_IFL bool true"), 0);  // not the first launch: ads are allowed at once
  Result r = Play(
      "frames 400\n"  // the ad network starts and loads an interstitial
      "press Play\nframes 20\ntap\nframes 150\ndump\n"
      "frames 80\npress Next\nframes 2\ndump\nframes 900\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  ASSERT_EQ(r.dumps.size(), 3u);
  EXPECT_EQ(r.dumps[0]["state"], "NewMatch");
  EXPECT_GT(r.dumps[0]["currency"].get<float>(), 0.f) << "opening the popup paid the pending currency out";
  EXPECT_EQ(r.dumps[0]["currency"], r.dumps[0]["pending"]);
  EXPECT_EQ(Store()["RunCoins"]["value"], r.dumps[0]["currency"]) << "the run's sum of payouts";
  EXPECT_EQ(r.dumps[2]["state"], "Game");
  std::ifstream events(dir / "analytics.jsonl");
  std::stringstream ss;
  ss << events.rdbuf();
  EXPECT_NE(ss.str().find("new_merge_popup"), std::string::npos);
  EXPECT_NE(ss.str().find("video_ads_watch"), std::string::npos);
}

TEST_F(ScriptTest, TheShopBuysAPackAndEverythingFollowsIt) {
  ASSERT_EQ(Tool("--store-set OV_CA float 500"), 0);
  // Pack 1 costs 150, which takes 500 down to 350. Pack 6 is then pressed with that 350 and must
  // leave it untouched.
  Result r = Play("press Colors\nframes 40\npress Pack 1\nframes 40\ndump\npress Pack 6\nframes 10\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_FLOAT_EQ(r.dumps[0]["currency"].get<float>(), 350.f);
  EXPECT_FLOAT_EQ(r.dumps[1]["currency"].get<float>(), 350.f) << "a pack above the balance cannot be bought";
  auto store = Store();
  EXPECT_EQ(store["ColorPack"]["value"], 1);
  EXPECT_EQ(store["Ocean"]["value"], true);
}

TEST_F(ScriptTest, StatisticsFollowTheRunsSurviveARelaunchAndResetClearsThem) {
  PresetFullOuterRing();  // a run saved in progress, lost at the first launch
  Result first = Play(
      "press Play\nframes 30\ntap\nframes 90\ndump\n"  // resumed, then lost
      "frames 60\npress Retry\nframes 5\n"
      "press Play\nframes 30\ntap\nframes 60\ndump\nquit\n");  // a new run, left playing
  ASSERT_EQ(first.code, 0) << Stderr();
  ASSERT_EQ(first.dumps.size(), 2u);
  const nlohmann::json& lost = first.dumps[0]["stats"];
  EXPECT_EQ(lost["runs_started"], 0) << "a resumed run is not a new one";
  EXPECT_EQ(lost["runs_lost"], 1);
  // In play from the end of the press (0.2 s in) to the loss: at least the 0.3 s before the tap,
  // never the 2 s of the whole session.
  EXPECT_GT(lost["time_played"].get<double>(), 0.3);
  EXPECT_LT(lost["time_played"].get<double>(), 2.0);
  EXPECT_EQ(first.dumps[1]["stats"]["runs_started"], 1);
  EXPECT_EQ(first.dumps[1]["stats"]["runs_lost"], 1);

  Result second = Play("dump\npress Stats\nframes 40\ndump\npress Back\nframes 40\ndump\n");
  ASSERT_EQ(second.code, 0) << Stderr();
  ASSERT_EQ(second.dumps.size(), 3u);
  const nlohmann::json& kept = second.dumps[0]["stats"];
  EXPECT_EQ(kept["runs_started"], 1);
  EXPECT_EQ(kept["runs_lost"], 1);
  // The second run was played for 30 + 60 frames, or 1.5 s, less about 0.2 s for the button press.
  // That leaves some 1.3 s, enough to pass the margin of 1.
  EXPECT_GT(kept["time_played"].get<double>(), lost["time_played"].get<double>() + 1)
      << "the second run's time, saved on leaving";
  // No pack was bought in this test, so a new player already counts as owning one.
  EXPECT_EQ(kept["packs_owned"], 1);
  // The panel opens over the menu without changing the state, and closes again.
  EXPECT_EQ(second.dumps[1]["state"], "Menu");
  EXPECT_TRUE(Has(second.dumps[1]["buttons"], "Back"));
  EXPECT_FALSE(Has(second.dumps[1]["buttons"], "Play")) << "the panel covers the menu";
  EXPECT_TRUE(Has(second.dumps[2]["buttons"], "Play"));
  EXPECT_FALSE(Has(second.dumps[2]["buttons"], "Back"));

  // The reset runs in a launch of its own because it takes effect on restart; the next session
  // then starts from the emptied store.
  ASSERT_EQ(Tool("--headless --frames 2 --console-action \"Reset Game (Restart Required)\""), 0);
  Result reset = Play("dump\npress Play\npress Play\nframes 30\ndump\n");
  ASSERT_EQ(reset.dumps.size(), 2u);
  EXPECT_EQ(reset.dumps[1]["stats"]["runs_started"], 1)
      << "a second press during the first one's pulse starts no other run";
  for (const char* figure : {"runs_started", "runs_lost", "merges", "highest_value"})
    EXPECT_EQ(reset.dumps[0]["stats"][figure], 0) << figure;
}

TEST_F(ScriptTest, AMergeCountsAndRaisesTheHighestValue) {
  std::string slots = "8,8";
  for (int i = 2; i < 44; ++i) slots += ",-1";
  ASSERT_EQ(Tool("--store-set Slice int[] " + slots), 0);
  ASSERT_EQ(Tool("--store-set CylinderValue int 12"), 0);
  ASSERT_EQ(Tool("--store-set NewGame bool false"), 0);
  ASSERT_EQ(Tool("--store-set StatsHighestValue int 11"), 0);  // reached before: 2048
  ASSERT_EQ(Tool("--store-set StatsMerges int -5"), 0);        // a damaged figure reads as 0
  Result r = Play("dump\npress Play\nframes 20\ntap\nframes 150\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  ASSERT_EQ(r.dumps.size(), 2u);
  EXPECT_EQ(r.dumps[0]["stats"]["merges"], 0);
  EXPECT_EQ(r.dumps[1]["stats"]["merges"], 1) << "two 256s made a 512";
  // The stored 11 stands for 2 to the 11th, 2048, so the new 512 must not replace it.
  EXPECT_EQ(r.dumps[1]["stats"]["highest_value"], 2048) << "a lower value leaves the highest as it was";
  // Now the stored highest is 2 to the 4th, 16, and the same merge has to raise it to 512.
  ASSERT_EQ(Tool("--store-set StatsHighestValue int 4"), 0);
  // The first session saved its board after the merge, so the two 8s must be put back. The merge
  // count is left alone, which is why it reaches 2 below.
  ASSERT_EQ(Tool("--store-set Slice int[] " + slots), 0);
  r = Play("press Play\nframes 20\ntap\nframes 150\ndump\n");
  EXPECT_EQ(r.dumps.at(0)["stats"]["highest_value"], 512);
  EXPECT_EQ(r.dumps.at(0)["stats"]["merges"], 2);
}

TEST_F(ScriptTest, TheStatisticsPanelReadsThePlayTimeOfAnyStore) {
  // Fractions and leftover seconds are dropped: 3725 s is 1 h, 2 min and 5 s, shown as "1 h 02
  // min". The ceiling of 10^15 s is 277777777777 h with 2800 s over, which gives 46 min.
  struct Case {
    const char* stored;
    const char* shown;
  } cases[] = {{"42.9", "42 s"},
               {"3725", "1 h 02 min"},
               {"-1", "0 s"},
               {"1e300", "277777777777 h 46 min"}};  // a damaged store: the ceiling, 10^15 s
  for (const Case& c : cases) {
    ASSERT_EQ(Tool(std::string("--store-set StatsTimePlayed double ") + c.stored), 0) << c.stored;
    Result r = Play("press Stats\nframes 40\ndump\n");
    ASSERT_EQ(r.code, 0) << Stderr();
    ASSERT_EQ(r.dumps.size(), 1u) << c.stored;
    EXPECT_EQ(r.dumps[0]["labels"]["TIME PLAYED/Value"], c.shown) << c.stored;
  }
}

TEST_F(ScriptTest, ABadLineStopsTheRunWithItsNumber) {
  // Line numbers in the messages count from 1, and the lines before the bad one are accepted.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {{"frames 2\njump\n", ":2: unknown command 'jump'"},
               {"frames x\n", ":1: frames needs"},
               {"frames 3\npress Nowhere\n", ":2: no button named 'Nowhere'"}};
  for (auto& c : cases) {
    Result r = Play(c.script);
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(Stderr().find(c.message), std::string::npos) << Stderr();
  }
}

TEST_F(ScriptTest, ConsoleMoneyIsSavedAtTheGoOfflineNoticeAndResetEmptiesTheStore) {
  ASSERT_EQ(Tool("--headless --frames 600 --console-set \"Money Amount=100\""), 0);
  EXPECT_FLOAT_EQ(Store()["OV_CA"]["value"].get<float>(), 100.f);
  ASSERT_EQ(Tool("--headless --frames 600 --console-action \"Reset Game (Restart Required)\""), 0);
  // A reset store must still dump as a valid, empty object; a discarded value from unreadable
  // output would not compare equal.
  EXPECT_EQ(Store(), nlohmann::json::object());
}

TEST_F(ScriptTest, ADoublePressOnPlayStartsOneRun) {
  // No frames pass between the two presses, so the second arrives before the first has taken
  // effect. A second run would show as level 2.
  Result r = Play("press Play\npress Play\nframes 30\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_EQ(r.dumps[0]["level"], 1);
  EXPECT_EQ(AnalyticsCount("level_start"), 1);
}

TEST_F(ScriptTest, ADoubleClickOnAPackPaysForItOnce) {
  ASSERT_EQ(Tool("--store-set OV_CA float 700"), 0);
  // Pack 2 costs 300: one payment leaves 400 of the 700, two would leave 100. The third press
  // comes after the purchase has settled and tests a pack that is already owned.
  Result r =
      Play("press Colors\nframes 40\npress Pack 2\npress Pack 2\nframes 40\ndump\npress Pack 2\nframes 40\ndump\n");
  ASSERT_EQ(r.code, 0) << Stderr();
  EXPECT_FLOAT_EQ(r.dumps[0]["currency"].get<float>(), 400.f);
  EXPECT_FLOAT_EQ(r.dumps[1]["currency"].get<float>(), 400.f) << "an owned pack costs nothing";
  EXPECT_EQ(AnalyticsCount("skin_unlock"), 1);
}

TEST_F(ScriptTest, AKillRightAfterAPurchaseOrAPayoutKeepsTheBalance) {
  ASSERT_EQ(Tool("--store-set OV_CA float 500"), 0);
  // The kill follows two frames after the press, so the purchase has to reach the store by itself,
  // without any saving on exit.
  nlohmann::json bought = PlayUntilDumpThenKill("press Colors\nframes 40\npress Pack 1\nframes 2\n");
  ASSERT_FALSE(bought.is_discarded());
  auto store = Store();
  EXPECT_EQ(store["Ocean"]["value"], true);
  EXPECT_FLOAT_EQ(store["OV_CA"]["value"].get<float>(), 350.f) << "the pack was paid for";

  // The preset rewrites only the board and run values. The 350 left from the purchase stays in the
  // store, so a balance above it proves that the popup paid out.
  PresetPopupRun();
  nlohmann::json popup = PlayUntilDumpThenKill("press Play\nframes 20\ntap\nframes 150\n");
  ASSERT_EQ(popup["state"], "NewMatch");
  ASSERT_GT(popup["currency"].get<float>(), 350.f);
  EXPECT_FLOAT_EQ(Store()["OV_CA"]["value"].get<float>(), popup["currency"].get<float>()) << "the payout is kept";
}

TEST_F(ScriptTest, LeavingUnderTheNewMergePopupKeepsTheRun) {
  // A fresh run, played until its first popup (found by a first session on another folder).
  std::string taps = "press Play\nframes 20\n";
  int popupAt = -1;
  {
    std::string probe = taps;
    for (int i = 0; i < 150; ++i) probe += "tap\nframes 50\ndump\n";
    Result r = Play(probe);
    ASSERT_EQ(r.code, 0) << Stderr();
    for (size_t i = 0; i < r.dumps.size() && popupAt < 0; ++i)
      if (r.dumps[i]["state"] == "NewMatch") popupAt = static_cast<int>(i);
    ASSERT_GE(popupAt, 0) << "no popup in 150 launches";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  for (int i = 0; i <= popupAt; ++i) taps += "tap\nframes 50\n";
  Result left = Play(taps + "dump\nquit\n");
  ASSERT_EQ(left.code, 0) << Stderr();
  ASSERT_EQ(left.dumps[0]["state"], "NewMatch");
  Result back = Play("dump\npress Play\nframes 30\ndump\n");
  ASSERT_EQ(back.code, 0) << Stderr();
  for (const char* key : {"cylinder", "score", "level"}) EXPECT_EQ(back.dumps[0][key], left.dumps[0][key]) << key;
  // Every slice in a slot is found in it again. One falling inward when the popup opened is in no
  // slot of the dump; it was saved in the slot it falls to, and the relaunch shows it there.
  const auto &was = left.dumps[0]["slots"], &now = back.dumps[0]["slots"];
  ASSERT_EQ(now.size(), was.size());
  int arrived = 0;
  for (size_t i = 0; i < was.size(); ++i) {
    if (was[i] != -1) {
      EXPECT_EQ(now[i], was[i]) << "slot " << i;
    } else if (now[i] != -1) {
      ++arrived;
    }
  }
  EXPECT_LE(arrived, 1) << "only the slice in flight";
  EXPECT_EQ(back.dumps[1]["state"], "Game") << "the popup is not reopened";
  EXPECT_EQ(back.dumps[1]["level"], left.dumps[0]["level"]) << "the run is resumed, not a new one";
  EXPECT_FALSE(back.dumps[1]["slice"].is_null()) << "a new waiting slice";
}

// Home pressed just before the two 256s merge (the merge then starts in the frame that ends with
// the reload) or just before the 512's popup opens (it opens, and pays, in that frame): the run
// is saved with what that frame did, so the resumed run neither merges and scores again nor
// pays again, and what the popup paid is kept.
TEST_F(ScriptTest, HomeInTheFrameOfAMergeOrItsPopupSavesWhatThatFrameDid) {
  const std::string start = "press Play\nframes 20\npress Settings\nframes 40\ntap\n";
  PresetPopupRun();
  Result plain = Play(start + "frames 150\ndump\n");  // uninterrupted: merged, the popup paid
  ASSERT_EQ(plain.code, 0) << Stderr();
  ASSERT_EQ(plain.dumps.at(0)["state"], "NewMatch");
  const int score = plain.dumps[0]["score"];
  const float paid = plain.dumps[0]["currency"];
  ASSERT_GT(paid, 0.f);
  // The frames after the tap at which the merge starts and the popup opens.
  int mergeAt = -1, popupAt = -1;
  {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PresetPopupRun();
    std::string probe = start;
    for (int i = 0; i < 120; ++i) probe += "frames 1\ndump\n";
    Result r = Play(probe);
    ASSERT_EQ(r.code, 0) << Stderr();
    for (int i = 0; i < static_cast<int>(r.dumps.size()); ++i) {
      if (mergeAt < 0 && r.dumps[static_cast<size_t>(i)]["score"] == score) mergeAt = i + 1;
      if (popupAt < 0 && r.dumps[static_cast<size_t>(i)]["state"] == "NewMatch") popupAt = i + 1;
    }
    ASSERT_GT(mergeAt, 1);
    ASSERT_GT(popupAt, mergeAt);
  }
  for (int pressAt : {mergeAt - 1, popupAt - 1}) {
    SCOPED_TRACE("Home " + std::to_string(pressAt) + " frames after the tap");
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PresetPopupRun();
    Result home = Play(start + "frames " + std::to_string(pressAt) + "\npress Home\nframes 3\ndump\n");
    ASSERT_EQ(home.code, 0) << Stderr();
    ASSERT_EQ(home.dumps.at(0)["state"], "Menu");
    const auto store = Store();
    EXPECT_EQ(store["Score"]["value"], score) << "the merge's score, saved with its board";
    EXPECT_EQ(store["Slice"]["value"][0], -1) << store["Slice"]["value"];
    EXPECT_EQ(store["Slice"]["value"][1], 9) << store["Slice"]["value"];
    const float kept = home.dumps[0]["currency"];
    EXPECT_EQ(store["OV_CA"]["value"], kept);
    EXPECT_LE(kept, paid) << "never more than the uninterrupted run paid";
    // The resumed run: nothing left of that merge to make or pay again.
    Result back = Play("press Play\nframes 30\ntap\nframes 120\ndump\n");
    ASSERT_EQ(back.code, 0) << Stderr();
    EXPECT_NE(back.dumps.at(0)["state"], "NewMatch") << "the 512's popup again";
    EXPECT_EQ(back.dumps[0]["currency"], kept) << "paid again";
    EXPECT_LT(back.dumps[0]["score"].get<int>(), 2 * score) << "the 512 merged and scored again";
  }
}

// Ring 0's slice merges into the cylinder, and the 1024 and 2048 above it fall inward one after
// the other. Left at any moment, the next launch finds both (a falling slice in the slot it
// will take, where the uninterrupted session lands it), and never one twice.
TEST_F(ScriptTest, LeavingAtAnyMomentOfAFallKeepsEverySlice) {
  auto preset = [&] {
    std::vector<int> slots(44, -1);
    slots[0] = 3;    // ring 0, as the cylinder: merges into it
    slots[11] = 10;  // ring 1, above it
    slots[22] = 11;  // ring 2, above that
    std::string list;
    for (int v : slots) list += (list.empty() ? "" : ",") + std::to_string(v);
    ASSERT_EQ(Tool("--store-set Slice int[] " + list), 0);
    ASSERT_EQ(Tool("--store-set CylinderValue int 3"), 0);
    ASSERT_EQ(Tool("--store-set NewGame bool false"), 0);
    // The run's kept waiting slice: a 2, whatever the previous leave kept.
    ASSERT_EQ(Tool("--store-set WaitingSlice int 1"), 0);
  };
  // The two that fall: each on the board once (ring 0's 3 is there until its merge starts).
  auto falling = [](const nlohmann::json& slots) {
    std::multiset<int> values;
    for (const auto& v : slots)
      if (v.get<int>() >= 10) values.insert(v.get<int>());
    return values;
  };
  const std::multiset<int> both = {10, 11};
  const std::string start = "press Play\nframes 20\ntap\n";  // the tapped 2 lands on ring 0 first
  preset();
  Result settled = Play(start + "frames 150\ndump\n");
  ASSERT_EQ(settled.code, 0) << Stderr();
  ASSERT_EQ(settled.dumps.size(), 1u);
  ASSERT_EQ(falling(settled.dumps[0]["slots"]), both) << settled.dumps[0]["slots"];
  bool landed = false;  // the board left has reached its settled form
  for (int leaveAt = 30; leaveAt <= 70; ++leaveAt) {
    SCOPED_TRACE("left " + std::to_string(leaveAt) + " frames after the tap");
    preset();
    Result left = Play(start + "frames " + std::to_string(leaveAt) + "\ndump\nquit\n");
    ASSERT_EQ(left.code, 0) << Stderr();
    Result back = Play("dump\n");
    ASSERT_EQ(back.code, 0) << Stderr();
    EXPECT_EQ(falling(back.dumps.at(0)["slots"]), both) << back.dumps[0]["slots"];
    // The dump shows the board as the leave saves it: a slice on its way in the slot it lands in.
    EXPECT_EQ(back.dumps[0]["slots"], left.dumps.at(0)["slots"]);
    // From the first moment it shows where the falling slices land, it stays so: each was in the
    // slot it really took.
    if (left.dumps[0]["slots"] == settled.dumps[0]["slots"]) landed = true;
    else EXPECT_FALSE(landed) << left.dumps[0]["slots"];
  }
  EXPECT_TRUE(landed);
}

// A purchase is reported as it is stored: a leave (or a kill) before its fold has ended keeps
// both the pack and its skin_unlock.
TEST_F(ScriptTest, APurchaseIsReportedHoweverSoonThePlayerLeaves) {
  for (const char* leave : {"quit\n", "frames 1\nquit\n", "frames 5\nquit\n", "frames 30\nquit\n"}) {
    SCOPED_TRACE(leave);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    ASSERT_EQ(Tool("--store-set OV_CA float 500"), 0);
    Result r = Play(std::string("press Colors\nframes 40\npress Pack 1\n") + leave);
    ASSERT_EQ(r.code, 0) << Stderr();
    EXPECT_EQ(Store()["Ocean"]["value"], true);
    EXPECT_EQ(AnalyticsCount("skin_unlock"), 1);
  }
}

// A reload (Home, Retry, Retry after its interstitial) shows the menu with its panels beside
// it from the first frame drawn: the shop's or the statistics' Back is never the one button.
TEST_F(ScriptTest, TheMenuAfterAReloadShowsNoPanelAtItsFirstFrame) {
  struct Case {
    const char* name;
    bool lose;  // the run is lost before the press
    bool ads;   // an interstitial is loaded, so Retry shows it first
    const char* press;
    int frames;  // dumped after each of them
  } cases[] = {{"Home", false, false, "press Settings\nframes 40\npress Home\n", 5},
               {"Retry", true, false, "frames 60\npress Retry\n", 5},
               {"Retry after the interstitial", true, true, "frames 60\npress Retry\n", 900}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    if (c.lose) PresetFullOuterRing();
    if (c.ads) {
      ASSERT_EQ(Tool("--store-set OV_IFL bool true"), 0);  // ads are allowed at once
    }
    std::string script = std::string(c.ads ? "frames 400\n" : "") + "press Play\nframes 30\n" +
                         (c.lose ? "tap\nframes 90\n" : "tap\nframes 40\n") + c.press + "dump\n";
    for (int i = 0; i < c.frames; ++i) script += "frames 1\ndump\n";
    Result r = Play(script);
    ASSERT_EQ(r.code, 0) << Stderr();
    int menus = 0;
    for (size_t i = 0; i < r.dumps.size(); ++i) {
      if (r.dumps[i]["screen"] != "Main Menu") continue;
      ++menus;
      EXPECT_TRUE(Has(r.dumps[i]["buttons"], "Play")) << "frame " << i << ": " << r.dumps[i]["buttons"];
      EXPECT_FALSE(Has(r.dumps[i]["buttons"], "Back")) << "frame " << i;
    }
    EXPECT_GT(menus, 0) << "the reload never came";
  }
}

// Paused, the game gets no time and takes no input until it resumes; the time scale is left to
// whoever set it, and a dump says the game is paused.
TEST_F(ScriptTest, APausedGameGetsNoTimeAndTakesNoInput) {
  Result r = Play(
      "press Play\nframes 30\npause\ndump\n"
      "tap\nframes 600\npress Settings\npress Nowhere\nfocus-lost\nfocus-gained\ndump\n"
      "resume\ndump\ntap\nframes 30\ndump\nquit\n");
  ASSERT_EQ(r.code, 0) << Stderr() << "a press while paused is dropped, not looked for";
  ASSERT_EQ(r.dumps.size(), 4u);
  const nlohmann::json &paused = r.dumps[0], &later = r.dumps[1], &resumed = r.dumps[2], &played = r.dumps[3];
  EXPECT_EQ(paused["paused"], true);
  EXPECT_EQ(paused["buttons"], nlohmann::json::array()) << "nothing can be pressed while paused";
  for (const char* key : {"state", "screen", "slots", "slice", "score", "stats", "labels", "timeScale"})
    EXPECT_EQ(later[key], paused[key]) << key;
  EXPECT_EQ(resumed["paused"], false);
  EXPECT_TRUE(Has(resumed["buttons"], "Settings")) << "the press while paused did not open the drawer";
  EXPECT_EQ(resumed["slots"], paused["slots"]);
  EXPECT_FLOAT_EQ(resumed["timeScale"].get<float>(), 1.f);
  EXPECT_NE(played["slots"], resumed["slots"]) << "after the resume a tap launches again";
  Result back = Play("dump\n");
  ASSERT_EQ(back.code, 0) << Stderr();
  EXPECT_LT(back.dumps.at(0)["stats"]["time_played"].get<double>(), 2.0) << "the 10 s paused are not play time";
}

TEST_F(ScriptTest, AnUnknownConsoleNameStopsTheLaunchBeforeAnyCommandRuns) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {{"--console-set Bogus=5", "no console variable named \"Bogus\""},
               {"--console-action Nope", "no console action labelled \"Nope\""},
               {"--console-set \"Money Amount=100\" --console-action Nope", "Nope"}};
  for (auto& c : cases) {
    int code = -1;
    // The order of the redirections matters: standard error is first pointed at the captured
    // output, and only then is standard output discarded. Reversed, both would be lost.
    std::string err = Output(std::string(RINGMERGE_BINARY) + " --headless --frames 5 --data-dir '" + dir.string() +
                                 "' " + c.args + " 2>&1 >/dev/null",
                             &code);
    EXPECT_EQ(code, 2) << c.args;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
  // The third case puts a valid money setting before the unknown action, so a missing balance
  // shows that all names are checked before the first one is applied.
  EXPECT_FALSE(Store().contains("OV_CA")) << "the known name before the unknown one did not run";
}

}  // namespace
