// The balance report: runs to afford a pack, and the report's figures against the JSON summary
// of the same autoplay session; the replay of the best run.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "app/replay_support.h"
#include "app/report.h"
#include "support/test_support.h"

namespace {

using nlohmann::json;
using ringmerge::app::AutoplayRun;
using ringmerge::app::PackPrice;
using ringmerge::app::RunsToAfford;

TEST(RunsToAffordTest, MedianOverEveryStartingRun) {
  std::vector<AutoplayRun> runs(4);
  const double earned[] = {10, 0, 30, 5};
  for (size_t i = 0; i < runs.size(); ++i) runs[i].currency = earned[i];
  struct Case {
    int price;
    std::optional<double> median;
    int starts;
  };
  // price 30: from each start 3, 2, 1 runs and never -> median 2.5; price 45: only the first
  // start gets there, so the median start never does; price 5: 1, 2, 1, 1 -> 1; price 10: 1, 2, 1
  // and never -> 1.5.
  const Case cases[] = {{30, 2.5, 3}, {45, std::nullopt, 1}, {5, 1.0, 4}, {10, 1.5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.price);
    auto out = RunsToAfford(runs, {{"pack", c.price}});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].medianRuns, c.median);
    EXPECT_EQ(out[0].startsThatAfford, c.starts);
  }
  // Free packs are not listed; no runs at all afford nothing.
  EXPECT_TRUE(RunsToAfford(runs, {{"free", 0}}).empty());
  auto none = RunsToAfford({}, {{"pack", 1}});
  ASSERT_EQ(none.size(), 1u);
  EXPECT_FALSE(none[0].medianRuns);
  EXPECT_EQ(none[0].startsThatAfford, 0);
}

class ReportTest : public ::testing::Test {
 protected:
  testing_support::TempDir dir{"report"};
  std::string Path(const std::string& name) { return (dir / name).string(); }
  static std::string Read(const std::string& file) { return replay_support::ReadFile(file); }
  // Standard output of the binary (headless, on the test's data folder), and its exit code.
  std::string Binary(const std::string& args, int* code) {
    auto r = replay_support::RunBinary("--headless --data-dir '" + Path("data") + "' " + args, dir / "stderr.txt");
    *code = r.code;
    return r.out;
  }
};

TEST_F(ReportTest, TheReportShowsTheFiguresOfTheSummary) {
  int code = -1;
  const std::string out = Binary("--autoplay --games 4 --seed 3 --report '" + Path("r.html") + "' --report '" +
                                     Path("r.json") + "' --report '" + Path("r.svg") + "'",
                                 &code);
  ASSERT_EQ(code, 0);
  const json summary = json::parse(out, nullptr, false);
  ASSERT_TRUE(summary.is_object()) << out;

  // The page: every summary figure, as printed; charts inline; nothing to run or fetch.
  const std::string html = Read(Path("r.html"));
  for (auto it = summary.begin(); it != summary.end(); ++it) {
    const std::string cell = "data-figure=\"" + it.key() + "\">" + it.value().dump() + "</td>";
    EXPECT_NE(html.find(cell), std::string::npos) << cell;
  }
  for (const char* title : {"Score", "Highest value reached", "Run length: launches", "Run length: simulated minutes",
                            "Merges per run", "Currency earned per run", "Runs to afford each colour pack"}) {
    EXPECT_NE(html.find(std::string(">") + title), std::string::npos) << title;
    EXPECT_NE(Read(Path("r.svg")).find(std::string(">") + title), std::string::npos) << title;
  }
  for (const char* outside : {"<script", "src=", "href=", "url(", "@import"})
    EXPECT_EQ(html.find(outside), std::string::npos) << outside;

  // The figures of every run add up to the summary's.
  const json report = json::parse(Read(Path("r.json")), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["summary"], summary);
  const json& runs = report["runs"];
  ASSERT_EQ(runs.size(), 4u);
  long long launches = 0, merges = 0, frames = 0;
  int best = 0, highest = 0;
  double seconds = 0, scores = 0;
  for (const json& r : runs) {
    launches += r["launches"].get<long long>();
    merges += r["merges"].get<long long>();
    frames += r["frames"].get<long long>();
    seconds += r["simulatedSeconds"].get<double>();
    scores += r["score"].get<double>();
    best = std::max(best, r["score"].get<int>());
    highest = std::max(highest, r["highestValue"].get<int>());
    EXPECT_GE(r["currency"].get<double>(), 0);
  }
  EXPECT_EQ(launches, summary["launches"].get<long long>());
  EXPECT_EQ(merges, summary["merges"].get<long long>());
  EXPECT_EQ(frames, summary["frames"].get<long long>());
  EXPECT_NEAR(seconds, summary["simulatedSeconds"].get<double>(), 1e-6);
  EXPECT_DOUBLE_EQ(scores / 4, summary["meanScore"].get<double>());
  EXPECT_EQ(best, summary["bestScore"].get<int>());
  EXPECT_EQ(highest, summary["highestValue"].get<int>());
  EXPECT_FALSE(report["packs"].empty());
}

TEST_F(ReportTest, TheBestRunsReplayEndsWithThatRunAndReplaysIdentically) {
  int code = -1;
  const std::string out = Binary(
      "--autoplay --games 3 --seed 1 --replay-dir '" + Path("replays") + "' --report '" + Path("r.json") + "'", &code);
  ASSERT_EQ(code, 0);
  const json report = json::parse(Read(Path("r.json")), nullptr, false);
  ASSERT_TRUE(report.is_object());
  // The run with the best score and the frames up to its end.
  long long framesToBest = 0, frames = 0;
  int best = -1;
  for (const json& r : report["runs"]) {
    frames += r["frames"].get<long long>();
    if (r["score"].get<int>() > best) best = r["score"].get<int>(), framesToBest = frames;
  }
  const std::string file = Path("replays/best-run.replay");
  std::string last;
  {
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) last = l;
  }
  const json end = json::parse(last, nullptr, false);
  ASSERT_TRUE(end.is_object()) << last;
  EXPECT_EQ(end["t"], "end");
  EXPECT_EQ(end["frame"].get<long long>(), framesToBest);
  EXPECT_EQ(end["dump"]["best"].get<int>(), best);
  EXPECT_FALSE(std::filesystem::exists(Path("replays/invariant-broken.replay")));

  auto played = replay_support::RunBinary("--headless --replay '" + file + "'", dir / "stderr.txt");
  EXPECT_EQ(played.code, 0) << played.err;
}

TEST_F(ReportTest, AReportOfAnotherKindIsAUsageError) {
  int code = -1;
  Binary("--autoplay --games 1 --report '" + Path("r.pdf") + "'", &code);
  EXPECT_EQ(code, 2);
}

}  // namespace
