/*
 * Checks that eng::ParseJson reads JSON up to eng::kMaxJsonDepth levels deep and refuses anything
 * deeper, reporting that case through a bool out-parameter. A table of texts, partly built by two
 * nesting helpers, runs through one loop that checks the result, the flag and the parsed value.
 */
#include "engine/json_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Depth 2 with square brackets gives [[1]]. The scalar inside adds no level, so depth is the exact
// nesting.
std::string Nested(int depth, char open, char close, const std::string& inner = "1") {
  return std::string(static_cast<size_t>(depth), open) + inner + std::string(static_cast<size_t>(depth), close);
}

// Nested objects: {"a":{"a":...1...}}.
std::string Objects(int depth) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += "{\"a\":";
  return s + "1" + std::string(static_cast<size_t>(depth), '}');
}

TEST(JsonText, NestingUpToTheBoundIsReadAndDeeperIsRefusedWithoutRecursing) {
  struct Case {
    const char* what;
    std::string text;
    bool read;
    bool tooDeep;
  } cases[] = {
      {"a flat object", "{\"a\":[1,2,{\"b\":null}]}", true, false},
      {"arrays at the bound", Nested(eng::kMaxJsonDepth, '[', ']'), true, false},
      {"objects at the bound", Objects(eng::kMaxJsonDepth), true, false},
      {"arrays one past it", Nested(eng::kMaxJsonDepth + 1, '[', ']'), false, true},
      {"objects one past it", Objects(eng::kMaxJsonDepth + 1), false, true},
      {"a mix one past it", "{\"a\":" + Nested(eng::kMaxJsonDepth, '[', ']') + "}", false, true},
      {"deep after a shallow part", "[1,{\"x\":2}," + Nested(eng::kMaxJsonDepth, '[', ']') + "]", false, true},
      {"100,000 deep (a stack overflow when built)", Nested(100000, '[', ']'), false, true},
      {"100,000 deep and never closed", std::string(100000, '['), false, true},
      {"brackets inside a string do not count", "[\"" + std::string(1000, '[') + "\"]", true, false},
      {"not JSON", "{\"a\":", false, false},
      {"a scalar", "7", true, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of what is expected, so a call that leaves the flag unwritten fails
    // the check.
    bool tooDeep = !c.tooDeep;
    const auto j = eng::ParseJson(c.text, &tooDeep);
    EXPECT_EQ(j.has_value(), c.read) << c.what;
    EXPECT_EQ(tooDeep, c.tooDeep) << c.what;
    if (j) {
      // Compared only when a value came back, because the plain parse throws on malformed text.
      EXPECT_EQ(*j, nlohmann::json::parse(c.text)) << c.what;
    }
  }
  EXPECT_EQ(eng::JsonTooDeep(), "nested deeper than 64 levels");
}

}  // namespace
