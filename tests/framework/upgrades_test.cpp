// Upgrades and progressions: terms and growth texts, level caps, purchasability, persistence,
// the launch with its duplicate-key guard, and faulty assets.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "framework/Systems/CurrencySystem/GameCurrencyManager.h"
#include "framework/Systems/SaveSystem/SaveManager.h"
#include "framework/Systems/UpgradesSystem/UpgradeButton.h"
#include "framework/Systems/UpgradesSystem/UpgradesManager.h"
#include "framework/Utilities/Progressions/ArithmeticProgression.h"
#include "framework/Utilities/Progressions/GeometricProgression.h"
#include "framework/Utilities/Text/NumberText.h"
#include "services_fixture.h"

using namespace Orvane;
using nlohmann::json;

namespace {

// Drives the upgrade system from asset to button: settings are written as JSON into a private
// resource folder, UpgradesManager loads them, and the tests read levels, locks, prices and texts
// back from the loaded objects, the save store and the button's labels. Order matters, because
// UsePrivateResources must come before Asset, which writes below that folder, and assets and saved
// values must be in place before Initialize reads them. Upgrade builds a complete asset that a
// test can then alter, and Find looks a loaded upgrade up by its save key.
struct UpgradesTest : services_testing::ServicesTest {
  // At level n the value is 1.5 + 0.5n and the price of the next level is 100 x 1.15^n.
  // Expectations in the tests below are worked from these two formulas, so changing a number here
  // changes them too.
  static json Upgrade(const std::string& key, int maxLevel, bool locked = false) {
    return {{"type", "UpgradeSettings"},
            {"upgradeSaveKey", key},
            {"upgradeName", "Upgrade " + key},
            {"maxLevel", maxLevel},
            {"isLockedFromTheStart", locked},
            {"valueProgressions",
             {{{"valueName", "Speed"},
               {"prefix", "+"},
               {"suffix", " m/s"},
               {"valueProgression", {{"type", "ArithmeticProgression"}, {"baseValue", 1.5}, {"difference", 0.5}}}}}},
            {"priceSettings",
             {{"pricePrefix", "$"},
              {"priceSuffix", "!"},
              {"priceProgression", {{"type", "GeometricProgression"}, {"baseValue", 100}, {"ratio", 1.15}}}}}};
  }
  void Enabled(bool on = true) { Asset("Upgrades System/Settings", {{"isSystemEnabled", on}}); }
  static UpgradeSettings& Find(const std::string& key) {
    // The reference points into an object shared with the manager's list, so it is good while that
    // list keeps the object. An unknown key throws, which ends the test there instead of handing
    // back a null.
    for (auto& u : UpgradesManager::Upgrades())
      if (u->UpgradeSaveKey() == key) return *u;
    throw std::runtime_error("no upgrade " + key);
  }
};

TEST(Progressions, TermsAndGrowthTexts) {
  struct Case {
    const char* what;
    std::shared_ptr<BaseProgression> p;
    int term;
    float value;
    const char* progress;
  };
  auto arith = [](float base, float diff) {
    auto p = std::make_shared<ArithmeticProgression>();
    p->baseValue = base;
    p->difference = diff;
    return p;
  };
  auto geo = [](float base, float ratio) {
    auto p = std::make_shared<GeometricProgression>();
    p->baseValue = base;
    p->ratio = ratio;
    return p;
  };
  // Terms count from 0. Worked: 10 + 5 x 3 = 25, 100 x 1.15 x 1.15 = 132.25 and 8 x 1.125 = 9. The
  // progress text is the plain difference for the arithmetic kind and the growth in percent for
  // the geometric one, so a ratio of 1.125 reads 12.5%.
  const Case cases[] = {
      {"arithmetic 10 + 5n", arith(10, 5), 3, 25, "5"},
      {"arithmetic first term", arith(10, 5), 0, 10, "5"},
      {"arithmetic half steps", arith(1, 0.5f), 4, 3, "0.5"},
      {"geometric 100 x 1.15^n", geo(100, 1.15f), 2, 132.25f, "15%"},
      {"geometric, two decimals", geo(8, 1.125f), 1, 9, "12.5%"},
      {"geometric, flat", geo(3, 1), 5, 3, "0%"},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(c.p->Evaluate(c.term), c.value) << c.what;
    EXPECT_EQ(c.p->ProgressString(), c.progress) << c.what;
  }
}

TEST_F(UpgradesTest, LevelCapsPriceAndPurchasability) {
  UsePrivateResources();
  Enabled();
  // The two assets lie in different folders and both must be found, so loading does not depend on
  // one fixed upgrade folder.
  Asset("A/capped", Upgrade("capped", 3));
  Asset("B/uncapped", Upgrade("uncapped", 0));
  UpgradesManager::Initialize();
  auto& capped = Find("capped");
  auto& uncapped = Find("uncapped");

  int notices = 0;
  capped.OnUpgradeIncrement.AddTagged(&notices, &notices, [&] { ++notices; });
  std::vector<int> levels;
  // Each pass notes the level before it increments. The first two passes raise it to 1 and then 2,
  // the last two leave it there, which makes the two notices expected below.
  for (int i = 0; i < 4; ++i) {
    levels.push_back(capped.CurrentLevel());
    capped.IncrementUpgrade();
  }
  EXPECT_EQ(levels, (std::vector<int>{0, 1, 2, 2})) << "maxLevel 3: levels 0, 1, 2";
  EXPECT_TRUE(capped.IsMaxed());
  EXPECT_EQ(notices, 2) << "an increment at the cap changes and announces nothing";
  EXPECT_FALSE(capped.IsPurchasable(1e9f));

  for (int i = 0; i < 50; ++i) uncapped.IncrementUpgrade();
  EXPECT_EQ(uncapped.CurrentLevel(), 50);
  EXPECT_FALSE(uncapped.IsMaxed()) << "maxLevel 0: no cap";

  // Back to level 0, where the price is the base value itself. The loop below changes no level, so
  // 100 stays the price in its three cases.
  uncapped.ResetUpgrade();
  const float price = uncapped.UpgradePrice();
  EXPECT_FLOAT_EQ(price, 100);
  struct Case {
    const char* what;
    bool locked;
    float balance;
    bool purchasable;
  };
  const Case cases[] = {
      {"price equal to the balance", false, 100, true},
      {"a little short", false, 99.99f, false},
      {"locked with plenty", true, 1000, false},
  };
  for (const auto& c : cases) {
    uncapped.SetIsLocked(c.locked);
    EXPECT_EQ(uncapped.IsPurchasable(c.balance), c.purchasable) << c.what;
  }
  // The last case left the upgrade locked, and these increments still count: the lock is weighed
  // in IsPurchasable, not in IncrementUpgrade. Two levels give 100 x 1.15 x 1.15 = 132.25.
  uncapped.IncrementUpgrade();
  uncapped.IncrementUpgrade();
  EXPECT_FLOAT_EQ(uncapped.UpgradePrice(), 132.25f) << "the price of the next purchase";
}

TEST_F(UpgradesTest, LevelsAndLocksPersistUnderTheirPrefixedKeys) {
  UsePrivateResources();
  Enabled();
  Asset("Upgrades/a", Upgrade("a", 0, true));
  Asset("Upgrades/b", Upgrade("b", 0, true));
  // b gets stored values that disagree with its asset, which says locked, while a gets none. One
  // launch thus shows both paths: a stored value wins, and without one the authored state applies.
  SaveManager::Save("OV_UP_b", 4);
  SaveManager::Save("OV_UPLS_b", false);
  UpgradesManager::Initialize();
  ASSERT_TRUE(UpgradesManager::IsInitialized());
  auto& a = Find("a");
  auto& b = Find("b");
  EXPECT_EQ(a.CurrentLevel(), 0);
  EXPECT_TRUE(a.IsLocked()) << "locked as authored";
  EXPECT_FALSE(SaveManager::Exists("OV_UP_a") || SaveManager::Exists("OV_UPLS_a")) << "a fresh upgrade writes nothing";
  EXPECT_EQ(b.CurrentLevel(), 4);
  EXPECT_FALSE(b.IsLocked());

  int notices = 0;
  b.OnUpgradeIncrement.AddTagged(&notices, &notices, [&] { ++notices; });
  b.IncrementUpgrade();
  // The fallbacks are picked so that a missing entry fails the check: -1 cannot be a level, and
  // the true given for a's lock is the opposite of what must have been stored.
  EXPECT_EQ(SaveManager::Load("OV_UP_b", -1), 5);
  b.ResetUpgrade();
  EXPECT_EQ(SaveManager::Load("OV_UP_b", -1), 0);
  EXPECT_EQ(notices, 2) << "a reset is announced too, so visible buttons refresh";
  a.SetIsLocked(false);
  EXPECT_FALSE(SaveManager::Load("OV_UPLS_a", true));
  EXPECT_EQ(notices, 2);
}

TEST_F(UpgradesTest, ValuesFollowTheOwnersLevelWithPrefixAndSuffix) {
  UsePrivateResources();
  Enabled();
  Asset("Game Currency System/Settings",
        {{"currencyDisplaySettings", json::array({{{"suffix", "K"}, {"amount", 1000}}})}});
  Asset("Upgrades/speed", Upgrade("speed", 0));
  GameCurrencyManager::Initialize();
  UpgradesManager::Initialize();
  auto& u = Find("speed");
  const auto& value = *u.UpgradeValueProgressions().at(0);
  // The link back to the owner is how a value knows which level to evaluate: three increments give
  // 1.5 + 0.5 x 3 = 3.
  EXPECT_EQ(value.UpgradeSettings(), &u);
  u.IncrementUpgrade();
  u.IncrementUpgrade();
  u.IncrementUpgrade();
  EXPECT_FLOAT_EQ(value.Value(), 3);
  EXPECT_EQ(value.ValueString(), "+3 m/s");
  EXPECT_EQ(value.ProgressString(), "0.5");
  // The fourth level costs 100 x 1.15^3, about 152.09. That is below the 1000 at which the K
  // suffix starts, so it is shown as a whole number.
  EXPECT_EQ(u.PricePrefix() + GameCurrencyManager::GetDisplayString(u.UpgradePrice()) + u.PriceSuffix(), "$152!");
}

TEST_F(UpgradesTest, TheButtonShowsBuysAndGreysOutAtTheCap) {
  UsePrivateResources();
  Enabled();
  Asset("Upgrades/speed", Upgrade("speed", 3));
  GameCurrencyManager::Initialize();
  UpgradesManager::Initialize();
  auto& u = Find("speed");
  // The button is initialized with a shared pointer, and Find gives a plain reference. The
  // manager's own pointer is looked up because wrapping the address in a new one would create a
  // second owner and a double delete.
  std::shared_ptr<UpgradeSettings> shared;
  for (auto& each : UpgradesManager::Upgrades())
    if (each.get() == &u) shared = each;

  // The button builds its value rows from this template and writes into their texts, so the three
  // text fields have to be wired here.
  eng::Resources::RegisterTemplate(
      "Tests/Value Row",
      {"Value Row", [](eng::Object& root) {
         auto* row = root.AddComponent<InterfaceUpgradeValue>();
         row->valueNameText = eng::NewUiObject(root.engine(), "Name", &root)->gameObject().AddComponent<eng::Text>();
         row->valueText = eng::NewUiObject(root.engine(), "Value", &root)->gameObject().AddComponent<eng::Text>();
         row->valueProgressText =
             eng::NewUiObject(root.engine(), "Progress", &root)->gameObject().AddComponent<eng::Text>();
       }});
  auto* canvas = engine().CreateObject("Canvas");
  canvas->AddComponent<eng::Canvas>();
  auto label = [&](const char* name) {
    return eng::NewUiObject(engine(), name, canvas)->gameObject().AddComponent<eng::Text>();
  };
  eng::Object& obj = eng::NewUiObject(engine(), "Upgrade Button", canvas)->gameObject();
  auto* ub = obj.AddComponent<UpgradeButton>();
  ub->upgradeNameText = label("Name");
  ub->levelText = label("Level");
  ub->priceText = label("Price");
  ub->upgradeButton = obj.AddComponent<eng::Button>();
  ub->upgradeValueTemplate = eng::Resources::LoadTemplate("Tests/Value Row");
  // Enough for exactly the two levels the cap allows: 250 - 100 - 115 leaves 35, the balance the
  // later checks start from.
  GameCurrencyManager::SetCurrencyAmount(250);
  ub->Initialize(shared);
  ub->Initialize(shared);  // once only
  // The asset has one value progression, so one row is right; a second one would mean that the
  // repeated Initialize had built the rows again.
  ASSERT_EQ(ub->UpgradeValues().size(), 1u);
  EXPECT_EQ(ub->upgradeNameText->text, "Upgrade speed");
  // The label counts from 1 and the stored level from 0, so the top level of 2 is shown as Level
  // 3.
  EXPECT_EQ(ub->levelText->text, "Level 1");
  EXPECT_EQ(ub->priceText->text, "$100!");
  EXPECT_EQ(ub->UpgradeValues()[0]->valueText->text, "+2 m/s") << "1.5, shown as currency is: whole";
  EXPECT_EQ(ub->UpgradeValues()[0]->valueProgressText->text, "0.5");

  ub->upgradeButton->Click();  // 250 - 100
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 150);
  EXPECT_EQ(ub->levelText->text, "Level 2") << "the level change refreshes the labels";
  EXPECT_EQ(ub->priceText->text, "$115!");
  ub->upgradeButton->Click();  // 150 - 115
  EXPECT_EQ(u.CurrentLevel(), 2);
  // 2.5 lies exactly between two whole numbers. The expected text goes through the same helper, so
  // this test does not fix which way a half is rounded.
  EXPECT_EQ(ub->UpgradeValues()[0]->valueText->text, "+" + NumberText::Whole(2.5f) + " m/s");
  // The labels are checked right after a click, but the interactable flag is checked after a
  // frame, here and below, because it is brought up to date by the frame and not by the purchase.
  Frames(1);
  EXPECT_FALSE(ub->upgradeButton->interactable) << "maxed";
  EXPECT_EQ(ub->levelText->text, "Level 3");
  const float balance = GameCurrencyManager::CurrencyAmount();
  ub->upgradeButton->Click();  // a click the frame-old state let through charges nothing
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), balance);
  // Read through a second store object opened on the same path, so the level must have reached the
  // file and not just the default store that wrote it.
  EXPECT_EQ(eng::KvStore(eng::KvStore::Default().path()).LoadInt("OV_UP_speed", 0), 2)
      << "the level and the balance were stored with each purchase";

  u.ResetUpgrade();
  Frames(1);
  EXPECT_FALSE(ub->upgradeButton->interactable) << "35 left, the first level costs 100";
  GameCurrencyManager::SetCurrencyAmount(100);
  Frames(1);
  EXPECT_TRUE(ub->upgradeButton->interactable) << "a price equal to the balance";
  {
    // Another writer holds the store: the level cannot be stored with the price, so neither changes.
    eng::KvStore other(eng::KvStore::Default().path());
    // Holds the store until the closing brace. Being declared after the other store, the batch is
    // destroyed before it, and the same click then goes through: 100 - 100 = 0 and level 1.
    eng::KvStore::Batch lock(other, "lock");
    ub->upgradeButton->Click();
  }
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 100);
  EXPECT_EQ(u.CurrentLevel(), 0);
  ub->upgradeButton->Click();
  EXPECT_FLOAT_EQ(GameCurrencyManager::CurrencyAmount(), 0);
  EXPECT_EQ(u.CurrentLevel(), 1);
  // The upgrade outlives its button. The frame lets the destruction take effect, and the increment
  // then raises a notice that must not reach the dead button; the check is that this runs through.
  eng::Destroy(&obj);
  Frames(1);
  u.IncrementUpgrade();  // a destroyed button is not refreshed
}

TEST_F(UpgradesTest, DuplicateKeysLeaveEveryUpgradeUninitialized) {
  UsePrivateResources();
  Enabled();
  // One clash stops the whole launch. The third asset has a key of its own and a stored level of
  // 3, yet it stays at 0 like the others. The three objects are loaded but not set up, so the
  // authored locks are not applied and the values have no owner to ask for a level.
  Asset("One/x", Upgrade("same", 0, true));
  Asset("Two/y", Upgrade("same", 0, true));
  Asset("Two/z", Upgrade("other", 0));
  SaveManager::Save("OV_UP_other", 3);
  UpgradesManager::Initialize();
  EXPECT_TRUE(
      eng::Log::Contains("There are duplicate upgrade keys, Upgrades System not initialized", eng::LogLevel::Error));
  EXPECT_EQ(UpgradesManager::Upgrades().size(), 3u);
  EXPECT_FALSE(UpgradesManager::IsInitialized());
  for (auto& u : UpgradesManager::Upgrades()) {
    EXPECT_EQ(u->CurrentLevel(), 0) << "nothing is read from the store";
    EXPECT_FALSE(u->IsLocked());
    EXPECT_EQ(u->UpgradeValueProgressions().at(0)->UpgradeSettings(), nullptr);
    EXPECT_FLOAT_EQ(u->UpgradeValueProgressions().at(0)->Value(), 1.5f) << "an uninitialized value reads level 0";
  }
}

TEST_F(UpgradesTest, TheSwitchTheSettingsAndFaultyAssets) {
  UsePrivateResources();
  Asset("Upgrades/fine", Upgrade("fine", 0));
  // An upgrade asset is there but no settings asset, and that alone keeps the system from loading
  // it.
  UpgradesManager::Initialize();
  EXPECT_TRUE(UpgradesManager::Upgrades().empty());
  EXPECT_TRUE(eng::Log::Contains("Upgrades System settings are missing", eng::LogLevel::Error));

  Enabled(false);
  // Assets have changed on disk since the last launch. Without clearing the cache, Initialize
  // could be answered from what was looked up before.
  eng::Resources::ClearCache();
  UpgradesManager::Initialize();
  EXPECT_TRUE(UpgradesManager::Upgrades().empty()) << "switched off: nothing is loaded";

  Enabled(true);
  // Both faulty assets start from a complete one and break a single thing each, so each error
  // below belongs to one fault. A fault costs its own asset and no other: the third still loads.
  auto noPrice = Upgrade("noPrice", 0);
  noPrice.erase("priceSettings");
  auto badProgression = Upgrade("badProgression", 0);
  badProgression["valueProgressions"][0]["valueProgression"]["type"] = "Fibonacci";
  Asset("Upgrades/noPrice", noPrice);
  Asset("Upgrades/badProgression", badProgression);
  eng::Resources::ClearCache();
  eng::Log::Clear();
  UpgradesManager::Initialize();
  ASSERT_EQ(UpgradesManager::Upgrades().size(), 1u) << "faulty assets are left out";
  EXPECT_EQ(UpgradesManager::Upgrades()[0]->UpgradeSaveKey(), "fine");
  EXPECT_TRUE(eng::Log::Contains("'priceSettings' is missing", eng::LogLevel::Error)) << Lines(eng::LogLevel::Error);
  EXPECT_TRUE(eng::Log::Contains("names no progression", eng::LogLevel::Error)) << Lines(eng::LogLevel::Error);
}

TEST_F(UpgradesTest, TheAuthoredUpgradesLoadCleanly) {
  // No private folder is set here, so this reads the project's own resources. The count below has
  // to change whenever an upgrade is authored or removed.
  UpgradesManager::Initialize();
  EXPECT_TRUE(UpgradesManager::IsInitialized());
  EXPECT_EQ(UpgradesManager::Upgrades().size(), 2u);
  EXPECT_EQ(eng::Log::Count(eng::LogLevel::Error), 0u) << Lines(eng::LogLevel::Error);
}

}  // namespace
