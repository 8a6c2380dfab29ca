// The ad milestones reported to analytics: one base holding ad type, placement, result and the
// connection flag, and three named events.
#pragma once
#include <string>

#include "framework/Systems/AnalyticsSystem/AnalyticsEvent.h"

namespace Orvane {

class VideoAdsEvent : public AnalyticsEvent, public IAppMetricaEvent {
 public:
  // Connection is read from the device now: true with any network reachability.
  VideoAdsEvent(std::string adType, std::string placement, std::string result);

  const std::string& AdType() const { return adType; }
  const std::string& Placement() const { return placement; }
  const std::string& Result() const { return result; }
  bool Connection() const { return connection; }

  // "ad_type", "placement", "result", "connection", in this order.
  AnalyticsParameters GetEventParameters() const override;

 private:
  std::string adType, placement, result;
  bool connection = false;
};

class VideoAdsAvailableEvent : public VideoAdsEvent {
 public:
  using VideoAdsEvent::VideoAdsEvent;
  std::string GetEventName() const override { return "video_ads_available"; }
};

class VideoAdsStartedEvent : public VideoAdsEvent {
 public:
  using VideoAdsEvent::VideoAdsEvent;
  std::string GetEventName() const override { return "video_ads_started"; }
};

class VideoAdsWatchEvent : public VideoAdsEvent {
 public:
  using VideoAdsEvent::VideoAdsEvent;
  std::string GetEventName() const override { return "video_ads_watch"; }
};

}  // namespace Orvane
