// Settings asset "Store Review System/Settings".
#pragma once
#include <string>

#include "engine/resources.h"

namespace Orvane {

struct StoreReviewSettings {
  // "Minimal interval in hours between store review requests, zero means disabled requests"
  float minIntervalInHoursBetweenRequests = 0;
  std::string appStoreLink;  // "Game store link"

  float MinIntervalInHoursBetweenRequests() const { return minIntervalInHoursBetweenRequests; }
  const std::string& AppStoreLink() const { return appStoreLink; }

  static bool Read(eng::AssetReader& r, StoreReviewSettings& s) {
    return r.Field("minIntervalInHoursBetweenRequests", s.minIntervalInHoursBetweenRequests, 0, 24 * 365 * 100) &&
           r.Field("appStoreLink", s.appStoreLink);
  }
};

}  // namespace Orvane
