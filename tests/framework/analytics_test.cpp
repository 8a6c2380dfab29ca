// Analytics dispatch: routing by marker, the debug dump, and the three service bridges.
#include <gtest/gtest.h>

#include "framework/OrvaneTemplates.h"
#include "framework/Systems/AdvertisingSystem/VideoAdsEvent.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsManager.h"
#include "framework/Systems/AnalyticsSystem/AnalyticsOutbox.h"
#include "framework/Systems/AnalyticsSystem/AppMetricaManager.h"
#include "framework/Systems/AnalyticsSystem/AppsFlyerManager.h"
#include "framework/Systems/AnalyticsSystem/FacebookManager.h"
#include "framework/Systems/AnalyticsSystem/FacebookManagerBehaviour.h"
#include "services_fixture.h"

using namespace Orvane;

namespace {

// Follows an event from SendEvent to the text a service would receive. Small event types carry
// different markers, and Record turns each subscription into strings on a trail, so routing and
// order can be compared as plain lists. The later tests swap the trail for simulated services and
// inspect their calls, the event file and the log. Order matters: an event reaches a service only
// if its bridge was initialized before the send. Tests that need other settings switch to private
// resources before the initialization they check.
struct AnalyticsTest : services_testing::ServicesTest {};

// Events carrying different markers, built from a name and rows.
struct Rows {
  std::string name;
  AnalyticsParameters parameters;
};
// Name and parameters come from the rows given at construction, so one type serves both the
// routing cases and the dump cases.
struct MetricaOnly : AnalyticsEvent, IAppMetricaEvent {
  Rows r;
  explicit MetricaOnly(Rows rows) : r(std::move(rows)) {}
  std::string GetEventName() const override { return r.name; }
  AnalyticsParameters GetEventParameters() const override { return r.parameters; }
};
struct FacebookOnly : AnalyticsEvent, IFacebookEvent {
  std::string GetEventName() const override { return "fb_only"; }
  AnalyticsParameters GetEventParameters() const override { return {}; }
};
// Leaves the name and parameters to the derived type. It gives the routing test a static type that
// shows one marker fewer than the object really has.
struct MetricaBase : AnalyticsEvent, IAppMetricaEvent {};
struct MetricaAndTenjin : MetricaBase, ITenjinEvent {  // one marker through a base class
  std::string GetEventName() const override { return "two_markers"; }
  AnalyticsParameters GetEventParameters() const override { return {}; }
};

using Trail = std::vector<std::string>;
// The delegate holds the trail by reference and the name by copy, so the trail has to outlive each
// later send that reaches it.
AnalyticsEventDelegate Record(Trail& trail, std::string who) {
  return [&trail, who](const AnalyticsEvent& e) { trail.push_back(who + ":" + e.GetEventName()); };
}

TEST_F(AnalyticsTest, EventsReachTheSubscribersOfTheirDeclaredMarkersOnly) {
  AnalyticsManager::Initialize();  // the authored settings: debug off
  Trail trail;
  AnalyticsManager::Subscribe<IAppMetricaEvent>(Record(trail, "metrica1"));
  AnalyticsManager::Subscribe<ITenjinEvent>(Record(trail, "tenjin"));
  AnalyticsManager::Subscribe<IAppMetricaEvent>(Record(trail, "metrica2"));
  AnalyticsManager::Subscribe<MetricaOnly>(Record(trail, "class"));  // not a marker: never reached

  AnalyticsManager::SendEvent(MetricaOnly({"m", {}}));
  AnalyticsManager::SendEvent(FacebookOnly{});
  AnalyticsManager::SendEvent(MetricaAndTenjin{});
  // Tenjin subscribed between the two Metrica handlers yet comes last: handlers run grouped by
  // marker, and in subscription order within a marker. The Facebook event leaves no entry.
  EXPECT_EQ(trail,
            (Trail{"metrica1:m", "metrica2:m", "metrica1:two_markers", "metrica2:two_markers", "tenjin:two_markers"}));
  EXPECT_TRUE(eng::Log::Lines().empty()) << "an unsubscribed marker is no error and, with debug off, nothing is logged";

  // Declared type, not the object's type: sent as its base, the Tenjin marker is not seen.
  trail.clear();
  // Binding to a const reference keeps the temporary alive to the end of the test. The object is
  // still a MetricaAndTenjin and reports "two_markers"; only the type seen at the call is the
  // base.
  const MetricaBase& asBase = MetricaAndTenjin{};
  AnalyticsManager::SendEvent(asBase);
  EXPECT_EQ(trail, (Trail{"metrica1:two_markers", "metrica2:two_markers"}));
}

TEST_F(AnalyticsTest, DebugDumpListsTheParametersInOrderWithTheirTexts) {
  // Set before the cases are built, because the DebugText calls run while the vector is filled. On
  // a carrier network the video event is expected to report its connection as True.
  Platform::SimulatedDeviceService()->SetInternetReachability(
      Platform::NetworkReachability::ReachableViaCarrierDataNetwork);
  struct Case {
    std::string what;
    std::string text;
  };
  // The "boxes" case fixes the text of each value kind: an empty value leaves nothing after the
  // colon, 2.5f prints as 2.5, false prints as False, and the key "s " keeps its trailing space.
  const std::vector<Case> cases = {
      {AnalyticsManager::DebugText(VideoAdsWatchEvent("interstitial", "new_merge_popup", "watched")),
       "Analytics Event Name: video_ads_watch\nParameters:\n[ad_type]: interstitial\n[placement]: new_merge_popup\n"
       "[result]: watched\n[connection]: True\n"},
      {AnalyticsManager::DebugText(MetricaOnly({"empty", {}})), "Analytics Event Name: empty\nParameters:\n"},
      {AnalyticsManager::DebugText(MetricaOnly(
           {"boxes", {{"null", std::monostate{}}, {"f", 2.5f}, {"i", -3}, {"b", false}, {"s ", std::string("x")}}})),
       "Analytics Event Name: boxes\nParameters:\n[null]: \n[f]: 2.5\n[i]: -3\n[b]: False\n[s ]: x\n"},
  };
  for (auto& c : cases) EXPECT_EQ(c.what, c.text);
}

TEST_F(AnalyticsTest, DebugModeComesFromTheSettingsOrTheOverride) {
  UsePrivateResources();
  struct Case {
    const char* what;
    std::optional<bool> assetDebugMode;  // nullopt: no settings asset
    bool override;
    bool dumped;
  };
  const Case cases[] = {
      {"asset on", true, false, true},
      {"asset off", false, false, false},
      {"asset off, --analytics-debug", false, true, true},
      {"no asset", std::nullopt, false, false},
      {"no asset, --analytics-debug", std::nullopt, true, true},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty folder, so the two "no asset" cases cannot pick up settings
    // written by the case before.
    std::filesystem::remove_all(resources);
    // Tests whether the optional holds a value, not the value itself: "asset off" holds false and
    // still gets its asset written.
    if (c.assetDebugMode) Asset("Analytics System/Settings", {{"debugMode", *c.assetDebugMode}});
    // Without this, settings loaded for the previous case could still be served after the files
    // have changed.
    eng::Resources::ClearCache();
    AnalyticsManager::SetDebugOverride(c.override);
    AnalyticsManager::Initialize();
    // Cleared after Initialize, so only what SendEvent logs counts towards the check.
    eng::Log::Clear();
    AnalyticsManager::SendEvent(FacebookOnly{});  // no service receives it; the dump is independent
    EXPECT_EQ(eng::Log::Contains("Analytics Event Name: fb_only\nParameters:\n", eng::LogLevel::Info), c.dumped)
        << c.what;
  }
}

TEST_F(AnalyticsTest, AppMetricaBridgeActivatesTheServiceAndFlushesEveryEventAsOneLine) {
  RegisterAnalyticsTemplates();
  AnalyticsManager::Initialize();
  AppMetricaManager::Initialize();
  auto* sim = Platform::SimulatedAnalytics();
  EXPECT_TRUE(sim->IsActivated());
  EXPECT_NE(engine().Find("AppMetrica"), nullptr);

  AnalyticsManager::SendEvent(MetricaOnly(
      {"first", {{"s", std::string("a\"b")}, {"n", std::monostate{}}, {"i", 7}, {"f", 0.1f}, {"b", true}}}));
  AnalyticsManager::SendEvent(MetricaOnly({"second", {}}));
  // Each report is followed by its own send, so two events make two pairs and nothing is left in
  // the buffer.
  EXPECT_EQ(sim->Calls(), (std::vector<std::string>{"report first", "send", "report second", "send"}));
  EXPECT_EQ(sim->Buffered(), 0u);
  // Value types survive into the file: 7 and true stand unquoted, the quote inside a"b is escaped,
  // and 0.1f is written as 0.1. A null row is typed as a string with the value null, and an event
  // with no rows still writes an empty params array.
  EXPECT_EQ(EventFileText(), R"({"kind":"event","event":"first","params":[{"name":"s","type":"string","value":"a\"b"},)"
                             R"({"name":"n","type":"string","value":null},{"name":"i","type":"int","value":7},)"
                             R"({"name":"f","type":"float","value":0.1},{"name":"b","type":"bool","value":true}]})"
                             "\n"
                             R"({"kind":"event","event":"second","params":[]})"
                             "\n");
  EXPECT_TRUE(NowhereInLog("5d2f8a61")) << "the service's API key is never logged";
  EXPECT_EQ(EventFileText().find("5d2f8a61"), std::string::npos);
}

// An event sent while a store batch is open is sent when the batch commits, never when it rolls
// back; outside a batch it is sent at once.
TEST_F(AnalyticsTest, AnEventSentInsideAStoreBatchIsSentExactlyWhenTheBatchCommits) {
  RegisterAnalyticsTemplates();
  AnalyticsManager::Initialize();
  AppMetricaManager::Initialize();
  auto& store = eng::KvStore::Default();
  auto* sim = Platform::SimulatedAnalytics();
  {
    eng::KvStore::Batch b(store, "purchase");
    store.SaveBool("Ocean", true);
    AnalyticsManager::SendEvent(MetricaOnly({"bought", {{"pack", std::string("Ocean")}}}));
    EXPECT_TRUE(sim->SentEvents().empty()) << "not before the purchase is stored";
    EXPECT_EQ(EventFileText(), "");
    EXPECT_TRUE(b.Commit());
  }
  EXPECT_EQ(EventFileText(),
            R"({"kind":"event","event":"bought","params":[{"name":"pack","type":"string","value":"Ocean"}]})"
            "\n");
  EXPECT_TRUE(store.Held().empty()) << "released once sent";
  {
    eng::KvStore::Batch b(store, "purchase");
    store.SaveBool("Forest", true);
    AnalyticsManager::SendEvent(MetricaOnly({"rolled_back", {}}));
  }
  AnalyticsManager::SendEvent(MetricaOnly({"outside", {}}));
  ASSERT_EQ(sim->SentEvents().size(), 2u);
  EXPECT_EQ(sim->SentEvents()[1].name, "outside");
  EXPECT_TRUE(store.Held().empty());
  EXPECT_FALSE(store.Exists("Forest"));
}

// A kill after a batch's commit leaves its events in the outbox; the next launch sends each
// one exactly once, whether the kill came before its line was written or after (before it was
// released), also when an earlier event wrote the very same line. The kills are taken as copies
// of the data folder at those moments.
TEST_F(AnalyticsTest, WhatAKillLeftInTheOutboxIsSentAtTheNextLaunchExactlyOnce) {
  namespace fs = std::filesystem;
  std::vector<fs::path> kills;
  auto killHere = [&] {
    fs::path copy = dir() / ("kill-" + std::to_string(kills.size()));
    fs::create_directories(copy);
    for (const char* f : {"save.db", "save.db-wal", "analytics.jsonl"})
      if (fs::exists(dir() / f)) fs::copy_file(dir() / f, copy / f);
    kills.push_back(copy);
  };
  // The service as simulated, with a kill right after each line is written.
  struct KilledAfterEachLine : Platform::SimulatedAnalyticsService {
    std::function<void()> kill;
    void SendEventsBuffer() override {
      SimulatedAnalyticsService::SendEventsBuffer();
      if (kill) kill();
    }
  };
  auto service = std::make_shared<KilledAfterEachLine>();
  Platform::SetAnalytics(service);
  RegisterAnalyticsTemplates();
  AnalyticsManager::Initialize();
  AppMetricaManager::Initialize();
  auto& store = eng::KvStore::Default();

  const MetricaOnly pack({"skin_unlock", {{"pack", std::string("Ocean")}}});
  const MetricaOnly start({"level_start", {{"n", std::monostate{}}, {"i", 2}, {"f", 0.1f}, {"b", false}}});
  AnalyticsManager::SendEvent(pack);  // an earlier event with the same line as the first held one
  service->kill = killHere;
  {
    eng::KvStore::Batch b(store, "purchase");
    store.AfterCommit(killHere);  // runs before the events' own call-backs
    store.SaveBool("Ocean", true);
    AnalyticsManager::SendEvent(pack);
    AnalyticsManager::SendEvent(start);
    ASSERT_TRUE(b.Commit());
  }
  service->kill = nullptr;
  const std::string expected = EventFileText();
  ASSERT_EQ(std::count(expected.begin(), expected.end(), '\n'), 3);
  // Held at the kill: after the commit both, after the first line both, after the second one.
  ASSERT_EQ(kills.size(), 3u);

  for (size_t k = 0; k < kills.size(); ++k) {
    SCOPED_TRACE("kill " + std::to_string(k));
    eng::KvStore::SetDataDir(kills[k].string());
    EXPECT_EQ(eng::KvStore::Default().Held().size(), k < 2 ? 2u : 1u);
    for (int launch = 0; launch < 2; ++launch) {
      Platform::ResetServices();
      AppMetricaManager::Initialize();
      std::ifstream in(kills[k] / "analytics.jsonl");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected) << "launch " << launch;
      EXPECT_TRUE(eng::KvStore::Default().Held().empty());
      EXPECT_TRUE(eng::KvStore::Default().LoadBool("Ocean", false));
    }
  }

  // A message that is not a held event is dropped with an error line, and sends nothing.
  eng::KvStore::Default().Hold("{\"at\":0,\"line\":\"not an event\"}");
  eng::Log::Clear();
  AnalyticsOutbox::DeliverLeftovers();
  EXPECT_TRUE(eng::Log::Contains("is unreadable; dropped", eng::LogLevel::Error));
  EXPECT_TRUE(eng::KvStore::Default().Held().empty());
  EXPECT_TRUE(Platform::SimulatedAnalytics()->SentEvents().empty());
}

// Events are not kept for late subscribers, so bridges have to be initialized before the first
// event that matters to them.
TEST_F(AnalyticsTest, AnEventSentBeforeTheBridgeSubscribesReachesNoService) {
  AnalyticsManager::Initialize();
  AnalyticsManager::SendEvent(MetricaOnly({"early", {}}));
  RegisterAnalyticsTemplates();
  AppMetricaManager::Initialize();
  EXPECT_TRUE(Platform::SimulatedAnalytics()->SentEvents().empty());
}

TEST_F(AnalyticsTest, AttributionIsInitializedWithTheKeyThenStartedAndTheKeyIsNeverShown) {
  AppsFlyerManager::Initialize();  // the authored key
  auto* sim = Platform::SimulatedAttribution();
  EXPECT_TRUE(sim->IsInitialized());
  EXPECT_TRUE(sim->IsKeyAccepted());
  EXPECT_TRUE(sim->IsStarted());
  EXPECT_FALSE(sim->HasCallbackObject());
  // Read from the settings asset, so the log search below uses the very key that was handed over.
  const std::string key = eng::Resources::Load<AppsFlyerSettings>(AppsFlyerSettings::Path)->DevKey();
  EXPECT_EQ(key.size(), 22u);
  EXPECT_TRUE(NowhereInLog(key));

  // A malformed key is the SDK's complaint, still without the key in it; a missing asset is ours.
  Platform::ResetServices();
  UsePrivateResources();
  // This key has 11 characters, two of them hyphens, so it breaks both the length rule and the
  // letters-or-digits rule.
  Asset(AppsFlyerSettings::Path, {{"devKey", "short-key-9"}});
  AppsFlyerManager::Initialize();
  // The service is looked up again, because sim was fetched before the reset.
  EXPECT_FALSE(Platform::SimulatedAttribution()->IsKeyAccepted());
  EXPECT_TRUE(eng::Log::Contains("not 22 letters or digits", eng::LogLevel::Warning));
  EXPECT_TRUE(NowhereInLog("short-key-9"));

  Platform::ResetServices();
  std::filesystem::remove_all(resources);
  eng::Resources::ClearCache();
  AppsFlyerManager::Initialize();
  // With no asset the manager stops before it calls the service, so the service stays
  // uninitialized instead of rejecting an empty key.
  EXPECT_FALSE(Platform::SimulatedAttribution()->IsInitialized());
  EXPECT_TRUE(eng::Log::Contains("attribution developer key is missing", eng::LogLevel::Error));
}

TEST_F(AnalyticsTest, SocialActivationsAtLaunchAndAtEveryResumeButNotWhileInitializing) {
  FacebookManager::Initialize();
  auto* holder = engine().Find(OrvaneCore::ManagersBehavioursParentName);
  ASSERT_NE(holder->Find("Facebook Manager Behaviour"), nullptr);
  auto* behaviour = holder->Find("Facebook Manager Behaviour")->GetComponent<FacebookManagerBehaviour>();
  auto* sim = Platform::SimulatedSocial();
  // Initialize only starts the work; the flag stays set until a later frame delivers the
  // completion.
  EXPECT_TRUE(behaviour->IsInitializing());

  engine().SendApplicationPause(false);  // a resume during the initialization is ignored
  EXPECT_EQ(sim->InitCalls(), 1);
  Frames(1);
  EXPECT_EQ(sim->Activations(), 1) << "the completion of the initialization logs the launch's activation";
  EXPECT_FALSE(behaviour->IsInitializing());

  engine().SendApplicationPause(true);
  EXPECT_EQ(sim->Activations(), 1) << "pausing never activates";
  engine().SendApplicationPause(false);
  engine().SendApplicationPause(true);
  engine().SendApplicationPause(false);
  // One activation from the launch plus one for each of the two resumes gives 3; the pauses add
  // none.
  EXPECT_EQ(sim->Activations(), 3);
  EXPECT_EQ(sim->InitCalls(), 1);
  const std::string line = "{\"kind\":\"activation\"}\n";
  EXPECT_EQ(EventFileText(), line + line + line);
}

TEST_F(AnalyticsTest, TheSocialCompletionOutlivingItsBehaviourStillActivatesAndTouchesNothingFreed) {
  FacebookManager::Initialize();
  auto* obj = engine().Find("Facebook Manager Behaviour");
  // Destroyed before any frame has run, so the initialization is still pending when its behaviour
  // goes away.
  engine().Destroy(obj);
  Frames(2);  // freed at the end of frame 1, the completion runs in the same frame or the next
  EXPECT_EQ(Platform::SimulatedSocial()->Activations(), 1);
}

}  // namespace
