/*
 * Turns a text script into commands and plays them against a running game. ReadInputFile fetches
 * the bytes, ParseScript makes numbered ScriptLines of them, and RunScript carries those out in
 * order; LoadScript joins the first two. RunScriptStream instead parses and runs one line at a
 * time on the same app. So a syntax error in a loaded script is found before a command runs, while
 * in a stream the lines above the bad one have already taken effect.
 */
#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

#include "app/game_app.h"
#include "app/game_view.h"
#include "engine/ui.h"

namespace ringmerge::app {
namespace {
// '\r' is in the set so that a script with CRLF line ends parses the same; the '\n' is already
// gone, taken by getline.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

// The limit counts bytes of the input, so the result can be longer: a tab (0x09) becomes the four
// characters \x09. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names readable.
std::string QuoteScriptText(const std::string& text) {
  static const char* hex = "0123456789abcdef";
  std::string out;
  const size_t n = std::min(text.size(), kScriptQuoteBytes);
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7f || c == '\\') {
      out += c == '\\' ? std::string("\\\\") : std::string("\\x") + hex[c >> 4] + hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (text.size() > n) out += "...";
  return out;
}

// Appends to out without clearing it; on failure the lines before the bad one stay there. The
// error starts with the line number and a colon, a form both callers build on.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error) {
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    std::string line = raw;
    // A '#' starts a comment wherever it stands, so a button name holding one cannot be written in
    // a script.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    line = Trim(line);
    if (line.empty()) continue;
    ScriptLine l;
    l.number = number;
    // Only the first gap splits the line: "press  Play Again" gives the command "press" and the
    // argument "Play Again". With no gap, substr(0, npos) takes the whole line.
    auto space = line.find_first_of(" \t");
    l.command = line.substr(0, space);
    l.argument = space == std::string::npos ? "" : Trim(line.substr(space));
    const std::string& c = l.command;
    if (c == "frames") {
      auto r = std::from_chars(l.argument.data(), l.argument.data() + l.argument.size(), l.count);
      // The end pointer must reach the end of the argument, or "12x" would pass as 12. A number
      // too large for count comes back as an error in ec.
      if (l.argument.empty() || r.ec != std::errc() || r.ptr != l.argument.data() + l.argument.size() || l.count < 0) {
        error = std::to_string(number) + ": frames needs a whole number of frames, 0 or more";
        return false;
      }
    } else if (c == "press") {
      if (l.argument.empty()) {
        error = std::to_string(number) + ": press needs the name of a button";
        return false;
      }
    } else if (c == "tap" || c == "pause" || c == "resume" || c == "focus-lost" || c == "focus-gained" || c == "quit" ||
               c == "dump") {
      if (!l.argument.empty()) {
        error = std::to_string(number) + ": " + c + " takes no argument";
        return false;
      }
    } else {
      error = std::to_string(number) + ": unknown command '" + QuoteScriptText(c) + "'";
      return false;
    }
    out.push_back(l);
  }
  return true;
}

InputRead ReadInputFile(const std::string& path, size_t maxBytes, std::string& text) {
  // A directory, a device or a pipe is no input: /dev/zero would be read until memory ran out,
  // a FIFO waited on for ever.
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return InputRead::Unreadable;
  if (!std::filesystem::is_regular_file(status)) return InputRead::NotRegular;
  std::ifstream in(path, std::ios::binary);
  if (!in) return InputRead::Unreadable;
  // Read past the cap, so a file that grew after the check is refused all the same.
  text.clear();
  char buf[1 << 16];
  // The last read usually comes up short and fails, yet has delivered bytes; gcount keeps that
  // tail, and the next pass, with 0 bytes, ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > maxBytes) return InputRead::TooLarge;
  }
  // Reaching the end sets the eof and fail bits as well, so only the bad bit tells a real read
  // error from a normal finish.
  return in.bad() ? InputRead::Unreadable : InputRead::Ok;
}

bool LoadScript(const std::string& path, std::vector<ScriptLine>& out, std::ostream& err) {
  std::string text;
  switch (ReadInputFile(path, kScriptMaxBytes, text)) {
    case InputRead::Ok: break;
    case InputRead::Unreadable: err << "ringmerge: cannot read the script " << path << "\n"; return false;
    case InputRead::NotRegular: err << "ringmerge: the script " << path << " is not a regular file\n"; return false;
    case InputRead::TooLarge: err << "ringmerge: the script " << path << " is larger than 4 MiB\n"; return false;
  }
  std::string error;
  if (!ParseScript(text, out, error)) {
    err << path << ":" << error << "\n";
    return false;
  }
  return true;
}

// Returns 0 when the lines run out, the game stops or a quit is carried out, and 2 when a press
// finds no button.
int RunScript(GameApp& app, const std::vector<ScriptLine>& lines, std::ostream& out, std::ostream& err,
              const std::string& scriptName, const ScriptStepper& stepper) {
  auto& e = app.engine();
  const float dt = app.options().fixedDt;
  auto frame = [&] {
    if (stepper.frame) stepper.frame(dt);
    else app.Frame(dt);
  };
  auto over = [&] { return app.QuitRequested() || (stepper.stopped && stepper.stopped()); };
  // The scene's first frame (its first-frame callbacks, the rebuilt board) comes before the
  // player can see or touch anything.
  if (e.time().frameCount == 0) frame();
  for (const ScriptLine& l : lines) {
    if (over()) break;
    const std::string& c = l.command;
    if (c == "frames") {
      // The stop test comes before each frame, so a large count ends early once the game has quit.
      for (long long i = 0; i < l.count && !over(); ++i) frame();
    } else if (c == "tap") {
      // The frame between down and up lets the game see the pointer held. No frame follows the
      // release here; the next one comes from a later command or from the caller.
      eng::Vec2 p = OffInterfacePoint(e);
      e.input().PointerDown(p);
      frame();
      e.input().PointerUp(p);
    } else if (c == "press") {
      // Paused, the application takes no input: the press is dropped unlooked-at, as a tap is.
      const bool paused = e.applicationPaused();
      // The button is looked up when its line is reached, so an earlier "frames" line must have
      // given it time to appear.
      eng::Button* b = paused ? nullptr : FindPressable(e, l.argument);
      if (!b && !paused) {
        err << scriptName << ":" << l.number << ": no button named '" << QuoteScriptText(l.argument)
            << "' can be pressed now\n";
        return 2;
      }
      if (b) b->Click();
      frame();
    } else if (c == "pause") {
      e.SendApplicationPause(true);
    } else if (c == "resume") {
      e.SendApplicationPause(false);
    } else if (c == "focus-lost") {
      e.SendApplicationFocus(false);
    } else if (c == "focus-gained") {
      e.SendApplicationFocus(true);
    } else if (c == "quit") {
      app.LeaveFromOutside();
      // Returns at once: the lines after quit are not run, and the leave at the end is not made a
      // second time.
      return 0;
    } else if (c == "dump") {
      // Flushed so that a program reading through a pipe gets the dump before it sends its next
      // command.
      out << DumpGame(e).dump() << "\n" << std::flush;
    }
  }
  if (!app.QuitRequested() && stepper.leaveAtEnd) app.LeaveFromOutside();
  return 0;
}

int RunScriptStream(GameApp& app, std::istream& in, std::ostream& out, std::ostream& err,
                    const std::string& scriptName) {
  ScriptStepper stepper;
  // RunScript is called once per line here; left to leave at its end, it would close the game
  // after the first one.
  stepper.leaveAtEnd = false;
  std::string raw, error;
  for (int number = 1; !app.QuitRequested() && std::getline(in, raw); ++number) {
    std::vector<ScriptLine> lines;
    if (!ParseScript(raw, lines, error)) {
      err << scriptName << ":" << number << error.substr(error.find(':')) << "\n";
      return 2;
    }
    for (ScriptLine& l : lines) l.number = number;
    if (int code = RunScript(app, lines, out, err, scriptName, stepper); code != 0) return code;
    // RunScript gives 0 for quit as for a plain end, so the command itself is tested. One input
    // line yields at most one ScriptLine, so the front is enough.
    if (!lines.empty() && lines.front().command == "quit") return 0;
  }
  if (!app.QuitRequested()) app.LeaveFromOutside();
  return 0;
}

}  // namespace ringmerge::app
