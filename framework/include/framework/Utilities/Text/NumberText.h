// Number-to-text conversions shared by the framework and the game (invariant culture: "." is
// the decimal point).
#pragma once
#include <string>

namespace Orvane::NumberText {

// General format with at most 7 significant digits: plain digits without trailing zeros while
// the decimal exponent is in [-5, 7), exponent form ("1.677722E+07") outside it.
std::string General(float value);
// The nearest whole number, halves away from zero ("{0:0}").
std::string Whole(double value);
// One decimal, halves away from zero ("{0:0.0}").
std::string OneDecimal(double value);
// At most two decimals, no trailing zeros ("{0:0.##}").
std::string UpToTwoDecimals(double value);

}  // namespace Orvane::NumberText
