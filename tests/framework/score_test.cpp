// The framework's score: milestones, the one-time high-score notice, change notices and what is
// persisted when.
#include <gtest/gtest.h>

#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/ScoreSystem/ScoreManager.h"
#include "services_fixture.h"

using namespace Orvane;
using ScoreSystem::ScoreManager;

namespace {

// Turns the score system's three events into lines of text in one list, so a test can compare
// which notices came, with what numbers and in what order. The fixture subscribes in its
// constructor, before a test calls Initialize, and the tests then drive the static ScoreManager
// through writes, saves and resets. What is stored is read back through SaveManager, under OV_S
// for the running score and OV_H for the best.
struct ScoreTest : services_testing::ServicesTest {
  std::vector<std::string> notices;
  int tag = 0;
  ScoreTest() {
    ScoreManager::OnCustomScoreBeat.AddTagged(
        &tag, &tag, [this](float m) { notices.push_back("milestone " + std::to_string(int(m))); });
    ScoreManager::OnHighscoreBeat.AddTagged(&tag, &tag,
                                            [this](int s) { notices.push_back("highscore " + std::to_string(s)); });
    ScoreManager::OnScoreChange.AddTagged(&tag, &tag, [this](int s, int d) {
      notices.push_back("score " + std::to_string(s) + " " + std::to_string(d));
    });
  }
};

TEST_F(ScoreTest, MilestonesComeAtEveryStepButTheFirstAdvanceAndAtMostOnePerWrite) {
  ScoreManager::Initialize();
  ScoreManager::SetCustomScoreStep(100);
  struct Step {
    int write;
    std::vector<std::string> notices;
    float next;
  };
  // The target moves on by one step per write, however far the score jumps. With a step of 100,
  // the write of 900 passes many multiples of 100 but raises milestone 200 alone and leaves the
  // target at 300, still below the score.
  const Step steps[] = {
      {50, {"score 50 50"}, 100},
      {150, {"milestone 100", "score 150 100"}, 200},
      {900, {"milestone 200", "score 900 750"}, 300},
      {900, {}, 300},  // the same score: nothing at all
  };
  for (const auto& s : steps) {
    notices.clear();
    ScoreManager::SetScore(s.write);
    EXPECT_EQ(notices, s.notices) << "write " << s.write;
    EXPECT_EQ(ScoreManager::NextCustomScore(), s.next) << "write " << s.write;
  }
  ScoreManager::ResetCustomScore();
  EXPECT_EQ(ScoreManager::NextCustomScore(), 0.f);
}

TEST_F(ScoreTest, TheHighScoreNoticeComesOncePerProcessAndResetKeepsTheBest) {
  SaveManager::Save("OV_S", 40);
  SaveManager::Save("OV_H", 500);
  ScoreManager::Initialize();
  EXPECT_EQ(ScoreManager::Score(), 40);
  EXPECT_EQ(ScoreManager::Highscore(), 500);
  notices.clear();

  // 501 beats the stored best of 500, and its notice comes before the change of 461 (501 - 40).
  // 502 beats it too, but the notice is already spent.
  ScoreManager::SetScore(501);
  ScoreManager::SetScore(502);
  EXPECT_EQ(notices, (std::vector<std::string>{"highscore 501", "score 501 461", "score 502 1"}));
  EXPECT_EQ(ScoreManager::Highscore(), 500) << "the high score itself moves only at Reset";

  ScoreManager::Save();
  EXPECT_EQ(SaveManager::Load("OV_S", 0), 502);
  notices.clear();
  // Reset takes the running 502 over as the best, stores it and removes the saved running score.
  ScoreManager::Reset();
  EXPECT_TRUE(notices.empty()) << "a reset raises nothing";
  EXPECT_EQ(ScoreManager::Score(), 0);
  EXPECT_EQ(ScoreManager::Highscore(), 502);
  EXPECT_EQ(SaveManager::Load("OV_H", 0), 502);
  EXPECT_FALSE(SaveManager::Exists("OV_S"));

  ScoreManager::SetScore(600);
  EXPECT_EQ(notices, (std::vector<std::string>{"score 600 600"})) << "no second high-score notice in this process";
}

TEST_F(ScoreTest, AFirstEverScoreRaisesNoHighScoreNoticeAndALowerResetKeepsTheStoredBest) {
  ScoreManager::Initialize();
  EXPECT_FALSE(SaveManager::Exists("OV_S")) << "launch writes nothing";
  ScoreManager::SetScore(10);
  EXPECT_EQ(notices, (std::vector<std::string>{"score 10 10"}));
  ScoreManager::Reset();
  EXPECT_EQ(SaveManager::Load("OV_H", 0), 10);
  // 4 is below the best of 10, so the second reset must leave the best alone both in memory and in
  // the store.
  ScoreManager::SetScore(4);
  ScoreManager::Reset();
  EXPECT_EQ(ScoreManager::Highscore(), 10);
  EXPECT_EQ(SaveManager::Load("OV_H", 0), 10);
}

}  // namespace
