// The balance report of an autoplay session: how runs are distributed (score, highest value,
// length in launches and in simulated minutes, merges, currency earned) and how many runs a
// player needs to afford each colour pack. Charts are SVG drawn here from the runs' figures;
// the page has no script and loads nothing.
#pragma once
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/autoplay.h"

namespace ringmerge::app {

enum class ReportKind { Html, Svg, Json };
// By the file's ending (.html/.htm, .svg, .json; any case); nullopt for another.
std::optional<ReportKind> ReportKindOf(const std::string& path);

struct PackPrice {
  std::string name;
  int price = 0;
};

struct PackAfford {
  std::string name;
  int price = 0;
  // The median, over every run a player could start saving at, of the runs it takes until the
  // currency earned from there reaches the price; nullopt when the median start never gets
  // there within the session.
  std::optional<double> medianRuns;
  int startsThatAfford = 0;  // of runs.size() starts
};

// Packs with a price above 0, in the order given.
std::vector<PackAfford> RunsToAfford(const std::vector<AutoplayRun>& runs, const std::vector<PackPrice>& packs);

// The colour packs of the settings assets (empty when the list cannot be read).
std::vector<PackPrice> ColourPackPrices();

// The report's parts. Json: {"summary": report.ToJson(), "runs": [...], "packs": [...]}.
nlohmann::json ReportJson(const AutoplayReport& report, const std::vector<PackAfford>& packs);
std::string ReportSvg(const AutoplayReport& report, const std::vector<PackAfford>& packs);
std::string ReportHtml(const AutoplayReport& report, const std::vector<PackAfford>& packs);

// Writes the report of the kind path ends in; false with a message on err.
bool WriteReport(const AutoplayReport& report, const std::string& path, std::ostream& err);

}  // namespace ringmerge::app
