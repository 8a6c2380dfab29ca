// The colour packs as a player sees them: neighbouring values told apart at a glance in every
// pack (also by a dichromat in "Clear Sight"), every number readable on its slice, and the
// shop's names, order and prices (the owned flags are keyed by the names) as they were.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/resources.h"
#include "game/Packs/Colors.h"
#include "support/measures.h"

namespace {

using namespace testing_support;

// Measures the shipped colour packs with the test helpers for colour difference, contrast and
// simulated colour blindness, after checking those helpers against known figures. The colours are
// made linear first and, for a dichromat, passed through the simulation before their difference is
// taken in Lab. A last test reads a small asset built in memory to pin down which label colour a
// piece gets when the list of labels is short or absent.
eng::Color Hex(unsigned v) {
  return {static_cast<float>(v >> 16 & 255) / 255.f, static_cast<float>(v >> 8 & 255) / 255.f,
          static_cast<float>(v & 255) / 255.f, 1};
}

// If this test fails, the verdicts on the packs below mean little, since they rest on the same
// helpers.
TEST(ColourMeasures, AgreeWithPublishedFigures) {
  // Sharma, Wu and Dalal's test pairs.
  struct Pair {
    Lab p, q;
    double de;
  } pairs[] = {{{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
               {{50, 0, 0}, {50, -1, 2}, 2.3669},
               {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
               {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
               {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
               {{50, 2.5, 0}, {58, 24, 15}, 19.4535}};
  for (const Pair& c : pairs) {
    EXPECT_NEAR(Ciede2000(c.p, c.q), c.de, 1e-4) << c.de;
    EXPECT_NEAR(Ciede2000(c.q, c.p), c.de, 1e-4) << c.de << ", the other way round";
  }
  const Lab white = ToLab(Linear(Hex(0xFFFFFF)));
  EXPECT_NEAR(white.L, 100, 1e-2);
  EXPECT_NEAR(white.a, 0, 1e-2);
  EXPECT_NEAR(white.b, 0, 1e-2);
  // Black on white is the largest ratio there is: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(ContrastRatio(Hex(0xFFFFFF), Hex(0x000000)), 21, 1e-6);
  EXPECT_NEAR(ContrastRatio(Hex(0x777777), Hex(0xFFFFFF)), 4.48, 0.01);
  // A dichromat cannot tell a pure red from a matching olive; everybody else can.
  const Rgb grey = Simulate(Deficiency::Deuteranopia, {0.5, 0.5, 0.5});
  EXPECT_NEAR(grey.r, 0.5, 1e-3) << "greys stay grey";
  EXPECT_NEAR(grey.g, 0.5, 1e-3);
  EXPECT_NEAR(grey.b, 0.5, 1e-3);
  // Pure red brings out the red coefficients one by one, where a grey shows only that each row
  // adds up to 1.
  const Rgb red = Simulate(Deficiency::Protanopia, {1, 0, 0});
  EXPECT_NEAR(red.r, 0.152286, 1e-6);
  EXPECT_NEAR(red.g, 0.114503, 1e-6);
  EXPECT_NEAR(red.b, 0, 1e-6) << "clamped into the gamut";
}

// A piece's value is an exponent: v = 1 reads 2 and v = 11 reads 2048.
std::string Value(int v) { return std::to_string(1 << v); }

TEST(ColourList, NeighbouringValuesDifferAndEveryNumberReadsOnItsSlice) {
  const auto list = eng::Resources::Load<ringmerge::ColorList>("ColorList");
  ASSERT_NE(list, nullptr);
  struct Shop {
    const char* name;
    int price;
  } shop[] = {{"0", 0},        {"Ocean", 150}, {"Sunset", 300}, {"Forest", 500}, {"Clear Sight", 800},
              {"Candy", 1200}, {"Neon", 2000}};
  // Must hold before the loop, which uses the same index for the asset and the expected rows.
  ASSERT_EQ(list->colorArray.size(), std::size(shop));
  for (size_t i = 0; i < std::size(shop); ++i) {
    const ringmerge::Colors& p = list->colorArray[i];
    SCOPED_TRACE(p.colorsName);
    EXPECT_EQ(p.colorsName, shop[i].name);
    EXPECT_EQ(p.price, shop[i].price);
    EXPECT_EQ(p.labelColors.size(), p.colors.size()) << "every label colour is chosen, none left to white";
    // Only neighbours are compared, the last pair being v = 10 and 11. The bar is 15 for normal
    // sight and 12 under a simulated deficiency.
    for (int v = 1; v < 11; ++v)  // 2 and 4, ..., 1024 and 2048
      EXPECT_GE(Ciede2000(ToLab(Linear(p.PieceColor(v))), ToLab(Linear(p.PieceColor(v + 1)))), 15)
          << Value(v) << " and " << Value(v + 1);
    // Runs over one whole cycle of 14 colours, including v = 0, since labels and colours repeat
    // after that.
    for (int v = 0; v < 14; ++v)
      EXPECT_GE(ContrastRatio(p.PieceColor(v), p.LabelColor(v)), 3) << "the number on " << Value(v);
    if (p.colorsName != "Clear Sight") continue;
    for (Deficiency d : {Deficiency::Protanopia, Deficiency::Deuteranopia, Deficiency::Tritanopia})
      for (int v = 1; v < 11; ++v)
        EXPECT_GE(
            Ciede2000(ToLab(Simulate(d, Linear(p.PieceColor(v)))), ToLab(Simulate(d, Linear(p.PieceColor(v + 1))))), 12)
            << "deficiency " << static_cast<int>(d) << ": " << Value(v) << " and " << Value(v + 1);
  }
}

TEST(ColourList, AMissingLabelColourReadsWhite) {
  nlohmann::json colours = nlohmann::json::array();
  // Fourteen equal colours make a full pack; the test looks at the labels alone.
  for (int i = 0; i < 14; ++i) colours.push_back("#102030");
  const nlohmann::json asset = {
      {"colorArray",
       {{{"colorsName", "older"}, {"price", 0}, {"colors", colours}},
        {{"colorsName", "partial"}, {"price", 5}, {"colors", colours}, {"labelColors", {"#000000", "#FF0000"}}}}}};
  eng::AssetReader r(asset, "ColorList.json");
  ringmerge::ColorList list;
  ASSERT_TRUE(ringmerge::ColorList::Read(r, list) && r.ok());
  ASSERT_EQ(list.colorArray.size(), 2u);
  const ringmerge::Colors &older = list.colorArray[0], &partial = list.colorArray[1];
  for (int v : {0, 1, 5, 13, 14}) EXPECT_EQ(older.LabelColor(v), eng::Color::White()) << "a list without labels";
  EXPECT_EQ(partial.LabelColor(0), Hex(0x000000));
  EXPECT_EQ(partial.LabelColor(1), Hex(0xFF0000));
  // 15 - 14 = 1, which has a label, while 2 has none. The wrap thus goes by the 14 values and not
  // by the two labels given, which would have turned 2 into 0.
  EXPECT_EQ(partial.LabelColor(15), Hex(0xFF0000)) << "labels repeat with the colours, every 14 values";
  EXPECT_EQ(partial.LabelColor(2), eng::Color::White()) << "beyond the entries given";
}

}  // namespace
