// What a player sees and hears, measured: colour differences as the eye judges them (CIEDE2000),
// the contrast of a text on its ground (WCAG), colour-vision deficiencies simulated (Machado,
// Oliveira and Fernandes 2009, severity 1), and the level and spectrum of a sound.
#pragma once
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

#include "engine/math.h"

namespace testing_support {

// --- colour ---

struct Rgb {  // linear light, 0 to 1
  double r, g, b;
};
struct Lab {  // CIELAB under D65
  double L, a, b;
};

inline double ToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline Rgb Linear(const eng::Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }

inline Lab ToLab(const Rgb& c) {
  const double x = (0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b) / 0.95047;
  const double y = 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b;
  const double z = (0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b) / 1.08883;
  auto f = [](double t) { return t > 216.0 / 24389 ? std::cbrt(t) : (24389.0 / 27 * t + 16) / 116; };
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Sharma, Wu and Dalal's formulation of CIEDE2000 (kL = kC = kH = 1).
inline double Ciede2000(const Lab& p, const Lab& q) {
  constexpr double kPi = 3.14159265358979323846;
  auto rad = [](double d) { return d * kPi / 180; };
  auto deg = [](double r) { return r * 180 / kPi; };
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b), cMean = (c1 + c2) / 2;
  const double c7 = std::pow(cMean, 7), g = 0.5 * (1 - std::sqrt(c7 / (c7 + std::pow(25.0, 7))));
  const double a1 = (1 + g) * p.a, a2 = (1 + g) * q.a;
  const double c1p = std::hypot(a1, p.b), c2p = std::hypot(a2, q.b);
  auto hue = [&](double b, double a) {
    if (a == 0 && b == 0) return 0.0;
    const double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360 : h;
  };
  const double h1 = hue(p.b, a1), h2 = hue(q.b, a2);
  const double dL = q.L - p.L, dC = c2p - c1p;
  double dh = 0;
  if (c1p * c2p != 0) {
    dh = h2 - h1;
    if (dh > 180) dh -= 360;
    if (dh < -180) dh += 360;
  }
  const double dH = 2 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2));
  const double lMean = (p.L + q.L) / 2, cpMean = (c1p + c2p) / 2;
  double hMean = h1 + h2;
  if (c1p * c2p != 0) {
    if (std::fabs(h1 - h2) <= 180) hMean = (h1 + h2) / 2;
    else hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
  }
  const double t = 1 - 0.17 * std::cos(rad(hMean - 30)) + 0.24 * std::cos(rad(2 * hMean)) +
                   0.32 * std::cos(rad(3 * hMean + 6)) - 0.20 * std::cos(rad(4 * hMean - 63));
  const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
  const double cp7 = std::pow(cpMean, 7), rc = 2 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7)));
  const double sl = 1 + 0.015 * std::pow(lMean - 50, 2) / std::sqrt(20 + std::pow(lMean - 50, 2));
  const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
  const double rt = -std::sin(rad(2 * dTheta)) * rc;
  return std::sqrt(std::pow(dL / sl, 2) + std::pow(dC / sc, 2) + std::pow(dH / sh, 2) + rt * (dC / sc) * (dH / sh));
}

inline double Luminance(const Rgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

// WCAG's contrast ratio, 1 to 21.
inline double ContrastRatio(const eng::Color& a, const eng::Color& b) {
  const double la = Luminance(Linear(a)), lb = Luminance(Linear(b));
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class Deficiency { Protanopia, Deuteranopia, Tritanopia };

// What a dichromat sees: the published matrices of severity 1.0, applied in linear RGB.
inline Rgb Simulate(Deficiency d, const Rgb& c) {
  static constexpr double m[3][3][3] = {
      {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}},
      {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}},
      {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}};
  const auto& k = m[static_cast<int>(d)];
  auto row = [&](int i) { return std::clamp(k[i][0] * c.r + k[i][1] * c.g + k[i][2] * c.b, 0.0, 1.0); };
  return {row(0), row(1), row(2)};
}

// --- sound ---

inline double Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  double p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, static_cast<double>(std::fabs(s[i])));
  return p;
}

inline double Rms(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

inline double Decibels(double ratio) { return 20 * std::log10(std::max(ratio, 1e-12)); }

// The share of a sound's energy above hz: its power spectrum (one transform over the whole,
// zero-padded to a power of two), summed above and below.
inline double ShareAbove(const std::vector<float>& s, int rate, double hz) {
  size_t n = 1;
  while (n < s.size()) n <<= 1;
  std::vector<std::complex<double>> x(n);
  for (size_t i = 0; i < s.size(); ++i) x[i] = s[i];
  for (size_t i = 1, j = 0; i < n; ++i) {  // bit reversal
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2 * 3.14159265358979323846 / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> t = 1;
      for (size_t k = 0; k < len / 2; ++k, t *= w) {
        const auto u = x[i + k], v = x[i + k + len / 2] * t;
        x[i + k] = u + v;
        x[i + k + len / 2] = u - v;
      }
    }
  }
  double above = 0, total = 0;
  for (size_t k = 1; k < n / 2; ++k) {  // the constant term belongs to neither side
    const double e = std::norm(x[k]);
    total += e;
    if (static_cast<double>(k) * rate / static_cast<double>(n) >= hz) above += e;
  }
  return total > 0 ? above / total : 0;
}

}  // namespace testing_support
