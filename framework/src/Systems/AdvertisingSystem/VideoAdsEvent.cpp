/*
 * Describes the outcome of a video ad as analytics parameters. Reachability is sampled once, in
 * the constructor, so the event reports the connection at its creation, not at the time it is
 * sent.
 */
#include "framework/Systems/AdvertisingSystem/VideoAdsEvent.h"

#include "framework/Platform/PlatformServices.h"

namespace Orvane {

VideoAdsEvent::VideoAdsEvent(std::string adType_, std::string placement_, std::string result_)
    : adType(std::move(adType_)),
      placement(std::move(placement_)),
      result(std::move(result_)),
      connection(Platform::Device().InternetReachability() != Platform::NetworkReachability::NotReachable) {}

AnalyticsParameters VideoAdsEvent::GetEventParameters() const {
  return {{"ad_type", adType}, {"placement", placement}, {"result", result}, {"connection", connection}};
}

}  // namespace Orvane
