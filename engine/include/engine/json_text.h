// JSON read from outside the program (replays, settings assets, dumps of another process): the
// one parse that every such reader uses. Nesting is bounded, so a hostile file cannot make a value
// whose copy, dump or hash recurses deeper than the stack allows.
#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace eng {

// Objects and arrays nested deeper than this are refused (a top-level object is one level).
inline constexpr int kMaxJsonDepth = 64;

// The value of text, or nullopt when it is not JSON or nests deeper than kMaxJsonDepth (then
// *tooDeep is set, for the reader's message; JsonTooDeep() words it).
std::optional<nlohmann::json> ParseJson(std::string_view text, bool* tooDeep = nullptr);
std::string JsonTooDeep();  // "nested deeper than 64 levels"

}  // namespace eng
