#include "engine/json_text.h"

namespace eng {

std::optional<nlohmann::json> ParseJson(std::string_view text, bool* tooDeep) {
  // The parser builds without recursion and asks before it builds each container: one opened
  // at depth kMaxJsonDepth (counting from 0) is the first too deep, and nothing is built after it.
  bool deep = false;
  auto bound = [&deep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      deep = true;
    return !deep;
  };
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), bound, false);
  if (tooDeep) *tooDeep = deep;
  if (deep || j.is_discarded()) return std::nullopt;
  return j;
}

std::string JsonTooDeep() { return "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels"; }

}  // namespace eng
