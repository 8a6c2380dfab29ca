/*
 * Turns the results of a batch of autoplay runs into a balance report in HTML, SVG or JSON.
 * Control starts in WriteReport, which picks the format from the file's extension, works out how
 * many runs each colour pack takes to afford, and hands both to one of three renderers. HTML and
 * SVG share their charts: Charts first describes them as plain data, then FiguresSvg lays them out
 * and ChartSvg draws each one. JSON carries the bare figures instead. The helpers keep no state
 * between calls; the pack prices come from the game's resources.
 */
#include "app/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/output_file.h"
#include "engine/resources.h"
#include "framework/Utilities/Constants/OrvaneResourcesPaths.h"
#include "game/Packs/Colors.h"

namespace ringmerge::app {
namespace {

using json = nlohmann::json;

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char beyond ASCII can have.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Escapes both kinds of quotes too, so the result fits into attribute values as well as text.
std::string Xml(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// A number for a label: whole numbers as such, others with as few decimals as they need (up to 2).
std::string Num(double v) {
  // 3.0 gives "3", 2.5 gives "2.5" and 1.234 gives "1.23". The small tolerances let a value that
  // is whole except for rounding error still print as whole.
  char buf[64];
  if (std::fabs(v - std::round(v)) < 1e-9 && std::fabs(v) < 1e15) std::snprintf(buf, sizeof buf, "%.0f", v);
  else if (std::fabs(v * 10 - std::round(v * 10)) < 1e-6) std::snprintf(buf, sizeof buf, "%.1f", v);
  else std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// Works on a copy, so the caller's order survives the sort. Infinite values sort to the end: {2,
// 3, inf} gives 3, while {1, 3, inf, inf} gives infinity, which RunsToAfford relies on.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// 1, 2 or 5 times a power of ten, at least x.
double NiceStep(double x) {
  // Written this way round so that NaN, like zero and negative values, ends up with a step of 1
  // and never reaches the logarithm.
  if (!(x > 0)) return 1;
  // For x = 37 this is 10; the loop then passes over 10 and 20 and returns 50.
  const double p = std::pow(10.0, std::floor(std::log10(x)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (m * p >= x - 1e-12) return m * p;
  return 10 * p;
}

// For a missing bar, ChartSvg uses the value only in its search for the highest bar, so Charts
// sets it to 0 there.
struct Bar {
  std::string label;     // under the bar (may be empty)
  double value = 0;      // its height
  bool missing = false;  // drawn as an outline: "not reached"
};

// The functions below fill this by position, so a field added or moved here changes what their
// initialisers mean.
struct Chart {
  std::string title, xLabel, yLabel;
  std::vector<Bar> bars;
  std::optional<double> marker;  // a dashed line at this position on the x axis, in bars
  std::string markerText;
  bool edgeLabels = false;   // labels mark the bars' left edges (bins) rather than their middles
  bool valueLabels = false;  // each bar's value written above it
};

// A label; a newline in it starts a second line.
std::string Label(double x, double y, const std::string& text, const char* extra = "") {
  std::ostringstream s;
  const auto nl = text.find('\n');
  // The extra text goes in unescaped and directly behind the font size, so it has to be finished
  // attributes with a leading space.
  s << "<text x=\"" << x << "\" y=\"" << y << "\" text-anchor=\"middle\" font-size=\"11\"" << extra << ">";
  if (nl == std::string::npos) s << Xml(text);
  else
    s << "<tspan>" << Xml(text.substr(0, nl)) << "</tspan><tspan x=\"" << x << "\" dy=\"13\">"
      << Xml(text.substr(nl + 1)) << "</tspan>";
  s << "</text>\n";
  return s.str();
}

// With these margins the plot area is 540 - 58 - 18 = 464 wide and 310 - 40 - 62 = 208 high.
constexpr int kChartW = 540, kChartH = 310;
constexpr int kLeft = 58, kRight = 18, kTop = 40, kBottom = 62;

// Draws one chart as a nested svg element whose coordinates start at zero, so x and y serve only
// to place it. Later elements cover earlier ones, so the order is grid, bars, marker, then the
// axis line.
std::string ChartSvg(const Chart& c, int x, int y) {
  std::ostringstream s;
  const int plotW = kChartW - kLeft - kRight, plotH = kChartH - kTop - kBottom;
  s << "<svg x=\"" << x << "\" y=\"" << y << "\" width=\"" << kChartW << "\" height=\"" << kChartH
    << "\" viewBox=\"0 0 " << kChartW << " " << kChartH << "\">\n";
  s << "<rect width=\"" << kChartW << "\" height=\"" << kChartH << "\" fill=\"#ffffff\" stroke=\"#d8dbe3\"/>\n";
  s << "<text x=\"" << kChartW / 2 << "\" y=\"24\" text-anchor=\"middle\" font-size=\"15\" font-weight=\"bold\">"
    << Xml(c.title) << "</text>\n";
  double top = 0;
  for (const Bar& b : c.bars) top = std::max(top, b.value);
  // Aims at about five grid steps: a highest bar of 37 gives 7.4, hence a step of 10 and a top of
  // 40. Without bars the step is 0.2 and top equals it, so the divisions by top below never meet
  // zero.
  const double step = NiceStep(std::max(top, 1.0) / 5);
  top = std::max(step, std::ceil(top / step) * step);
  // The y axis, its grid and its labels.
  for (double v = 0; v <= top + step / 2; v += step) {
    // SVG counts y downwards, hence the subtraction. The loop runs half a step past top so that
    // rounding in the repeated addition cannot lose the uppermost line.
    const double py = kTop + plotH - v / top * plotH;
    s << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << py << "\" y2=\"" << py
      << "\" stroke=\"#eceef3\"/>\n";
    s << "<text x=\"" << kLeft - 6 << "\" y=\"" << py + 4 << "\" text-anchor=\"end\" font-size=\"11\">" << Num(v)
      << "</text>\n";
  }
  s << "<text transform=\"translate(14 " << kTop + plotH / 2
    << ") rotate(-90)\" text-anchor=\"middle\" font-size=\"12\">" << Xml(c.yLabel) << "</text>\n";
  // At least 1, so that a chart without bars still gets a valid slot width.
  const size_t n = std::max<size_t>(c.bars.size(), 1);
  const double slot = static_cast<double>(plotW) / static_cast<double>(n);
  // Rounds up: 24 bars give 33 / 10 = 3, so every third bar is labelled, eight in all.
  const size_t labelEvery = std::max<size_t>(1, (n + 9) / 10);  // at most about ten labels
  for (size_t i = 0; i < c.bars.size(); ++i) {
    const Bar& b = c.bars[i];
    // The gap on each side is 2 units or a tenth of the slot, whichever is less, so narrow bars
    // are not eaten up by their gaps. Four bars give slots of 116 and bars 112 wide.
    const double bx = kLeft + slot * static_cast<double>(i) + std::min(2.0, slot * 0.1);
    const double bw = std::max(1.0, slot - 2 * std::min(2.0, slot * 0.1));
    if (b.missing) {
      s << "<rect x=\"" << bx << "\" y=\"" << kTop << "\" width=\"" << bw << "\" height=\"" << plotH
        << "\" fill=\"none\" stroke=\"#c0392b\" stroke-dasharray=\"4 3\"/>\n";
      s << "<text x=\"" << bx + bw / 2 << "\" y=\"" << kTop + 14
        << "\" text-anchor=\"middle\" font-size=\"10\" fill=\"#c0392b\">not reached</text>\n";
    } else {
      const double h = b.value / top * plotH;
      s << "<rect x=\"" << bx << "\" y=\"" << kTop + plotH - h << "\" width=\"" << bw << "\" height=\"" << h
        << "\" fill=\"#4a7bd0\"><title>" << Xml(b.label) << ": " << Num(b.value) << "</title></rect>\n";
    }
    if (!b.label.empty() && i % labelEvery == 0) {
      // In a histogram the label names the lower bound of the bin, so it belongs at the slot's
      // left edge, with a tick, and not under the middle.
      const double lx = c.edgeLabels ? kLeft + slot * static_cast<double>(i) : bx + bw / 2;
      if (c.edgeLabels)
        s << "<line x1=\"" << lx << "\" x2=\"" << lx << "\" y1=\"" << kTop + plotH << "\" y2=\"" << kTop + plotH + 4
          << "\" stroke=\"#333\"/>\n";
      s << Label(lx, kTop + plotH + 16, b.label);
    }
    if (c.valueLabels && !b.missing) s << Label(bx + bw / 2, kTop + plotH - b.value / top * plotH - 4, Num(b.value));
  }
  if (c.marker) {
    // The marker is counted in bars: 2.5 lands in the middle of the third slot.
    const double mx = kLeft + *c.marker * slot;
    s << "<line x1=\"" << mx << "\" x2=\"" << mx << "\" y1=\"" << kTop << "\" y2=\"" << kTop + plotH
      << "\" stroke=\"#e67e22\" stroke-width=\"2\" stroke-dasharray=\"6 4\"/>\n";
    // Near the right edge the text is anchored at its end, so it grows to the left and stays
    // inside the chart. The white outline is painted beneath the letters to keep them legible over
    // bars.
    s << "<text x=\"" << std::min(mx + 4, static_cast<double>(kLeft + plotW - 4)) << "\" y=\"" << kTop + 12
      << "\" text-anchor=\"" << (mx + 4 > kLeft + plotW - 90 ? "end" : "start")
      << "\" font-size=\"11\" fill=\"#b35900\" stroke=\"#ffffff\" stroke-width=\"3\" paint-order=\"stroke\">"
      << Xml(c.markerText) << "</text>\n";
  }
  // Drawn last so that the bars do not cover the base line.
  s << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << kTop + plotH << "\" y2=\"" << kTop + plotH
    << "\" stroke=\"#333\"/>\n";
  s << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << kChartH - 14 << "\" text-anchor=\"middle\" font-size=\"12\">"
    << Xml(c.xLabel) << "</text>\n";
  s << "</svg>\n";
  return s.str();
}

// A histogram of values in bins of a round width; the median marked.
Chart Histogram(std::string title, std::string xLabel, const std::vector<double>& values, bool whole) {
  Chart c{std::move(title), std::move(xLabel), "runs", {}, std::nullopt, ""};
  // Without values there is no range to divide, so the chart keeps its titles but has neither bars
  // nor marker.
  if (values.empty()) return c;
  const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
  // About the square root of the number of values, held between 5 and 24: 100 runs aim at 10 bins.
  const double target = std::clamp(std::ceil(std::sqrt(static_cast<double>(values.size()))), 5.0, 24.0);
  // With 100 values from 130 to 870 this is NiceStep(74) = 100, so the bins start at 100 and there
  // are 8 of them. If all values are equal, NiceStep(0) gives 1 and one bin results.
  double width = NiceStep((*hi - *lo) / target);
  // Counted quantities have nothing between two whole numbers, so narrower bins would only leave
  // gaps.
  if (whole) width = std::max(1.0, std::round(width));
  const double start = std::floor(*lo / width) * width;
  const size_t bins = static_cast<size_t>(std::floor((*hi - start) / width)) + 1;
  c.bars.resize(bins);
  for (size_t i = 0; i < bins; ++i) c.bars[i].label = Num(start + width * static_cast<double>(i));
  // The min keeps a value that rounding pushes past the upper end in the last bin rather than
  // outside the vector.
  for (double v : values) c.bars[std::min(bins - 1, static_cast<size_t>(std::floor((v - start) / width)))].value += 1;
  const double median = Median(values);
  c.edgeLabels = true;
  // Converted from a value into bins, the unit ChartSvg expects: a median of 450 with start 100
  // and width 100 becomes 3.5.
  c.marker = (median - start) / width;
  c.markerText = "median " + Num(median);
  return c;
}

// A bar per distinct value (the highest value reached is a power of two).
Chart Categories(std::string title, std::string xLabel, const std::vector<double>& values) {
  Chart c{std::move(title), std::move(xLabel), "runs", {}, std::nullopt, ""};
  // The map sorts its keys, so the bars rise from left to right. Values that did not occur get no
  // bar.
  std::map<double, int> counts;
  for (double v : values) ++counts[v];
  for (auto [v, k] : counts) c.bars.push_back({Num(v), static_cast<double>(k), false});
  c.valueLabels = true;
  return c;
}

// The runs turned into one list per quantity; each list has one entry per run, in the order of the
// runs.
struct Series {
  std::vector<double> score, highest, launches, minutes, merges, currency;
};
Series SeriesOf(const AutoplayReport& r) {
  Series s;
  for (const AutoplayRun& run : r.runs) {
    s.score.push_back(run.score);
    s.highest.push_back(run.highestValue);
    s.launches.push_back(static_cast<double>(run.launches));
    s.minutes.push_back(run.simulatedSeconds / 60);
    s.merges.push_back(static_cast<double>(run.merges));
    s.currency.push_back(run.currency);
  }
  return s;
}

std::vector<Chart> Charts(const AutoplayReport& r, const std::vector<PackAfford>& packs) {
  const Series s = SeriesOf(r);
  std::vector<Chart> charts = {
      Histogram("Score", "score at the end of the run", s.score, true),
      Categories("Highest value reached", "highest number on a piece", s.highest),
      Histogram("Run length: launches", "pieces launched", s.launches, true),
      Histogram("Run length: simulated minutes", "minutes of game time", s.minutes, false),
      Histogram("Merges per run", "merges", s.merges, true),
      Histogram("Currency earned per run", "coins", s.currency, true),
  };
  Chart p{"Runs to afford each colour pack (median)", "", "runs", {}, std::nullopt, ""};
  // The newline makes Label put the price on a second line. A pack without a median becomes a
  // missing bar, drawn as "not reached".
  for (const PackAfford& a : packs)
    p.bars.push_back({a.name + "\n" + std::to_string(a.price) + " coins", a.medianRuns.value_or(0), !a.medianRuns});
  p.valueLabels = true;
  charts.push_back(std::move(p));
  return charts;
}

constexpr int kColumns = 2;

// Lays the charts out row by row with gaps of 12. Seven charts take 2 columns and 4 rows, 1116
// wide; a single chart gets one column, so its figure in the HTML report has no empty half.
std::string FiguresSvg(const std::vector<Chart>& charts, int yOffset, std::string heading) {
  const int columns = std::max(1, std::min(kColumns, static_cast<int>(charts.size())));
  const int rows = static_cast<int>((static_cast<int>(charts.size()) + columns - 1) / columns);
  const int w = columns * kChartW + (columns + 1) * 12, h = yOffset + rows * (kChartH + 12) + 12;
  std::ostringstream s;
  s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w
    << " " << h << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" fill=\"#222\">\n";
  s << "<rect width=\"" << w << "\" height=\"" << h << "\" fill=\"#f4f5f8\"/>\n";
  // Written as it stands, so the caller has to pass finished SVG and leave room for it through
  // yOffset.
  if (!heading.empty()) s << heading;
  for (size_t i = 0; i < charts.size(); ++i) {
    const int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    s << ChartSvg(charts[i], 12 + col * (kChartW + 12), yOffset + 12 + row * (kChartH + 12));
  }
  s << "</svg>\n";
  return s.str();
}

}  // namespace

// The case of the extension does not matter, so "Report.HTML" is HTML. Nothing is returned for
// other endings, and WriteReport refuses those.
std::optional<ReportKind> ReportKindOf(const std::string& path) {
  const std::string ext = Lower(std::filesystem::path(path).extension().string());
  if (ext == ".html" || ext == ".htm") return ReportKind::Html;
  if (ext == ".svg") return ReportKind::Svg;
  if (ext == ".json") return ReportKind::Json;
  return std::nullopt;
}

// Takes each run in turn as the start of saving and counts the runs until the sum reaches the
// price. With earnings of 10, 20 and 30 and a price of 40, the starts need 3 runs, 2 runs and
// never; the median is 3 and two starts afford the pack.
std::vector<PackAfford> RunsToAfford(const std::vector<AutoplayRun>& runs, const std::vector<PackPrice>& packs) {
  std::vector<PackAfford> out;
  const double never = std::numeric_limits<double>::infinity();
  for (const PackPrice& pack : packs) {
    // Packs that cost nothing need no saving and are left out of the report.
    if (pack.price <= 0) continue;
    PackAfford a{pack.name, pack.price, std::nullopt, 0};
    std::vector<double> needed;  // per start: runs until the price is reached, or never
    for (size_t i = 0; i < runs.size(); ++i) {
      double sum = 0;
      double k = never;
      for (size_t j = i; j < runs.size(); ++j) {
        sum += runs[j].currency;
        if (sum >= pack.price) {
          k = static_cast<double>(j - i + 1);
          break;
        }
      }
      if (k != never) ++a.startsThatAfford;
      needed.push_back(k);
    }
    if (!needed.empty()) {
      // Infinity comes out when too many starts never reach the price; the median then stays empty
      // instead of being taken from the lucky starts alone.
      const double m = Median(needed);
      if (m != never) a.medianRuns = m;
    }
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<PackPrice> ColourPackPrices() {
  std::vector<PackPrice> out;
  auto list = eng::Resources::Load<ColorList>(Orvane::OrvaneResourcesPaths::ColorList);
  // If the list cannot be loaded the result is empty, and the report is still written, only
  // without packs.
  if (!list) return out;
  for (const Colors& c : list->ColorArray()) out.push_back({c.ColorsName(), c.Price()});
  return out;
}

nlohmann::json ReportJson(const AutoplayReport& report, const std::vector<PackAfford>& packs) {
  json j;
  j["summary"] = report.ToJson();
  json runs = json::array();
  for (const AutoplayRun& r : report.runs)
    runs.push_back({{"score", r.score},
                    {"highestValue", r.highestValue},
                    {"launches", r.launches},
                    {"merges", r.merges},
                    {"frames", r.frames},
                    {"simulatedSeconds", r.simulatedSeconds},
                    {"currency", r.currency}});
  j["runs"] = runs;
  json p = json::array();
  // JSON has no infinity, so a price that the median start does not reach appears as null.
  for (const PackAfford& a : packs)
    p.push_back({{"name", a.name},
                 {"price", a.price},
                 {"medianRuns", a.medianRuns ? json(*a.medianRuns) : json(nullptr)},
                 {"startsThatAfford", a.startsThatAfford}});
  j["packs"] = p;
  return j;
}

std::string ReportSvg(const AutoplayReport& report, const std::vector<PackAfford>& packs) {
  std::ostringstream heading;
  // Both lines of the heading end above y = 60, the offset handed to FiguresSvg below.
  heading << "<text x=\"12\" y=\"30\" font-size=\"20\" font-weight=\"bold\">ringmerge balance report</text>\n"
          << "<text x=\"12\" y=\"52\" font-size=\"13\">" << report.games << " runs, " << report.launches
          << " launches, " << report.merges << " merges, mean score " << Num(report.meanScore) << ", best score "
          << report.bestScore << ", highest value " << report.highestValue << ", "
          << Num(report.simulatedSeconds / 3600) << " simulated hours"
          << "</text>\n";
  return FiguresSvg(Charts(report, packs), 60, heading.str());
}

std::string ReportHtml(const AutoplayReport& report, const std::vector<PackAfford>& packs) {
  std::ostringstream s;
  s << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>ringmerge balance "
       "report</title>\n"
    << "<style>\nbody{font-family:'DejaVu Sans',Verdana,sans-serif;background:#f4f5f8;color:#222;margin:24px}\n"
    << "table{border-collapse:collapse;background:#fff;margin:8px 0 20px}\n"
    << "th,td{border:1px solid #d8dbe3;padding:4px 10px;text-align:left}\ntd{text-align:right}\n"
    << "figure{display:inline-block;margin:0 12px 12px 0}\n</style>\n</head>\n<body>\n"
    << "<h1>ringmerge balance report</h1>\n<h2>Summary</h2>\n<table class=\"summary\">\n";
  const json summary = report.ToJson();
  // Strings are taken out directly because dump() would put them in JSON quotes. The data-figure
  // attribute names the figure, so a value can be found without reading the table's text.
  for (auto it = summary.begin(); it != summary.end(); ++it)
    s << "<tr><th>" << Xml(it.key()) << "</th><td data-figure=\"" << Xml(it.key()) << "\">"
      << Xml(it.value().is_string() ? it.value().get<std::string>() : it.value().dump()) << "</td></tr>\n";
  s << "</table>\n<h2>Runs</h2>\n";
  // Each chart becomes a complete inline SVG of its own, so the page needs no other files and the
  // figures can wrap with the window.
  for (const Chart& c : Charts(report, packs)) s << "<figure>" << FiguresSvg({c}, 0, "") << "</figure>\n";
  s << "<h2>Colour packs</h2>\n<table class=\"packs\">\n<tr><th>pack</th><th>price</th><th>median runs to afford</th>"
    << "<th>starting runs that afford it</th></tr>\n";
  for (const PackAfford& a : packs)
    s << "<tr><th>" << Xml(a.name) << "</th><td>" << a.price << "</td><td>"
      << (a.medianRuns ? Num(*a.medianRuns) : std::string("not reached")) << "</td><td>" << a.startsThatAfford << " of "
      << report.runs.size() << "</td></tr>\n";
  s << "</table>\n<p>Runs to afford: for every run a player could start saving at, the runs until the currency earned "
    << "from there reaches the price, with nothing spent; the median over those starts.</p>\n</body>\n</html>\n";
  return s.str();
}

bool WriteReport(const AutoplayReport& report, const std::string& path, std::ostream& err) {
  // The ending is checked before anything is computed or written, so a wrong name fails at once
  // and leaves no file behind.
  const auto kind = ReportKindOf(path);
  if (!kind) {
    err << "ringmerge: the report " << path << " must end in .html, .svg or .json\n";
    return false;
  }
  const auto packs = RunsToAfford(report.runs, ColourPackPrices());
  std::string text = *kind == ReportKind::Html  ? ReportHtml(report, packs)
                     : *kind == ReportKind::Svg ? ReportSvg(report, packs)
                                                : ReportJson(report, packs).dump(1) + "\n";
  if (std::string why; !eng::WriteOutputFile(path, text, why)) {
    err << "ringmerge: cannot write the report " << path << ": " << why << "\n";
    return false;
  }
  return true;
}

}  // namespace ringmerge::app
