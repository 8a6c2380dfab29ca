// Every field of every settings asset, made hostile one at a time: removed, given the wrong type,
// pushed outside its range, made huge or negative. A required field fails its asset with an error
// line naming the file, the field and (for numbers) the value; an optional one is passed over or
// keeps its coded default. Nothing wraps, nothing becomes infinite, nothing is taken in silence.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/resources.h"
#include "framework/Platform/AdMediationService.h"
#include "framework/Systems/AdvertisingSystem/AdvertisingSettings.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsSettings.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaActivation.h"
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"
#include "framework/Systems/CreativeSystem/ScreenshotSettings.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/GraphicsSystem/GraphicsQualitySettings.h"
#include "framework/Systems/OfflineSystem/OfflineManager.h"
#include "framework/Systems/PoolingSystem/PoolingSettings.h"
#include "framework/Systems/RankingSystem/RankSettings.h"
#include "framework/Systems/StoreReviewSystem/StoreReviewSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradeSettings.h"
#include "framework/Systems/UpgradesSystem/UpgradesSystemSettings.h"
#include "game/Packs/Colors.h"
#include "support/test_support.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs the settings loaders on assets damaged in one place at a time, written as real files into a
// temporary resource folder. A table pairs a valid asset and its loader with its fields; the main
// test copies the valid JSON, changes one field through its pointer, loads the copy and checks
// both the outcome and the error lines. A field's kind supplies the wrong types and huge numbers
// to try, so a row adds only its own limits. The other tests cover what a single field cannot
// show: prices over the levels, folder scans, nesting depth and paths that are no regular file.
enum class Kind { Int, Real, Text, Bool, Colour, List, Object };

struct FieldCase {
  const char* pointer;  // JSON pointer into the asset
  Kind kind;
  // Decides what is expected when the field is missing or out of range: a required one fails the
  // load, an optional one lets it succeed.
  bool required;
  // Values chosen close to a limit where there is one, such as 86401 for a field that ends at
  // 86400. Left empty, the field is tried only with the values its kind brings.
  std::vector<json> outside;  // values beyond the field's range (besides the huge ones)
};

struct AssetCase {
  const char* path;  // asset path under the resource folder
  json valid;        // an asset that loads
  // Tells only whether an asset came back, which lets assets of different classes share one table.
  std::function<bool(const std::string&)> load;
  std::vector<FieldCase> fields;
};

// Hides the asset class behind a function from path to bool. The lambda captures nothing, so it
// can be stored and called at any later time.
template <class T>
std::function<bool(const std::string&)> Loader() {
  return [](const std::string& p) { return eng::Resources::Load<T>(p) != nullptr; };
}

// growthName becomes the JSON key of the growth, "difference" for an arithmetic progression and
// "ratio" for a geometric one.
json Progression(const char* type, double base, const char* growthName, double growth) {
  return {{"type", type}, {"baseValue", base}, {growthName, growth}};
}

// Builds the table anew at each call. The two upgrade assets have to stay last, arithmetic value
// before geometric, because the price test takes its base from size() - 2; a new asset belongs
// ahead of them.
std::vector<AssetCase> Assets() {
  json colours = json::array();
  // Exactly as many colours as a pack needs, so that removing a single one is enough to fail the
  // load.
  for (int i = 0; i < 14; ++i) colours.push_back("#102030");
  json upgrade = {{"type", "UpgradeSettings"},
                  {"upgradeSaveKey", "k"},
                  {"upgradeName", "K"},
                  {"maxLevel", 3},
                  {"isLockedFromTheStart", false},
                  {"valueProgressions",
                   {{{"valueName", "V"},
                     {"prefix", ""},
                     {"suffix", ""},
                     {"valueProgression", Progression("ArithmeticProgression", 1, "difference", 2)}}}},
                  {"priceSettings",
                   {{"pricePrefix", ""},
                    {"priceSuffix", ""},
                    {"priceProgression", Progression("GeometricProgression", 10, "ratio", 1.5)}}}};
  // Swaps the two progressions, so that arithmetic and geometric growth are each tried both as a
  // value and as a price. The same field can have other limits in the two places: a price refuses
  // a negative difference, a value accepts it.
  json geometricValue = upgrade;
  geometricValue["valueProgressions"][0]["valueProgression"] = Progression("GeometricProgression", 1, "ratio", 2);
  geometricValue["priceSettings"]["priceProgression"] = Progression("ArithmeticProgression", 10, "difference", 5);
  const json neg = -1;
  return {
      {"Analytics System/Settings",
       {{"debugMode", false}},
       Loader<Orvane::AnalyticsSettings>(),
       {{"/debugMode", Kind::Bool, true, {}}}},
      {"Analytics System/AppsFlyer Settings",
       {{"devKey", "k"}},
       Loader<Orvane::AppsFlyerSettings>(),
       {{"/devKey", Kind::Text, true, {}}}},
      {"Analytics System/AppMetrica Settings",
       {{"apiKey", "k"}, {"sessionTimeout", 10}, {"locationTracking", false}, {"logs", false}},
       Loader<Orvane::AppMetricaSettings>(),
       {{"/apiKey", Kind::Text, true, {}},
        {"/sessionTimeout", Kind::Int, false, {neg, 86401}},
        {"/locationTracking", Kind::Bool, false, {}},
        {"/logs", Kind::Bool, false, {}}}},
      {"Offline System/Settings",
       {{"minDeltaSeconds", 300}, {"maxDeltaSeconds", 28800}},
       Loader<Orvane::OfflineSettings>(),
       {{"/minDeltaSeconds", Kind::Int, true, {neg, 2147483648LL}},
        {"/maxDeltaSeconds", Kind::Int, true, {neg, 2147483648LL}}}},
      {"ColorList",
       {{"colorArray",
         {{{"colorsName", "A"},
           {"price", 150},
           {"colors", colours},
           {"labelColors", colours},
           {"sprite", "s"},
           {"purchased", "p"},
           {"back", "b"},
           {"backTop", "#000000"},
           {"backBottom", "#FFFFFF"}}}}},
       Loader<ringmerge::ColorList>(),
       {{"/colorArray", Kind::List, true, {}},
        {"/colorArray/0/colorsName", Kind::Text, true, {}},
        {"/colorArray/0/price", Kind::Int, true, {neg, 2147483648LL}},
        {"/colorArray/0/colors", Kind::List, true, {}},
        {"/colorArray/0/colors/0", Kind::Colour, true, {}},  // removed: 13 colours are too few
        {"/colorArray/0/labelColors", Kind::List, false, {}},
        {"/colorArray/0/labelColors/0", Kind::Colour, false, {}},  // removed: that label reads white
        {"/colorArray/0/sprite", Kind::Text, false, {}},
        {"/colorArray/0/purchased", Kind::Text, false, {}},
        {"/colorArray/0/back", Kind::Text, false, {}},
        {"/colorArray/0/backTop", Kind::Colour, false, {}},
        {"/colorArray/0/backBottom", Kind::Colour, false, {}}}},
      {"Ranking System/Rank",
       {{"type", "RankSettings"}, {"rankName", "Bronze"}, {"rankSprite", "s"}, {"targetPoints", 100}},
       Loader<Orvane::RankSettings>(),
       {{"/rankName", Kind::Text, true, {}},
        {"/rankSprite", Kind::Text, false, {}},
        {"/targetPoints", Kind::Int, true, {neg}}}},
      {"Creative System/Screenshots Settings",
       {{"resolution", {1242, 2688}}, {"screenshotKey", "F12"}},
       Loader<Orvane::ScreenshotSettings>(),
       {{"/resolution", Kind::List, true, {json::array({1}), json::array({1, 2, 3})}},
        {"/resolution/0", Kind::Int, true, {0, neg, 16385}},
        {"/resolution/1", Kind::Int, true, {0, neg, 16385}},
        {"/screenshotKey", Kind::Text, true, {}}}},
      {"Advertising System/Simulated Mediation",
       {{"initDelay", 1.5}, {"loadDelay", 2}, {"fillRate", 0.9}, {"adDuration", 5}, {"displayFailureRate", 0.02}},
       Loader<Orvane::Platform::SimulatedMediationSettings>(),
       {{"/initDelay", Kind::Real, true, {neg, 86401}},
        {"/loadDelay", Kind::Real, true, {neg, 86401}},
        {"/fillRate", Kind::Real, true, {neg, 1.5}},
        {"/adDuration", Kind::Real, true, {neg, 86401}},
        {"/displayFailureRate", Kind::Real, true, {neg, 1.5}}}},
      {"Advertising System/Settings",
       {{"appId", "id"}, {"firstInterstitialShowDelay", 60}, {"interstitialShowCooldown", 45}, {"adLoadDelay", 5}},
       Loader<Orvane::AdvertisingSettings>(),
       {{"/appId", Kind::Text, true, {}},
        {"/firstInterstitialShowDelay", Kind::Int, true, {neg, 2147483647}},
        {"/interstitialShowCooldown", Kind::Int, true, {neg, 2147483647}},
        {"/adLoadDelay", Kind::Real, true, {neg, 86401}}}},
      {"Advertising System/Android Live Ads",
       {{"bannerAdUnit", "b"}, {"interstitialAdUnit", "i"}, {"rewardedAdUnit", "r"}},
       Loader<Orvane::AdUnitsSettings>(),
       {{"/bannerAdUnit", Kind::Text, true, {}},
        {"/interstitialAdUnit", Kind::Text, true, {}},
        {"/rewardedAdUnit", Kind::Text, true, {}}}},
      {"Pooling System/Settings",
       {{"poolsSettings", {{{"original", "Effects/Spark"}, {"amount", 8}}}}},
       Loader<Orvane::PoolingSettings>(),
       {{"/poolsSettings", Kind::List, true, {}},
        {"/poolsSettings/0/original", Kind::Text, true, {}},
        {"/poolsSettings/0/amount", Kind::Int, true, {neg, 10001, 2147483647}}}},
      {"Store Review System/Settings",
       {{"minIntervalInHoursBetweenRequests", 72}, {"appStoreLink", "https://example.org"}},
       Loader<Orvane::StoreReviewSettings>(),
       {{"/minIntervalInHoursBetweenRequests", Kind::Real, true, {neg, 876001}},
        {"/appStoreLink", Kind::Text, true, {}}}},
      {"Upgrades System/Settings",
       {{"isSystemEnabled", true}},
       Loader<Orvane::UpgradesSystemSettings>(),
       {{"/isSystemEnabled", Kind::Bool, true, {}}}},
      {"Game Currency System/Settings",
       {{"currencyDisplaySettings", {{{"suffix", "K"}, {"amount", 1000}}}}},
       Loader<Orvane::GameCurrencySettings>(),
       {{"/currencyDisplaySettings", Kind::List, true, {}},
        {"/currencyDisplaySettings/0/suffix", Kind::Text, true, {}},
        {"/currencyDisplaySettings/0/amount", Kind::Real, true, {0, neg, -0.0, -1e30}}}},
      {"Graphics System/Tier",
       {{"type", "GraphicsQualitySettings"},
        {"memoryTreshold", 0},
        {"targetFrameRate", 30},
        {"resolutionScale", 60},
        {"qualityLevel", 1}},
       Loader<Orvane::GraphicsQualitySettings>(),
       {{"/memoryTreshold", Kind::Int, true, {neg}},
        {"/targetFrameRate", Kind::Int, true, {-2, 1001}},
        {"/resolutionScale", Kind::Int, true, {neg, 101}},
        {"/qualityLevel", Kind::Int, true, {neg, 101}}}},
      {"Upgrades System/Upgrades/Arithmetic",
       upgrade,
       Loader<Orvane::UpgradeSettings>(),
       {{"/upgradeSaveKey", Kind::Text, true, {}},
        {"/upgradeName", Kind::Text, true, {}},
        {"/maxLevel", Kind::Int, true, {neg}},
        {"/isLockedFromTheStart", Kind::Bool, false, {}},
        {"/valueProgressions", Kind::List, false, {}},
        {"/valueProgressions/0/valueName", Kind::Text, true, {}},
        {"/valueProgressions/0/prefix", Kind::Text, false, {}},
        {"/valueProgressions/0/suffix", Kind::Text, false, {}},
        {"/valueProgressions/0/valueProgression", Kind::Object, true, {}},
        {"/valueProgressions/0/valueProgression/type", Kind::Text, true, {"NoProgression"}},
        {"/valueProgressions/0/valueProgression/baseValue", Kind::Real, true, {}},
        {"/valueProgressions/0/valueProgression/difference", Kind::Real, true, {}},
        {"/priceSettings", Kind::Object, true, {}},
        {"/priceSettings/pricePrefix", Kind::Text, false, {}},
        {"/priceSettings/priceSuffix", Kind::Text, false, {}},
        {"/priceSettings/priceProgression", Kind::Object, true, {}},
        {"/priceSettings/priceProgression/baseValue", Kind::Real, true, {neg, 2147483648LL, 3e9}},
        {"/priceSettings/priceProgression/ratio", Kind::Real, true, {0, neg, -0.0}}}},
      {"Upgrades System/Upgrades/Geometric",
       geometricValue,
       Loader<Orvane::UpgradeSettings>(),
       {{"/valueProgressions/0/valueProgression/ratio", Kind::Real, true, {}},
        {"/priceSettings/priceProgression/baseValue", Kind::Real, true, {neg, 2147483648LL}},
        {"/priceSettings/priceProgression/difference", Kind::Real, true, {neg, 2147483648LL}}}},
  };
}

// Numbers beyond any range of their kind: past 64 bits, past a float, far below.
std::vector<json> Huge(Kind k) {
  // Parsed from text so that each number gets the type a file would give it. The first two become
  // unsigned 64-bit integers too large for a signed one; the third lies just below the signed
  // range and becomes a double, like 1e300.
  if (k == Kind::Int)
    return {json::parse("18446744073709551615"), json::parse("9223372036854775808"),
            json::parse("-9223372036854775809"), json::parse("1e300")};
  // 1e39 is an ordinary double but lies past the largest float, about 3.4e38, so narrowing it
  // unchecked would give infinity.
  if (k == Kind::Real) return {json::parse("1e300"), json::parse("-1e300"), json::parse("1e39")};
  return {};
}

// Values that are not of the field's kind; a colour outside 0..1 or with a bad digit is no colour.
std::vector<json> WrongTypes(Kind k) {
  switch (k) {
    // A fraction is not rounded to an integer, and digits in quotes are not taken as a number.
    case Kind::Int: return {2.5, "7"};
    case Kind::Real:
    case Kind::Bool: return {"text"};
    case Kind::List: return {json::object()};
    case Kind::Colour:
      // "#-12345" has the length of a proper colour but holds a sign, which a lenient number
      // parser would accept; "#1234" has too few digits. The arrays have three components as they
      // should, with one of them outside 0 to 1.
      return {5,      json::array({1e300, 0, 0}), json::array({-1, 0, 0}), json::array({2, 0, 0}), "#12345G", "#-12345",
              "#1234"};
    // Serves Text and Object, as a bare number is neither.
    default: return {5};
  }
}

// Gives the field's name, as "price" from "/colorArray/0/price", or an index such as "0" when the
// pointer ends in a list entry.
std::string Last(const std::string& pointer) { return pointer.substr(pointer.rfind('/') + 1); }

class HostileSettings : public ::testing::Test {
 protected:
  testing_support::TempDir root{"hostile-settings"};
  // The resource root is shared by the whole process, so it is set back for tests that load the
  // shipped assets.
  ~HostileSettings() override { eng::Resources::SetRoot(RINGMERGE_RESOURCE_DIR); }
  void Write(const std::string& path, const json& j) {
    const fs::path file = root / (path + ".json");
    fs::create_directories(file.parent_path());
    // The stream is a temporary: it is closed at the end of the statement, so the file is complete
    // before anything loads it.
    std::ofstream(file) << j.dump();
  }
  // Writes the asset and loads it afresh, with an empty log.
  bool Load(const AssetCase& a, const json& j) {
    // The pooling asset refers to Effects/Spark, so an empty template is registered under that
    // name.
    eng::Resources::RegisterTemplate("Effects/Spark", {"Spark", [](eng::Object&) {}});
    // Set again before every load, although the folder stays the same: the same path is loaded
    // over and over with other contents, and a result kept from the round before would hide the
    // change. Tests that load repeatedly without this helper call ClearCache() for that.
    eng::Resources::SetRoot(root.string());
    Write(a.path, j);
    // Cleared directly before the load, so that Logged() finds only what this load has written.
    eng::Log::Clear();
    return a.load(a.path);
  }
  static bool Logged(const std::string& what) { return eng::Log::Contains(what, eng::LogLevel::Error); }
};

TEST_F(HostileSettings, EveryFieldMissingMistypedOutOfRangeHugeOrNegative) {
  for (const AssetCase& a : Assets()) {
    SCOPED_TRACE(a.path);
    // The undamaged asset must load without an error line first; otherwise a failure further down
    // could come from the asset itself and not from the changed field.
    ASSERT_TRUE(Load(a, a.valid)) << "the valid asset loads";
    EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u);
    // Only the last part of the path is looked for: "Settings.json" for "Offline System/Settings".
    const std::string file = fs::path(a.path).filename().string() + ".json";
    for (const FieldCase& f : a.fields) {
      SCOPED_TRACE(f.pointer);
      const json::json_pointer ptr(f.pointer);
      const std::string name = Last(f.pointer);
      // List entries have a position and no name, so for them the checks below do not insist on a
      // field name in the error line.
      const bool isIndex = !name.empty() && std::isdigit(static_cast<unsigned char>(name[0]));

      json missing = a.valid;
      // A reference into the copy, so the erase changes missing and leaves a.valid intact for the
      // next field. Erasing a list entry moves the later ones up and shortens the list by one.
      json& parent = missing.at(ptr.parent_pointer());
      if (parent.is_array()) parent.erase(parent.begin() + std::stol(name));
      else parent.erase(name);
      EXPECT_EQ(Load(a, missing), !f.required) << "missing";
      if (f.required) {
        EXPECT_TRUE(Logged(file)) << "missing: the error line names the file";
        EXPECT_TRUE(isIndex || Logged("'" + name + "'")) << "missing: the error line names the field";
      }

      // Optional fields are held to this as well: a field may be left out, but one that is there
      // with the wrong type fails the whole asset.
      for (const json& v : WrongTypes(f.kind)) {
        json mistyped = a.valid;
        mistyped[ptr] = v;
        EXPECT_FALSE(Load(a, mistyped)) << "wrong type " << v.dump();
        EXPECT_TRUE(Logged(file)) << "wrong type " << v.dump();
      }

      std::vector<json> outside = f.outside;
      // Adds the numbers that are too large for any field of this kind. Kinds other than Int and
      // Real get none, so without limits of their own they skip the loop below.
      for (auto& h : Huge(f.kind)) outside.push_back(h);
      for (const json& v : outside) {
        SCOPED_TRACE(v.dump());
        json bad = a.valid;
        bad[ptr] = v;
        EXPECT_EQ(Load(a, bad), !f.required) << "outside the range";
        // Wanted for optional fields too: the asset loads, but the value that was passed over
        // still leaves its line.
        EXPECT_TRUE(Logged(file));
        if (f.kind == Kind::Int || f.kind == Kind::Real) {
          EXPECT_TRUE(Logged("'" + name + "'") || isIndex) << "the error line names the field";
          // The value is looked for as dump() writes it, so 1e300 has to appear in the log as
          // 1e+300.
          EXPECT_TRUE(Logged(v.dump())) << "the error line holds the value";
        }
      }
    }
  }
}

TEST_F(HostileSettings, APriceStaysWithin0To2To31AtEveryLevelAndAValueMayFall) {
  const json base = Assets().at(Assets().size() - 2).valid;  // the arithmetic value, geometric price
  // The rows show that a cap of n pays for n - 1 levels, the first at the base price. With a
  // difference of 2147483520, the largest float below 2^31, a cap of 3 ends at 0 + 2147483520 and
  // loads, while a cap of 4 ends at twice that and fails. From 10, a ratio of 1.5 passes 2^31
  // after 48 steps, well before a cap of 60. From 1, a ratio of 1e30 gives 1e60 after two steps,
  // more than a float holds.
  struct Case {
    const char* what;
    // 0 stands for no cap, in which case there is no last level whose price could be checked.
    int maxLevel;
    const char* pointer;
    json progression;
    bool loads;
  } cases[] = {
      {"a price rising past 2^31 before the cap", 60, "/priceSettings/priceProgression",
       Progression("GeometricProgression", 10, "ratio", 1.5), false},
      {"a price at the last float below 2^31 at the last level paid", 3, "/priceSettings/priceProgression",
       Progression("ArithmeticProgression", 0, "difference", 2147483520), true},
      {"a price past it at the last level paid", 4, "/priceSettings/priceProgression",
       Progression("ArithmeticProgression", 0, "difference", 2147483520), false},
      {"a price whose terms overflow a float", 9, "/priceSettings/priceProgression",
       Progression("GeometricProgression", 1, "ratio", 1e30), false},
      {"a falling price", 1000, "/priceSettings/priceProgression",
       Progression("GeometricProgression", 1000, "ratio", 0.5), true},
      {"a price without a cap: its base and growth bound it", 0, "/priceSettings/priceProgression",
       Progression("GeometricProgression", 10, "ratio", 1.5), true},
      {"a falling value", 3, "/valueProgressions/0/valueProgression",
       Progression("ArithmeticProgression", 5, "difference", -1), true},
      {"a value of a negative ratio", 3, "/valueProgressions/0/valueProgression",
       Progression("GeometricProgression", -5, "ratio", -2), true},
  };
  for (const Case& c : cases) {
    json j = base;
    j["maxLevel"] = c.maxLevel;
    // Replaces the whole progression, its type included, so a row can turn the geometric price of
    // the base into an arithmetic one.
    j[json::json_pointer(c.pointer)] = c.progression;
    // The field list stays empty, since Load() uses only the path and the loader.
    const AssetCase a{"Upgrades System/Upgrades/Price", j, Loader<Orvane::UpgradeSettings>(), {}};
    EXPECT_EQ(Load(a, j), c.loads) << c.what;
    // The line must appear exactly when the load fails. It names priceSettings and not one number
    // in it, because base, growth and cap can each be in range while the price they lead to is
    // not.
    EXPECT_EQ(Logged("Price.json: field 'priceSettings'"), !c.loads) << c.what;
  }
}

TEST_F(HostileSettings, AnOptionalNumberOutsideItsRangeKeepsItsDefault) {
  eng::Resources::SetRoot(root.string());
  // One value above the range as an unsigned integer, one below it, and one that JSON holds as a
  // double.
  for (const json& v : {json::parse("18446744073709551615"), json(-5), json(1e300)}) {
    Write(Orvane::AppMetricaSettings::Path, {{"apiKey", "k"}, {"sessionTimeout", v}});
    // The path is the same in each round, so a cached asset from the round before would answer in
    // place of the new file.
    eng::Resources::ClearCache();
    eng::Log::Clear();
    auto s = eng::Resources::Load<Orvane::AppMetricaSettings>(Orvane::AppMetricaSettings::Path);
    ASSERT_NE(s, nullptr) << v.dump();
    // 10 is the default in code. The refused number is not clamped to the nearest bound, which
    // would have given 86400 or 0.
    EXPECT_EQ(s->sessionTimeout, 10) << v.dump();
    EXPECT_TRUE(Logged("AppMetrica Settings.json: field 'sessionTimeout' is " + v.dump() + ", outside 0 to 86400"))
        << v.dump();
  }
}

TEST_F(HostileSettings, AnUnsignedPriceNeverReadsAsNegative) {
  // 2^64 - 1 once read as -1: the pack was "bought" and the balance rose.
  eng::Resources::SetRoot(root.string());
  json colours = json::array();
  for (int i = 0; i < 14; ++i) colours.push_back("#102030");
  Write("ColorList",
        {{"colorArray", {{{"colorsName", "A"}, {"price", json::parse("18446744073709551615")}, {"colors", colours}}}}});
  // The price is required, so the list as a whole is refused and not just the one pack.
  EXPECT_EQ(eng::Resources::Load<ringmerge::ColorList>("ColorList"), nullptr);
  EXPECT_TRUE(Logged("field 'price' is 18446744073709551615, outside 0 to 2147483647"));
}

TEST_F(HostileSettings, AFolderScanNamesWhatItPassesOver) {
  eng::Resources::SetRoot(root.string());
  eng::Log::Clear();
  // Nothing has been written under the root yet, so the folder does not exist: the scan gives an
  // empty list and an error line.
  EXPECT_TRUE(eng::Resources::LoadAll<Orvane::RankSettings>("Ranking System").empty());
  EXPECT_TRUE(Logged("Ranking System is missing or not a folder"));

  // Three assets that differ in their type: a correct one, a misspelt one and one without any.
  // Only the first is returned, and each of the others is named with its own reason.
  Write("Ranking System/Rank 0", {{"type", "RankSettings"}, {"rankName", "A"}, {"targetPoints", 10}});
  Write("Ranking System/Rank 1", {{"type", "RankSetting"}, {"rankName", "B"}, {"targetPoints", 20}});
  Write("Ranking System/Rank 2", {{"rankName", "C"}, {"targetPoints", 30}});
  eng::Log::Clear();
  EXPECT_EQ(eng::Resources::LoadAll<Orvane::RankSettings>("Ranking System").size(), 1u);
  EXPECT_TRUE(Logged("Rank 1.json is of type 'RankSetting', not RankSettings"));
  EXPECT_TRUE(Logged("Rank 2.json has no 'type' field"));

  // A scan of every folder names a stray only where assets of its type live.
  json upgrade = {{"type", "UpgradeSettings"},
                  {"upgradeSaveKey", "a"},
                  {"upgradeName", "A"},
                  {"maxLevel", 0},
                  {"priceSettings", {{"priceProgression", Progression("ArithmeticProgression", 1, "difference", 1)}}}};
  Write("Upgrades System/Upgrades/A", upgrade);
  upgrade["type"] = "UpgradeSetings";
  Write("Upgrades System/Upgrades/B", upgrade);
  // A sound asset of another type, one folder above the upgrades, which the scan has to pass over
  // without a word.
  Write("Upgrades System/Settings", {{"type", "UpgradesSystemSettings"}, {"isSystemEnabled", true}});
  eng::Log::Clear();
  // The empty path starts at the root, and the second argument takes the scan down into the
  // folders below it.
  EXPECT_EQ(eng::Resources::LoadAll<Orvane::UpgradeSettings>("", true).size(), 1u);
  EXPECT_TRUE(Logged("B.json is of type 'UpgradeSetings', not UpgradeSettings"));
  // The two stray rank files written earlier are still there and get no line either, as no
  // UpgradeSettings asset lives in their folder. The one line is for B.json.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 1u) << "the other systems' assets are not named";
}

TEST_F(HostileSettings, AnAssetNestedDeeperThan64LevelsIsRefusedWithItsErrorLine) {
  eng::Resources::SetRoot(root.string());
  const auto file = root / "Offline System" / "Settings.json";
  fs::create_directories(file.parent_path());
  // The lists sit inside the outer object, so 63 of them make exactly 64 levels, the deepest that
  // still loads. With 100000 a reader that calls itself for each level could run out of stack.
  for (int depth : {63, 100000}) {
    std::ofstream(file) << "{\"minDeltaSeconds\": 300, \"maxDeltaSeconds\": 28800, \"notes\": "
                        << std::string(static_cast<size_t>(depth), '[') << std::string(static_cast<size_t>(depth), ']')
                        << "}";
    // Both rounds use the same path, so the asset loaded at depth 63 must not be left to answer
    // for the second one.
    eng::Resources::ClearCache();
    eng::Log::Clear();
    const bool loaded = eng::Resources::Load<Orvane::OfflineSettings>("Offline System/Settings") != nullptr;
    // At depth 63 the load also has to get past the additional "notes" field, so a refusal in the
    // second round comes from the depth.
    EXPECT_EQ(loaded, depth < 64) << depth;
    EXPECT_EQ(Logged("Offline System/Settings.json is nested deeper than 64 levels"), depth >= 64) << depth;
  }
}

TEST_F(HostileSettings, AFolderScanNamesAFolderItCannotReadAndLoadsTheRest) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a folder whatever its mode";
  eng::Resources::SetRoot(root.string());
  json rank = {{"type", "RankSettings"}, {"rankName", "Bronze"}, {"rankSprite", "s"}, {"targetPoints", 100}};
  Write("Ranking System/Rank 0", rank);
  Write("Ranking System/Locked/Rank 1", rank);
  // Takes the rights from the owner as well, so the test's own process can no longer list the
  // folder.
  fs::permissions(root / "Ranking System" / "Locked", fs::perms::none);
  eng::Log::Clear();
  // Rank 1 lies behind the locked folder and is left out; Rank 0 beside it must still be found.
  EXPECT_EQ(eng::Resources::LoadAll<Orvane::RankSettings>("Ranking System", true).size(), 1u);
  // Given back before the checks, so that the folder can be entered and deleted again however they
  // turn out.
  fs::permissions(root / "Ranking System" / "Locked", fs::perms::owner_all);
  EXPECT_TRUE(Logged("Locked could not be read: Permission denied"));
}

TEST_F(HostileSettings, AnAssetThatIsNoFileIsRefusedNotReadForEver) {
  eng::Resources::SetRoot(root.string());
  fs::create_directories(root / "Offline System");
  fs::create_symlink("/dev/zero", root / "Offline System" / "Settings.json");  // read until memory ran out
  // A pipe that nobody writes to: an ordinary open for reading would block, so the test can finish
  // only if the kind of file is found out first.
  ASSERT_EQ(mkfifo((root / "Store Review System.json").c_str(), 0600), 0);     // waited for a writer
  // A folder that bears the name of an asset file.
  fs::create_directories(root / "Upgrades System" / "Settings.json");
  const auto big = root / "Analytics System" / "Settings.json";
  fs::create_directories(big.parent_path());
  // 17 << 20 blanks are 17 MiB, just over the limit of 16. The JSON around them is valid, so the
  // size is the only ground for refusing it.
  std::ofstream(big) << "{\"debugMode\": false" << std::string(17 << 20, ' ') << "}";
  eng::Log::Clear();
  EXPECT_EQ(eng::Resources::Load<Orvane::OfflineSettings>("Offline System/Settings"), nullptr);
  EXPECT_EQ(eng::Resources::Load<Orvane::StoreReviewSettings>("Store Review System"), nullptr);
  EXPECT_EQ(eng::Resources::Load<Orvane::UpgradesSystemSettings>("Upgrades System/Settings"), nullptr);
  EXPECT_EQ(eng::Resources::Load<Orvane::AnalyticsSettings>("Analytics System/Settings"), nullptr);
  // One line for each of the four loads, so no refusal is silent and none is reported twice.
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 4u);
  EXPECT_TRUE(Logged("Analytics System/Settings.json is larger than 16 MiB"));
  // Each says what it is, not that it holds bad JSON.
  EXPECT_TRUE(Logged("Offline System/Settings.json could not be read: not a regular file"));
  EXPECT_TRUE(Logged("Store Review System.json could not be read: not a regular file"));
  EXPECT_TRUE(Logged("Upgrades System/Settings.json could not be read: not a regular file"));
  eng::Log::Clear();
  // A link that points to itself can never be resolved, which the system reports as an error of
  // its own and not as a missing file.
  fs::create_symlink("loop.json", root / "loop.json");
  EXPECT_EQ(eng::Resources::Load<Orvane::StoreReviewSettings>("loop"), nullptr);
  EXPECT_EQ(eng::Resources::Load<Orvane::StoreReviewSettings>("absent"), nullptr);
  EXPECT_TRUE(Logged("loop.json could not be read: Too many levels of symbolic links"));
  // The words after the colon are the system's text for the error; for an absent file the name of
  // the resource asked for is added.
  EXPECT_TRUE(Logged("absent.json could not be read: No such file or directory (missing resource 'absent')"));
}

}  // namespace
