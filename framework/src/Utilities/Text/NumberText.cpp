#include "framework/Utilities/Text/NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvane::NumberText {
namespace {
// Rounds half away from zero at the given number of decimals.
double RoundAway(double v, int decimals) {
  double p = std::pow(10.0, decimals);
  return std::round(v * p) / p;
}
// The whole text: a large double has hundreds of digits in fixed notation.
std::string Format(const char* fmt, double v) {
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, fmt, v);
  if (n < 0) return "";
  std::string s(static_cast<size_t>(n), '\0');
  if (static_cast<size_t>(n) < sizeof buf) s.assign(buf, static_cast<size_t>(n));
  else std::snprintf(s.data(), s.size() + 1, fmt, v);
  if (s == "-0" || s == "-0.0") s.erase(0, 1);
  return s;
}
std::string TrimZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}
}  // namespace

std::string General(float value) {
  double v = value;
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  if (v == 0) return "0";
  // Round to 7 significant digits first, then choose the notation from the rounded exponent.
  char sci[64];
  std::snprintf(sci, sizeof sci, "%.6e", v);
  int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  if (exponent >= -5 && exponent < 7) {
    char fixed[64];
    std::snprintf(fixed, sizeof fixed, "%.*f", std::max(0, 6 - exponent), v);
    return TrimZeros(fixed);
  }
  std::string mantissa(sci, std::strchr(sci, 'e'));
  mantissa = TrimZeros(mantissa);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return mantissa + exp;
}

std::string Whole(double value) { return Format("%.0f", RoundAway(value, 0)); }
std::string OneDecimal(double value) { return Format("%.1f", RoundAway(value, 1)); }
std::string UpToTwoDecimals(double value) { return TrimZeros(Format("%.2f", RoundAway(value, 2))); }

}  // namespace Orvane::NumberText
