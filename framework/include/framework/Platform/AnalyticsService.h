// The analytics service (the SDK behind AppMetricaManager) and its simulation.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "framework/Platform/AnalyticsParameters.h"

namespace Orvane::Platform {

// Configuration carried by the service's activation object.
struct AnalyticsConfig {
  std::string apiKey;       // secret: never logged or written
  int sessionTimeout = 10;  // seconds in the background after which a new session starts
  bool locationTracking = false;
  bool logs = false;  // the SDK's own diagnostic lines
};

class IAnalyticsService {
 public:
  virtual ~IAnalyticsService() = default;
  virtual void Activate(const AnalyticsConfig& config) = 0;  // once, by the activation object
  // Queues one event; the parameters are taken as they are, in their order.
  virtual void ReportEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
  virtual void SendEventsBuffer() = 0;  // sends every queued event now
};

// Writes every sent event as one line of the event file:
//   {"kind":"event","event":NAME,"params":[{"name":..,"type":"string|int|float|bool","value":..},..]}
// A null string is written with type "string" and value null.
class SimulatedAnalyticsService : public IAnalyticsService {
 public:
  struct Sent {
    std::string name;
    AnalyticsParameters parameters;
  };

  void Activate(const AnalyticsConfig& config) override;
  void ReportEvent(const std::string& name, const AnalyticsParameters& parameters) override;
  void SendEventsBuffer() override;

  bool IsActivated() const { return activated_; }
  size_t Buffered() const { return buffer_.size(); }
  const std::vector<Sent>& SentEvents() const { return sent_; }  // in the order sent
  // The calls received, in order: "report <name>" and "send" (tests read the rhythm from it).
  const std::vector<std::string>& Calls() const { return calls_; }

  static std::string ToJsonLine(const std::string& name, const AnalyticsParameters& parameters);
  // The event a line of ToJsonLine's stands for (ToJsonLine of it gives the line back); nullopt
  // for any other text.
  static std::optional<Sent> FromJsonLine(const std::string& line);

 private:
  bool activated_ = false;
  std::vector<Sent> buffer_;
  std::vector<Sent> sent_;
  std::vector<std::string> calls_;
};

}  // namespace Orvane::Platform
