// The replay file: its header and records as JSON lines, read with every field's range checked
// and written back.
//
// Sections: record kinds / numbers, hashes and names from JSON / the store / the header / the
// records / keys and the asset hash / writing a line / ParseReplay.
#include "app/replay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include "app/script.h"
#include "engine/json_text.h"

namespace ringmerge::app {
namespace {

using json = nlohmann::json;
using Kind = ReplayRecord::Kind;

// Turns a replay into text and back, with one JSON object to a line: the header first, then the
// records in play order, closed by an end record. ParseReplay walks the lines, gives the first to
// HeaderFrom and the later ones to RecordFrom, and itself checks what spans lines, such as frame
// totals and the spacing of checkpoints. ReplayHeaderLine and ReplayRecordLine write the field
// names those readers look up, so a change to a field has to be made on both sides. The readers
// return false with a reason, and ParseReplay puts the line number in front of it.
constexpr double kMaxCoordinate = 1e6;            // pixels, either way
// Bounds one frames record, the running total and the frame number of a check or end alike.
constexpr long long kMaxFramesInAll = 1LL << 32;  // frames in all: 2.2 years at 60 a second
// Counted in bytes, so a name outside ASCII reaches the limit with fewer characters. Store keys
// are held to it too.
constexpr size_t kMaxName = 1000;                 // paths, labels, reading names
constexpr size_t kMaxArray = 1 << 20;             // entries of a stored int array

struct KindName {
  Kind kind;
  const char* name;
};
// Serves both directions: KindText searches it by kind, RecordFrom by word. The words are part of
// the file format, so renaming one makes existing replays unreadable.
constexpr KindName kKinds[] = {
    {Kind::Frames, "frames"},
    {Kind::PointerDown, "down"},
    {Kind::PointerUp, "up"},
    {Kind::PointerMove, "move"},
    {Kind::KeyDown, "key-down"},
    {Kind::KeyUp, "key-up"},
    {Kind::Pause, "pause"},
    {Kind::Focus, "focus"},
    {Kind::Click, "click"},
    {Kind::ConsoleAction, "console-action"},
    {Kind::ConsoleSet, "console-set"},
    {Kind::Ad, "ad"},
    {Kind::Screen, "screen"},
    {Kind::Reading, "reading"},
    {Kind::Check, "check"},
    {Kind::End, "end"},
};
const char* KindText(Kind k) {
  for (auto& [kind, name] : kKinds)
    if (kind == k) return name;
  return "?";
}

// KeyName and KeyFromName both scan this table, so a row added here can be written and read at
// once.
constexpr std::pair<eng::KeyCode, const char*> kKeys[] = {
    {eng::KeyCode::A, "A"},           {eng::KeyCode::D, "D"},
    {eng::KeyCode::M, "M"},           {eng::KeyCode::Space, "Space"},
    {eng::KeyCode::Escape, "Escape"}, {eng::KeyCode::Return, "Return"},
    {eng::KeyCode::F1, "F1"},         {eng::KeyCode::F11, "F11"},
    {eng::KeyCode::F12, "F12"},       {eng::KeyCode::BackQuote, "BackQuote"},
    {eng::KeyCode::Left, "Left"},     {eng::KeyCode::Right, "Right"},
    {eng::KeyCode::Up, "Up"},         {eng::KeyCode::Down, "Down"},
};

// 64-bit FNV-1a. It takes the running hash, so calls chain: hashing "a" and then "b" from that
// result equals hashing "ab".
uint64_t Fnv1a(uint64_t h, std::string_view bytes) {
  // The bytes must be unsigned: a signed 0xE9 would widen with its upper bits set and change the
  // hash.
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}
// The start of a chain, and so also the hash of no bytes at all.
constexpr uint64_t kFnvOffset = 14695981039346656037ULL;

// Pads to 16 lowercase digits, the form IsHash demands: 255 becomes "00000000000000ff". The 17th
// byte of the buffer is for the terminator.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}
// Upper-case digits are refused because hashes are compared as text with what Hex writes.
bool IsHash(const json& j) {
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  return s.size() == 16 &&
         std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Compact output escapes newlines inside strings, so a value stays on one line. Invalid UTF-8 is
// replaced rather than thrown on. HashDump hashes this very text, so other settings here could
// change the hashes and invalidate recorded files.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Floats that JSON cannot hold are written as strings.
json FloatJson(double v) {
  // The JSON library would write a bare NaN or infinity as null, which FloatFrom does not accept.
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}
// The reverse of FloatJson: a number or one of its three exact words. Other strings, "1.5" among
// them, are refused and leave out untouched.
bool FloatFrom(const json& j, double& out) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  if (!j.is_string()) return false;
  const auto& s = j.get_ref<const std::string&>();
  if (s == "nan") out = std::numeric_limits<double>::quiet_NaN();
  else if (s == "inf") out = std::numeric_limits<double>::infinity();
  else if (s == "-inf") out = -std::numeric_limits<double>::infinity();
  else return false;
  return true;
}

// For fields where the words "nan" and "inf" have no place. Use out only when this returns true,
// as it is set before the finite test.
bool FiniteFrom(const json& j, double& out) {
  if (!j.is_number()) return false;
  out = j.get<double>();
  return std::isfinite(out);
}

// A number written as 1.0 is a float to the JSON library and is refused. The range is checked
// before narrowing, in the unsigned branch as well: 4294967295 would otherwise turn into -1.
bool Int32From(const json& j, int& out) {
  if (!j.is_number_integer()) return false;
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<int>::max())) return false;
    out = static_cast<int>(u);
    return true;
  }
  const auto v = j.get<long long>();
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
  out = static_cast<int>(v);
  return true;
}

// Both ends of the range are included. hi must not be negative, since it is cast to unsigned for
// the first comparison.
bool WholeFrom(const json& j, long long lo, long long hi, long long& out) {
  if (!j.is_number_integer()) return false;
  // Without this test 18446744073709551615 would be read as -1, which a range with a negative lo
  // could accept.
  if (j.is_number_unsigned() && j.get<unsigned long long>() > static_cast<unsigned long long>(hi)) return false;
  out = j.get<long long>();
  return out >= lo && out <= hi;
}

bool NameFrom(const json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return !out.empty() && out.size() <= kMaxName;
}

// The type goes beside each value because JSON alone cannot tell a float from a double; StoreFrom
// chooses its conversion by it.
json StoreJson(const std::vector<eng::KvEntry>& store) {
  json a = json::array();
  for (const auto& e : store) {
    json v;
    switch (e.type) {
      case eng::KvType::Bool: v = std::get<bool>(e.value); break;
      case eng::KvType::Int: v = std::get<int>(e.value); break;
      // Widening a float to double is exact, so the cast back in StoreFrom gives the same float.
      case eng::KvType::Float: v = FloatJson(std::get<float>(e.value)); break;
      case eng::KvType::Double: v = FloatJson(std::get<double>(e.value)); break;
      case eng::KvType::IntArray: v = std::get<std::vector<int>>(e.value); break;
    }
    a.push_back({{"key", e.key}, {"type", eng::KvTypeName(e.type)}, {"value", v}});
  }
  return a;
}

// Appends to out in file order and stops at the first bad entry, leaving the earlier ones in
// place, so out counts only on success.
bool StoreFrom(const json& a, std::vector<eng::KvEntry>& out, std::string& why) {
  // The comma sets the reason and then yields false; the other readers use the same form.
  if (!a.is_array()) return why = "the store is not a list", false;
  for (const auto& e : a) {
    // Presence is tested before indexing, because operator[] on a const JSON object must not be
    // given a missing key.
    if (!e.is_object() || !e.contains("key") || !e.contains("type") || !e.contains("value") || !e["key"].is_string() ||
        !e["type"].is_string())
      return why = "a store entry needs key, type and value", false;
    eng::KvEntry entry;
    entry.key = e["key"].get<std::string>();
    if (entry.key.empty() || entry.key.size() > kMaxName) return why = "a store key is empty or too long", false;
    auto type = eng::KvTypeFromName(e["type"].get<std::string>());
    if (!type) return why = "the store entry '" + QuoteScriptText(entry.key) + "' has an unknown type", false;
    entry.type = *type;
    const json& v = e["value"];
    bool ok = true;
    // The value must be stored as the alternative that the type names: StoreJson takes it out with
    // std::get, which throws on a mismatch.
    switch (*type) {
      case eng::KvType::Bool:
        ok = v.is_boolean();
        if (ok) entry.value = v.get<bool>();
        break;
      case eng::KvType::Int: {
        int i = 0;
        ok = Int32From(v, i);
        entry.value = i;
        break;
      }
      case eng::KvType::Float:
      case eng::KvType::Double: {
        double d = 0;
        ok = FloatFrom(v, d);
        if (ok && *type == eng::KvType::Float) {
          // A finite 1e39 is beyond the float range of about 3.4e38 and is refused. Infinity and
          // NaN skip the test, since a float can hold them.
          if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) ok = false;
          entry.value = static_cast<float>(d);
        } else {
          entry.value = d;
        }
        break;
      }
      case eng::KvType::IntArray: {
        std::vector<int> ints;
        ok = v.is_array() && v.size() <= kMaxArray;
        // With ok in the condition, a value that is no array is never indexed, and the first bad
        // entry ends the loop.
        for (size_t i = 0; ok && i < v.size(); ++i) {
          int x = 0;
          ok = Int32From(v[i], x);
          ints.push_back(x);
        }
        entry.value = std::move(ints);
        break;
      }
    }
    if (!ok)
      return why = "the store entry '" + QuoteScriptText(entry.key) + "' does not hold a " + eng::KvTypeName(*type),
             false;
    out.push_back(std::move(entry));
  }
  return true;
}

// Fills h field by field, so h is only partly set on failure. The name and format are checked
// first: a replay of another format then gets the version message, not a complaint about some
// field that differs.
bool HeaderFrom(const json& j, ReplayHeader& h, std::string& why) {
  if (!j.is_object() || !j.contains("replay") || j["replay"] != "ringmerge")
    return why = "not a ringmerge replay (no header line)", false;
  int format = 0;
  if (!j.contains("format") || !Int32From(j["format"], format)) return why = "the header has no format version", false;
  if (format != kReplayFormat)
    return why = "the replay has format version " + std::to_string(format) + "; this ringmerge plays version " +
                 std::to_string(kReplayFormat) + " only",
           false;
  h.format = format;
  long long n = 0;
  double dt = 0;
  if (!j.contains("game") || !j["game"].is_string()) return why = "the header has no game version", false;
  h.game = j["game"].get<std::string>();
  // The seed may use the full unsigned 64-bit range, so WholeFrom, whose result is a long long,
  // cannot read it.
  if (!j.contains("seed") || !j["seed"].is_number_integer() ||
      (!j["seed"].is_number_unsigned() && j["seed"].get<long long>() < 0))
    return why = "the seed is not a whole number, 0 or more", false;
  h.seed = j["seed"].get<unsigned long long>();
  if (!j.contains("screen") || !j["screen"].is_array() || j["screen"].size() != 2 ||
      !WholeFrom(j["screen"][0], 100, 16384, n))
    return why = "the screen is not [WIDTH, HEIGHT] of 100 to 16384 pixels", false;
  // n is reused for the height, so the width has to be taken out first.
  h.screenWidth = static_cast<int>(n);
  if (!WholeFrom(j["screen"][1], 100, 16384, n))
    return why = "the screen is not [WIDTH, HEIGHT] of 100 to 16384 pixels", false;
  h.screenHeight = static_cast<int>(n);
  if (!j.contains("fixedDt") || !FiniteFrom(j["fixedDt"], dt) || !IsFrameStep(dt))
    return why = "fixedDt is not a duration from 0.0001 to 1 second", false;
  h.fixedDt = static_cast<float>(dt);
  if (!j.contains("assets") || !IsHash(j["assets"])) return why = "the header has no asset hash", false;
  h.assets = j["assets"].get<std::string>();
  // ParseReplay uses this as the longest stretch without a check; at 0 it would refuse any frames
  // record.
  if (!j.contains("checkpointEvery") || !WholeFrom(j["checkpointEvery"], 1, 1'000'000, n))
    return why = "checkpointEvery is not a whole number from 1 to 1000000", false;
  h.checkpointEvery = static_cast<int>(n);
  if (!j.contains("store")) return why = "the header has no store", false;
  return StoreFrom(j["store"], h.store, why);
}

// Expects an object, which RecordFrom has made sure of. The limit is tested on the doubles before
// they are narrowed, and p is written only on success.
bool PointFrom(const json& j, eng::Vec2& p) {
  double x = 0, y = 0;
  if (!j.contains("x") || !j.contains("y") || !FiniteFrom(j["x"], x) || !FiniteFrom(j["y"], y)) return false;
  if (std::fabs(x) > kMaxCoordinate || std::fabs(y) > kMaxCoordinate) return false;
  p = {static_cast<float>(x), static_cast<float>(y)};
  return true;
}

// The kinds share the fields of r, so read them by kind: count is a number of frames in a frames
// record but a frame position in check and end, and value is a console value or a screen width.
bool RecordFrom(const json& j, ReplayRecord& r, std::string& why) {
  if (!j.is_object() || !j.contains("t") || !j["t"].is_string()) return why = "a record needs its kind \"t\"", false;
  const auto& t = j["t"].get_ref<const std::string&>();
  const KindName* found = nullptr;
  for (auto& k : kKinds)
    if (t == k.name) found = &k;
  // The unknown word is cut to 40 bytes to keep the message short, whatever the line holds.
  if (!found) return why = "unknown record kind '" + QuoteScriptText(t.substr(0, 40)) + "'", false;
  r.kind = found->kind;
  double d = 0;
  long long n = 0;
  switch (r.kind) {
    case Kind::Frames:
      if (!j.contains("n") || !WholeFrom(j["n"], 1, kMaxFramesInAll, r.count))
        return why = "frames needs n from 1 to " + std::to_string(kMaxFramesInAll), false;
      if (!j.contains("dt") || !FiniteFrom(j["dt"], d) || !IsFrameStep(d))
        return why = "frames needs dt from 0.0001 to 1", false;
      r.dt = static_cast<float>(d);
      return true;
    case Kind::PointerDown:
    case Kind::PointerUp:
    case Kind::PointerMove:
      if (!PointFrom(j, r.position))
        return why = std::string(found->name) + " needs finite x and y within a million pixels", false;
      return true;
    case Kind::KeyDown:
    case Kind::KeyUp:
      if (!j.contains("key") || !j["key"].is_string() || !KeyFromName(j["key"].get<std::string>(), r.key))
        return why = std::string(found->name) + " needs a known key", false;
      return true;
    case Kind::Pause:
    case Kind::Focus:
      if (!j.contains("on") || !j["on"].is_boolean())
        return why = std::string(found->name) + " needs on: true or false", false;
      r.on = j["on"].get<bool>();
      return true;
    case Kind::Click:
      if (!j.contains("path") || !NameFrom(j["path"], r.name)) return why = "click needs the path of a button", false;
      return true;
    case Kind::ConsoleAction:
      if (!j.contains("label") || !NameFrom(j["label"], r.name)) return why = "console-action needs a label", false;
      return true;
    case Kind::ConsoleSet:
      if (!j.contains("name") || !NameFrom(j["name"], r.name) || !j.contains("value") ||
          !Int32From(j["value"], r.value))
        return why = "console-set needs a name and a 32-bit whole value", false;
      return true;
    case Kind::Ad:
      if (!j.contains("what") || !j["what"].is_string()) return why = "ad needs what: close-by-player or close", false;
      r.name = j["what"].get<std::string>();
      // A "close" carries no flag, so it returns before "on" is asked for; ReplayRecordLine leaves
      // the flag out to match.
      if (r.name == "close") return true;
      if (r.name != "close-by-player") return why = "ad needs what: close-by-player or close", false;
      if (!j.contains("on") || !j["on"].is_boolean()) return why = "ad close-by-player needs on: true or false", false;
      r.on = j["on"].get<bool>();
      return true;
    case Kind::Screen:
      if (!j.contains("w") || !j.contains("h") || !WholeFrom(j["w"], 1, 16384, n))
        return why = "screen needs w and h of 1 to 16384 pixels", false;
      r.value = static_cast<int>(n);
      if (!WholeFrom(j["h"], 1, 16384, n)) return why = "screen needs w and h of 1 to 16384 pixels", false;
      r.value2 = static_cast<int>(n);
      return true;
    case Kind::Reading:
      if (!j.contains("what") || !NameFrom(j["what"], r.name) || !j.contains("v") || !FiniteFrom(j["v"], r.reading))
        return why = "reading needs what and a finite value v", false;
      return true;
    case Kind::Check:
    case Kind::End:
      // Frame 0 is allowed: a check or end may come before any frames record.
      if (!j.contains("frame") || !WholeFrom(j["frame"], 0, kMaxFramesInAll, r.count))
        return why = std::string(found->name) + " needs its frame number", false;
      if (!j.contains("hash") || !IsHash(j["hash"]))
        return why = std::string(found->name) + " needs a hash of 16 hex digits", false;
      r.hash = j["hash"].get<std::string>();
      if (!j.contains("dump") || !j["dump"].is_object())
        return why = std::string(found->name) + " needs the state dump", false;
      r.dump = j["dump"];
      // Recomputed from the parsed dump, so a dump changed without its hash is refused, while
      // different spacing in the line does no harm.
      if (HashDump(r.dump) != r.hash)
        return why = std::string(found->name) + "'s hash is not the hash of its dump", false;
      return true;
  }
  return false;
}

}  // namespace

bool IsFrameStep(double seconds) {
  // Written as a negation because any comparison with NaN is false.
  if (!(seconds >= 0) || seconds > kMaxFrameStep) return false;  // NaN too
  // Compared as floats because steps are kept as floats. The float nearest 0.0001 is about
  // 0.0000999999975, so comparing doubles would refuse the smallest step once it had been written
  // out and read back.
  return static_cast<float>(seconds) >= static_cast<float>(kMinFrameStep);
}

const char* KeyName(eng::KeyCode key) {
  for (auto& [k, name] : kKeys)
    if (k == key) return name;
  return "A";
}

// The match is exact, including case, and out stays as it was when no key fits.
bool KeyFromName(const std::string& name, eng::KeyCode& out) {
  for (auto& [k, n] : kKeys)
    if (name == n) return out = k, true;
  return false;
}

// The JSON library keeps object keys sorted, so two dumps with equal content hash alike whatever
// order their fields were set in.
std::string HashDump(const nlohmann::json& dump) { return Hex(Fnv1a(kFnvOffset, Dump(dump))); }

// Hashes each file's path relative to the root and then its bytes. A rename or a changed byte
// alters the result, but moving the whole folder does not.
std::string AssetHash(const std::string& resourcesRoot) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(resourcesRoot, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(fs::relative(it->path(), resourcesRoot, ec).generic_string());
  // Directory iteration has no fixed order; unsorted, the same files could hash differently on two
  // machines.
  std::sort(files.begin(), files.end());
  uint64_t h = kFnvOffset;
  for (const auto& f : files) {
    h = Fnv1a(h, f);
    // The zero byte marks where the name ends: without it, file "a" holding "bc" and file "ab"
    // holding "c" would feed the same bytes. The length is given because a plain "\0" would make
    // an empty view.
    h = Fnv1a(h, std::string_view("\0", 1));
    std::ifstream in(fs::path(resourcesRoot) / f, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    h = Fnv1a(h, content);
    h = Fnv1a(h, std::string_view("\0", 1));
  }
  return Hex(h);
}

// Gives the line without its newline and checks no ranges; HeaderFrom does that on reading.
std::string ReplayHeaderLine(const ReplayHeader& h) {
  json j;
  j["replay"] = "ringmerge";
  j["format"] = h.format;
  j["game"] = h.game;
  j["seed"] = h.seed;
  j["screen"] = {h.screenWidth, h.screenHeight};
  // The float is widened exactly and written with enough digits to return unchanged: a 60th of a
  // second appears as about 0.0166666675.
  j["fixedDt"] = h.fixedDt;
  j["assets"] = h.assets;
  j["checkpointEvery"] = h.checkpointEvery;
  j["store"] = StoreJson(h.store);
  return Dump(j);
}

// Each case has to write every field that RecordFrom requires for that kind, or the line cannot be
// read back.
std::string ReplayRecordLine(const ReplayRecord& r) {
  json j;
  j["t"] = KindText(r.kind);
  switch (r.kind) {
    case Kind::Frames: j["n"] = r.count, j["dt"] = r.dt; break;
    case Kind::PointerDown:
    case Kind::PointerUp:
    case Kind::PointerMove: j["x"] = r.position.x, j["y"] = r.position.y; break;
    case Kind::KeyDown:
    case Kind::KeyUp: j["key"] = KeyName(r.key); break;
    case Kind::Pause:
    case Kind::Focus: j["on"] = r.on; break;
    case Kind::Click: j["path"] = r.name; break;
    case Kind::ConsoleAction: j["label"] = r.name; break;
    case Kind::ConsoleSet: j["name"] = r.name, j["value"] = r.value; break;
    case Kind::Ad:
      j["what"] = r.name;
      if (r.name != "close") j["on"] = r.on;
      break;
    case Kind::Screen: j["w"] = r.value, j["h"] = r.value2; break;
    case Kind::Reading: j["what"] = r.name, j["v"] = r.reading; break;
    case Kind::Check:
    // The hash is written as the record holds it, so it must already be HashDump of this dump, or
    // RecordFrom refuses the line.
    case Kind::End: j["frame"] = r.count, j["hash"] = r.hash, j["dump"] = r.dump; break;
  }
  return Dump(j);
}

// Clears out first, then fills it as lines pass, so after a failure it holds the part read so far
// and only error is of use. On success error is not touched.
bool ParseReplay(std::string_view text, Replay& out, std::string& error) {
  out = Replay{};
  size_t pos = 0;
  int lineNo = 0;
  bool haveHeader = false, ended = false;
  long long frames = 0, checked = 0;  // frames in all; the frame of the last check
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    return false;
  };
  while (pos < text.size()) {
    // The last line may lack a newline: the view then runs to the end of the text and pos moves
    // there, ending the loop.
    size_t nl = text.find('\n', pos);
    std::string_view line = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    // Counted before blank lines are skipped, so the number in a message matches what an editor
    // shows.
    ++lineNo;
    // Accepts files saved with CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    bool tooDeep = false;
    auto parsed = eng::ParseJson(line, &tooDeep);
    if (!parsed) return fail(tooDeep ? "a line " + eng::JsonTooDeep() : "not a JSON line");
    json& j = *parsed;
    std::string why;
    if (!haveHeader) {
      if (!HeaderFrom(j, out.header, why)) return fail(why);
      haveHeader = true;
      continue;
    }
    // Blank lines after the end record still pass, as they were skipped above.
    if (ended) return fail("a record after the end");
    ReplayRecord r;
    if (!RecordFrom(j, r, why)) return fail(why);
    if (r.kind == Kind::Frames) {
      // Subtracting keeps this from overflowing: frames never exceeds the limit, so the right side
      // is never negative.
      if (r.count > kMaxFramesInAll - frames)
        return fail("more than " + std::to_string(kMaxFramesInAll) + " frames in all");
      // With checkpointEvery at 600, records of 400 and 200 frames pass, but one more frame before
      // a check makes 601 and fails. After a check at 600 the next stretch may run to 1200. A
      // single record of 601 frames is refused as well.
      frames += r.count;
      // A file of a few bytes must not play for days: every checkpointEvery frames it has to
      // show a checkpoint, a line with the whole state.
      if (frames - checked > out.header.checkpointEvery)
        return fail(std::to_string(frames - checked) + " frames without a checkpoint; the header promises one every " +
                    std::to_string(out.header.checkpointEvery));
    }
    // Set before the frame number is verified, which is harmless because a mismatch returns just
    // below.
    if (r.kind == Kind::Check) checked = r.count;
    // The end record is held to the same count, so frames lost or added before it are noticed.
    if ((r.kind == Kind::Check || r.kind == Kind::End) && r.count != frames)
      return fail(std::string(KindText(r.kind)) + " is for frame " + std::to_string(r.count) + " but " +
                  std::to_string(frames) + " frames came before it");
    if (r.kind == Kind::End) ended = true;
    out.records.push_back(std::move(r));
  }
  // Also reached when the text holds nothing but blank lines; there is no line to blame, so no
  // number is given.
  if (!haveHeader) {
    error = "the file is empty: not a ringmerge replay";
    return false;
  }
  // A file cut between two lines still parses line by line; only the absent end record shows the
  // loss.
  if (!ended) {
    error = "the replay has no end record (the file is cut short)";
    return false;
  }
  return true;
}

}  // namespace ringmerge::app
