// The chaos player through the real binary: a dose of seeds that must play without a broken
// invariant, and the same seed playing the same steps.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "support/test_support.h"

namespace {

struct ChaosRun {
  int code = -1;
  nlohmann::json figures;
  std::string err;
};

// A word for the shell, whatever it holds.
std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ChaosRun Chaos(unsigned seed, int steps, const std::string& dataFolder = "data") {
  const testing_support::TempDir dir{"chaos"};
  const auto errFile = dir / "stderr.txt";
  std::string cmd = std::string(RINGMERGE_BINARY) + " --headless --chaos --steps " + std::to_string(steps) +
                    " --seed " + std::to_string(seed) + " --data-dir " + Quoted((dir / dataFolder).string()) + " 2>" +
                    Quoted(errFile.string());
  ChaosRun r;
  const std::string out = testing_support::Shell(cmd, &r.code);
  r.figures = nlohmann::json::parse(out, nullptr, false);
  std::ifstream e(errFile);
  r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  return r;
}

class ChaosDose : public ::testing::TestWithParam<unsigned> {};

TEST_P(ChaosDose, PlaysWithoutBreakingAnInvariant) {
  ChaosRun r = Chaos(GetParam(), 700);
  ASSERT_TRUE(r.figures.is_object()) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.figures["steps"], 700) << r.err;
  EXPECT_FALSE(r.figures.contains("failure"));
  EXPECT_GT(r.figures["checks"].get<long long>(), 700);
}

// Five seeds, 3,500 steps in all; each seed starts from a different balance and mix of actions.
INSTANTIATE_TEST_SUITE_P(Seeds, ChaosDose, ::testing::Values(1u, 2u, 3u, 4u, 5u));

TEST(Chaos, PlaysInADataFolderWhoseNameHoldsAQuoteAndASpace) {
  // Seed 1 starts from a balance: the new folder gets it through a launch of its own.
  ChaosRun r = Chaos(1, 20, "it's mine");
  ASSERT_TRUE(r.figures.is_object()) << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_FALSE(r.figures.contains("failure")) << r.figures.dump();
  EXPECT_EQ(r.figures["steps"], 20) << r.err;
}

TEST(Chaos, TheSameSeedPlaysTheSameSteps) {
  ChaosRun a = Chaos(11, 250), b = Chaos(11, 250), c = Chaos(12, 250);
  ASSERT_TRUE(a.figures.is_object() && b.figures.is_object() && c.figures.is_object()) << a.err << b.err << c.err;
  for (auto* r : {&a, &b, &c}) r->figures.erase("wallSeconds");
  EXPECT_EQ(a.figures, b.figures);
  EXPECT_NE(a.figures["frames"], c.figures["frames"]) << "another seed plays another game";
}

}  // namespace
