/*
 * Queues reported events in memory and, on send, writes each to the event file as one line of
 * JSON. ReportEvent only fills the buffer; SendEventsBuffer drains it in order and keeps what it
 * wrote in a sent list. ToJsonLine and FromJsonLine are a pair: the analytics outbox stores the
 * text of the first and rebuilds an event with the second, so a change to the format must be made
 * in both.
 */
#include "framework/Platform/AnalyticsService.h"

#include <climits>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/json_text.h"
#include "engine/log.h"
#include "engine/math.h"
#include "framework/Platform/EventFile.h"

namespace Orvane::Platform {
// The first call settles it: a repeat returns before the key check, so the warning appears at most
// once. An empty key still activates the service.
void SimulatedAnalyticsService::Activate(const AnalyticsConfig& config) {
  if (activated_) return;
  activated_ = true;
  if (config.apiKey.empty()) eng::Log::Warning("Analytics service activated without an API key");
}

void SimulatedAnalyticsService::ReportEvent(const std::string& name, const AnalyticsParameters& parameters) {
  calls_.push_back("report " + name);
  buffer_.push_back({name, parameters});
}

void SimulatedAnalyticsService::SendEventsBuffer() {
  calls_.push_back("send");
  for (auto& e : buffer_) {
    // The line is built before the event is moved into the sent list, which would leave its name
    // and parameters unusable.
    EventFile::AppendLine(ToJsonLine(e.name, e.parameters));
    sent_.push_back(std::move(e));
  }
  buffer_.clear();
}

std::string SimulatedAnalyticsService::ToJsonLine(const std::string& name, const AnalyticsParameters& parameters) {
  // The ordered type keeps keys as inserted, giving the same event the same text. The outbox
  // relies on this when it compares a held line with the end of the event file.
  nlohmann::ordered_json line;
  line["kind"] = "event";
  line["event"] = name;
  line["params"] = nlohmann::ordered_json::array();
  for (const auto& [n, v] : parameters) {
    nlohmann::ordered_json p;
    p["name"] = n;
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          // An empty value travels as a string whose value is null, which FromJsonLine turns back
          // into monostate.
          if constexpr (std::is_same_v<T, std::monostate>) {
            p["type"] = "string";
            p["value"] = nullptr;
          } else if constexpr (std::is_same_v<T, std::string>) {
            p["type"] = "string";
            p["value"] = x;
          } else if constexpr (std::is_same_v<T, int>) {
            p["type"] = "int";
            p["value"] = x;
          } else if constexpr (std::is_same_v<T, float>) {
            p["type"] = "float";
            // Plain widening of 0.1f to double would be written as 0.10000000149011612.
            p["value"] = eng::mathf::ShortestDouble(x);
          } else {
            p["type"] = "bool";
            p["value"] = x;
          }
        },
        v);
    line["params"].push_back(std::move(p));
  }
  // Invalid UTF-8 in a name or text is replaced rather than failing the whole line.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<SimulatedAnalyticsService::Sent> SimulatedAnalyticsService::FromJsonLine(const std::string& line) {
  const auto parsed = eng::ParseJson(line);
  if (!parsed) return std::nullopt;
  const nlohmann::json& j = *parsed;
  if (!j.is_object() || j.value("kind", "") != "event" || !j.contains("event") || !j["event"].is_string() ||
      !j.contains("params") || !j["params"].is_array())
    return std::nullopt;
  Sent out{j["event"].get<std::string>(), {}};
  for (const auto& p : j["params"]) {
    if (!p.is_object() || !p.contains("name") || !p["name"].is_string() || !p.contains("type") ||
        !p["type"].is_string() || !p.contains("value"))
      return std::nullopt;
    const std::string type = p["type"].get<std::string>();
    const auto& v = p["value"];
    AnalyticsValue value;
    // Type and value must agree, or the whole event is refused rather than restored in part. An
    // "int" of 3000000000 is past INT_MAX and gives nullopt, while a "float" may also be written
    // as a whole number.
    if (type == "string" && v.is_null()) value = std::monostate{};
    else if (type == "string" && v.is_string()) value = v.get<std::string>();
    else if (type == "int" && v.is_number_integer() && v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX)
      value = static_cast<int>(v.get<long long>());
    else if (type == "float" && v.is_number()) value = static_cast<float>(v.get<double>());
    else if (type == "bool" && v.is_boolean()) value = v.get<bool>();
    else return std::nullopt;
    out.parameters.emplace_back(p["name"].get<std::string>(), std::move(value));
  }
  return out;
}

}  // namespace Orvane::Platform
