// The headless script driver: plays a session from a script, one command a line.
//
//   frames N        advance N frames
//   tap             the primary pointer goes down off the interface, one frame
//   press NAME      click the pressable button whose object is named NAME, one frame
//   pause, resume, focus-lost, focus-gained   the application callbacks
//   quit            leave as the player would (the application is paused first)
//   dump            print one JSON line of the game's state
//   # ...           a comment; blank lines are skipped
//
// The game's first frame runs before the first command, as a player first sees the menu.
#pragma once
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/session.h"

namespace ringmerge::app {

class GameApp;

struct ScriptLine {
  int number = 0;
  std::string command;
  std::string argument;
  long long count = 0;
};

constexpr size_t kScriptMaxBytes = 4 << 20;  // 4 MiB
constexpr size_t kScriptQuoteBytes = 80;     // what an error message quotes of a script's text

// Script text as an error message shows it: its first 80 bytes, control bytes and backslashes
// escaped (\x1b, \\), "..." when cut. Names from a replay file are quoted the same way.
std::string QuoteScriptText(const std::string& text);

// Reads a whole input file (a script, a replay): a regular file of at most maxBytes.
enum class InputRead { Ok, Unreadable, NotRegular, TooLarge };
InputRead ReadInputFile(const std::string& path, size_t maxBytes, std::string& text);

// Parses a script; on a bad line returns false with "LINE: message" in error.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error);

// Reads and parses a script file: a regular file of at most 4 MiB. On failure the reason goes to
// err ("cannot read the script FILE", "... is not a regular file", "... is larger than 4 MiB",
// or "FILE:LINE: message") and false is returned.
bool LoadScript(const std::string& path, std::vector<ScriptLine>& out, std::ostream& err);

// Runs a parsed script on a booted game. Returns the exit code: 0, or 2 on a line that cannot be
// carried out (its number and the reason go to err). Ends as a quit does unless the game quit
// (or the stepper says not to).
int RunScript(GameApp& app, const std::vector<ScriptLine>& lines, std::ostream& out, std::ostream& err,
              const std::string& scriptName, const ScriptStepper& stepper = {});

// Runs a script read from a stream as it arrives (a pipe: "--script -"), one line at a time, so
// a driver on the other end can read each dump before it writes the next command. Ends at the
// end of the stream or at quit, as RunScript ends; a bad line stops it with exit code 2.
int RunScriptStream(GameApp& app, std::istream& in, std::ostream& out, std::ostream& err,
                    const std::string& scriptName);

}  // namespace ringmerge::app
