// The game's four analytics events: names, exact keys (three with a trailing space), order,
// boxed types, null texts, and their one routing marker.
#include <gtest/gtest.h>

#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "game/AnalyticsEvents/LevelFinishEvent.h"
#include "game/AnalyticsEvents/LevelProgressionEvent.h"
#include "game/AnalyticsEvents/LevelStartEvent.h"
#include "game/AnalyticsEvents/SkinUnlockEvent.h"

using namespace ringmerge;
using Orvane::AnalyticsParameters;

namespace {

// Fills the four events by hand, compares their names and parameter lists with a table, then sends
// default-made ones through AnalyticsManager to see which subscribers receive them. Parameters are
// compared as whole lists, so a swapped row, a changed key or a value boxed as another type fails.
// The notes beside the sample events describe the play they stand for; the values are set directly
// and no game code computes them. The second test subscribes to four marker types and expects the
// names under the AppMetrica one alone.
TEST(GameAnalyticsEvents, NamesKeysOrderAndBoxedValues) {
  LevelStartEvent start;
  start.LevelCount = 3;

  LevelProgressionEvent progression;  // the cylinder reached exponent 7 after 12.9 s
  progression.LevelCount = 2;
  progression.Progress = 128;
  progression.Score = 77;
  progression.Time = 12;

  LevelFinishEvent finish;  // stored best 300, score 450, level 4, 61.5 s of play
  finish.LevelCount = 4;
  finish.IsBest = true;
  finish.Best = 450;
  finish.Score = 450;
  finish.Time = 62;

  // IsBest and Time are left unset, so this event's row also checks that they default to false and
  // 0.
  LevelFinishEvent tie;  // stored best 450 and score 450
  tie.LevelCount = 4;
  tie.Best = 450;
  tie.Score = 450;

  SkinUnlockEvent bought;
  bought.SkinType = "color_theme";
  bought.SkinName = "Neon";
  bought.UnlockType = "shop";
  // With no text set, the three parameters must still be present and hold monostate rather than an
  // empty string.
  SkinUnlockEvent unset;

  struct Case {
    // A reference keeps the derived event whole, so its own overrides are called; the events above
    // must outlive the table.
    const Orvane::AnalyticsEvent& event;
    std::string name;
    AnalyticsParameters rows;
  };
  const Case cases[] = {
      {start, "level_start", {{"level_count", 3}}},
      {progression, "level_progression", {{"level_count", 2}, {"progress ", 128}, {"score", 77}, {"time", 12}}},
      {finish, "level_finish", {{"level_count ", 4}, {"is_best", true}, {"best", 450}, {"score ", 450}, {"time", 62}}},
      {tie, "level_finish", {{"level_count ", 4}, {"is_best", false}, {"best", 450}, {"score ", 450}, {"time", 0}}},
      {bought,
       "skin_unlock",
       {{"skin_type", std::string("color_theme")},
        {"skin_name", std::string("Neon")},
        {"unlock_type", std::string("shop")}}},
      {unset,
       "skin_unlock",
       {{"skin_type", std::monostate{}}, {"skin_name", std::monostate{}}, {"unlock_type", std::monostate{}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.event.GetEventName(), c.name);
    EXPECT_EQ(c.event.GetEventParameters(), c.rows) << c.name << ": keys, order and boxed types";
  }
  // Keys are exact texts: the finish event has no "score" and no "level_count".
  EXPECT_EQ(Orvane::FindParameter(finish.GetEventParameters(), "score"), nullptr);
  // The trailing space belongs to this event's key; LevelStartEvent sends level_count without one.
  EXPECT_EQ(Orvane::FindParameter(finish.GetEventParameters(), "level_count"), nullptr);
  EXPECT_EQ(Orvane::FindParameter(progression.GetEventParameters(), "progress"), nullptr);
}

TEST(GameAnalyticsEvents, EachReachesTheAnalyticsServiceBridgeOnly) {
  std::vector<std::string> metrica, others;
  Orvane::AnalyticsManager::Subscribe<Orvane::IAppMetricaEvent>(
      [&](const Orvane::AnalyticsEvent& e) { metrica.push_back(e.GetEventName()); });
  // One handler serves the three other markers, so an event routed to any of them shows up in the
  // same list.
  auto other = [&](const Orvane::AnalyticsEvent& e) { others.push_back(e.GetEventName()); };
  Orvane::AnalyticsManager::Subscribe<Orvane::IAppsFlyerEvent>(other);
  Orvane::AnalyticsManager::Subscribe<Orvane::IFacebookEvent>(other);
  Orvane::AnalyticsManager::Subscribe<Orvane::ITenjinEvent>(other);
  Orvane::AnalyticsManager::SendEvent(LevelStartEvent{});
  Orvane::AnalyticsManager::SendEvent(LevelProgressionEvent{});
  Orvane::AnalyticsManager::SendEvent(LevelFinishEvent{});
  Orvane::AnalyticsManager::SendEvent(SkinUnlockEvent{});
  EXPECT_EQ(metrica, (std::vector<std::string>{"level_start", "level_progression", "level_finish", "skin_unlock"}));
  EXPECT_TRUE(others.empty());
}

}  // namespace
