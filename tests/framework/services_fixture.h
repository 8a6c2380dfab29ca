// A fresh engine, save store, platform simulations and (on request) a private resource folder
// for the framework-services suites.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/kvstore.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "framework/OrvaneCore.h"
#include "framework/Platform/PlatformServices.h"
#include "support/test_support.h"

namespace services_testing {

struct ServicesTest : ::testing::Test, testing_support::EngineFixture {
  ServicesTest() {
    eng::KvStore::SetDataDir(dir().string());
    Orvane::Platform::ResetServices();
    Orvane::OrvaneCore::CreateManagersBehavioursHolder();
  }
  ~ServicesTest() override {
    eng::KvStore::CloseDefault();
    eng::Resources::SetRoot(RINGMERGE_RESOURCE_DIR);
  }

  // Points the resource loader at an empty private folder; Asset() fills it.
  void UsePrivateResources() {
    resources = dir() / "resources";
    std::filesystem::create_directories(resources);
    eng::Resources::SetRoot(resources.string());
  }
  void Asset(const std::string& path, const nlohmann::json& j) {
    auto file = resources / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << j.dump(2);
  }

  // Every line of a level, joined by "|" (for readable failure messages).
  static std::string Lines(eng::LogLevel level) {
    std::string out;
    for (auto& l : eng::Log::Lines())
      if (l.level == level) out += l.text + "|";
    return out;
  }
  // True when no log line of any level holds fragment.
  static bool NowhereInLog(const std::string& fragment) {
    for (auto& l : eng::Log::Lines())
      if (l.text.find(fragment) != std::string::npos) return false;
    return true;
  }
  std::string EventFileText() const {
    std::ifstream in(dir() / "analytics.jsonl");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::filesystem::path resources;
};

}  // namespace services_testing
