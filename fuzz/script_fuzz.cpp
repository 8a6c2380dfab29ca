// The script parser and the quoting of script text in its messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/script.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<ringmerge::app::ScriptLine> lines;
  std::string error;
  const bool ok = ringmerge::app::ParseScript(text, lines, error);
  // Success and an error text exclude each other: a refusal without a reason traps, and so does an
  // accepted script that left one.
  if (ok != error.empty()) __builtin_trap();
  for (const auto& l : lines)
    if (l.command == "frames" && l.count < 0) __builtin_trap();
  const std::string quoted = ringmerge::app::QuoteScriptText(text);
  // The quote may take up to four characters for each byte of the limit, plus three more, however
  // long the script is.
  if (quoted.size() > ringmerge::app::kScriptQuoteBytes * 4 + 3) __builtin_trap();
  // Both texts can carry parts of the input, so neither may contain a control character.
  for (const std::string* shown : {&quoted, static_cast<const std::string*>(&error)})
    for (char c : *shown)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();  // raw to a terminal
  fuzz_support::QuietLog();
  return 0;
}
