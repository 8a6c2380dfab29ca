// Settings asset "Pooling System/Settings": the pools filled at launch, in list order.
//
//   { "poolsSettings": [ { "original": "Effects/Spark", "amount": 8 } ] }
#pragma once
#include <vector>

#include "engine/resources.h"
#include "framework/Systems/PoolingSystem/PoolSettings.h"

namespace Orvane {

struct PoolingSettings {
  std::vector<PoolSettings> poolsSettings;
  const std::vector<PoolSettings>& PoolsSettings() const { return poolsSettings; }

  // Reads the list and resolves each template path (an unregistered one logs an error and stays
  // null; its entry is skipped at launch).
  static bool Read(eng::AssetReader& r, PoolingSettings& s);
};

}  // namespace Orvane
