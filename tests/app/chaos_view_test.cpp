// What the player sees, as the dump reports it, and scripts read from a pipe: the means by which
// the chaos player watches a game.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace {

// Each test gets its own temporary folder, which holds the piped commands, the captured errors and
// the game's data. A balance stored by SetBalance is therefore there for the Piped calls that
// follow it.
class ChaosViewTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"chaos-view"};

  // Pipes the commands into "--script -" and returns its dumps; the exit code in *code.
  std::vector<nlohmann::json> Piped(const std::string& commands, int* code = nullptr) {
    // The unnamed stream closes at the end of this statement, so the file is complete before cat
    // reads it.
    std::ofstream(dir / "in.txt") << commands;
    std::string cmd = "cat '" + (dir / "in.txt").string() + "' | " + RINGMERGE_BINARY +
                      " --headless --script - --data-dir '" + dir.string() + "' 2>'" + (dir / "err.txt").string() + "'";
    // A pipeline's exit status is that of its last command, so the code is the binary's and not
    // cat's.
    const std::string out = testing_support::Shell(cmd, code);
    std::vector<nlohmann::json> dumps;
    std::istringstream lines(out);
    std::string line;
    // Other output is dropped. A broken dump does not throw: it becomes a discarded value and
    // still counts in the size.
    while (std::getline(lines, line))
      if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    return dumps;
  }
  // Piped overwrites err.txt, so this is the standard error of the latest call.
  std::string Err() {
    std::ifstream in(dir / "err.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void SetBalance(const std::string& amount) {
    const std::string cmd = std::string(RINGMERGE_BINARY) + " --store-set OV_CA float " + amount + " --data-dir '" +
                            dir.string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
};

TEST_F(ChaosViewTest, LabelsAreTheVisibleTextsByObjectPath) {
  SetBalance("1500");
  // The 60 frames after each press give the panel time to finish its slide before the dump.
  auto d = Piped("dump\npress Colors\nframes 60\ndump\npress Back\nframes 60\ndump\n");
  ASSERT_EQ(d.size(), 3u) << Err();
  const auto& menu = d[0]["labels"];
  EXPECT_EQ(menu["Main Menu/Currency/Amount"], "1.5K");
  EXPECT_EQ(menu["Best Score"], "0");
  EXPECT_EQ(menu["Play/Caption"], "PLAY");
  EXPECT_FALSE(menu.contains("HUD/Score")) << "the hidden play screen shows nothing";
  EXPECT_FALSE(menu.contains("Pack 2/Price/Amount")) << "the shop panel waits off screen";
  EXPECT_EQ(d[0]["timeScale"], 1.0);

  const auto& shop = d[1]["labels"];
  EXPECT_EQ(shop["Pack 1/Price/Amount"], "150");
  EXPECT_EQ(shop["Pack 2/Price/Amount"], "300");
  EXPECT_EQ(shop["Pack 2/Name"], "Sunset");
  EXPECT_FALSE(shop.contains("Pack 0/Price/Amount")) << "the owned pack shows no price";
  EXPECT_EQ(shop["Shop Panel/Currency/Amount"], "1.5K");

  EXPECT_FALSE(d[2]["labels"].contains("Pack 2/Price/Amount")) << "the panel slid away again";
}

TEST_F(ChaosViewTest, AScriptFromAPipeAnswersAsItGoes) {
  int code = -1;
  // Three dumps are asked for, but the last one stands behind quit, so two arrive.
  auto d = Piped("dump\npress Play\nframes 30\ndump\nquit\nframes 5\ndump\n", &code);
  EXPECT_EQ(code, 0) << Err();
  ASSERT_EQ(d.size(), 2u) << "nothing runs after quit";
  EXPECT_EQ(d[0]["state"], "Menu");
  EXPECT_EQ(d[1]["state"], "Game");
  EXPECT_EQ(d[1]["labels"]["HUD/Score"], "0");

  d = Piped("dump\nframes x\ndump\n", &code);
  EXPECT_EQ(code, 2);
  EXPECT_EQ(d.size(), 1u);
  EXPECT_NE(Err().find("-:2:"), std::string::npos) << Err();
}

}  // namespace
