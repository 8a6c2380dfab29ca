/*
 * Turns JSON files under a root folder into checked values, parsed documents and lists of asset
 * paths. An asset path is relative to the root and has no .json ending. Parsed reads a file
 * through LoadJson and keeps the document; AssetsOfType takes its candidates from ListAssets and
 * filters them by the type field in those documents. The root, the templates and both caches are
 * process-wide statics, and changing the root empties the caches.
 */
#include "engine/resources.h"

#include "engine/json_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace eng {

namespace fs = std::filesystem;

// The constant false lets a caller log, mark the asset as failed and give up in one return
// statement, as OutOfRange does.
bool AssetReader::Fail(const std::string& field, const std::string& what) {
  ok_ = false;
  Log::Error("Asset " + file_ + ": field '" + field + "' " + what);
  return false;
}

namespace {
// A range bound as it reads in a message: whole numbers without a fraction, others shortest.
std::string BoundText(double x) {
  // The 1e18 limit keeps the cast within long long: 100.0 reads as 100, while 0.25 and 1e20 go on
  // to %g.
  if (std::fabs(x) < 1e18 && x == std::trunc(x)) return std::to_string(static_cast<long long>(x));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", x);
  return buf;
}
}  // namespace

// Only a required field fails the asset. An optional one returns true and leaves ok_ alone, so
// reading goes on.
bool AssetReader::OutOfRange(const char* field, const nlohmann::json& v, double min, double max, bool required) {
  const std::string what = "is " + v.dump() + ", outside " + BoundText(min) + " to " + BoundText(max);
  if (required) return Fail(field, what);
  Log::Error("Asset " + file_ + ": field '" + field + "' " + what + "; the default is kept");
  return true;
}

NumberRead ReadInteger(const nlohmann::json& v, long long& out, long long min, long long max) {
  // Tested first because is_number_integer is also true for unsigned values, and one above the
  // long long maximum would turn negative in the signed branch.
  if (v.is_number_unsigned()) {
    const auto u = v.get<unsigned long long>();
    // A negative max is ruled out before the cast, which would turn it into a huge unsigned limit.
    if (max < 0 || u > static_cast<unsigned long long>(max) || static_cast<long long>(u) < min)
      return NumberRead::OutOfRange;
    out = static_cast<long long>(u);
    return NumberRead::Ok;
  }
  if (v.is_number_integer()) {
    const auto x = v.get<long long>();
    if (x < min || x > max) return NumberRead::OutOfRange;
    out = x;
    return NumberRead::Ok;
  }
  if (v.is_number_float()) {
    // Digits beyond 64 bits arrive as a float: report them as the out-of-range number they are.
    const double d = v.get<double>();
    // With the full 64-bit range, 1e30 is OutOfRange, while 2.5 and even 2.0 fall through to
    // WrongType.
    if (!(d >= static_cast<double>(min) && d <= static_cast<double>(max))) return NumberRead::OutOfRange;
  }
  return NumberRead::WrongType;
}

NumberRead ReadReal(const nlohmann::json& v, double& out, double min, double max) {
  if (!v.is_number()) return NumberRead::WrongType;
  const double d = v.get<double>();
  // Negated so that NaN, which fails both comparisons, is refused as well.
  if (!(d >= min && d <= max)) return NumberRead::OutOfRange;
  out = d;
  return NumberRead::Ok;
}

bool ReadValue(const nlohmann::json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}
bool ReadValue(const nlohmann::json& v, int& out) {
  long long x = 0;
  // Checked at 64 bits before narrowing, so 2147483648 is refused and does not wrap.
  if (ReadInteger(v, x, INT32_MIN, INT32_MAX) != NumberRead::Ok) return false;
  out = static_cast<int>(x);
  return true;
}
bool ReadValue(const nlohmann::json& v, float& out) {
  double x = 0;
  if (ReadReal(v, x, -FLT_MAX, FLT_MAX) != NumberRead::Ok) return false;
  out = static_cast<float>(x);
  return true;
}
bool ReadValue(const nlohmann::json& v, double& out) { return ReadReal(v, out, -DBL_MAX, DBL_MAX) == NumberRead::Ok; }
bool ReadValue(const nlohmann::json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}
bool ReadValue(const nlohmann::json& v, Vec2& out) {
  // Both parts are read into locals, so a bad second element leaves out unchanged.
  float x = 0, y = 0;
  if (!v.is_array() || v.size() != 2 || !ReadValue(v[0], x) || !ReadValue(v[1], y)) return false;
  out = {x, y};
  return true;
}
bool ReadValue(const nlohmann::json& v, Color& out) {
  if (v.is_string()) {
    std::string s = v.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return false;
    unsigned long x = std::stoul(s.substr(1), nullptr, 16);  // 6 or 8 hex digits: cannot throw
    // Six digits get an opaque alpha as the lowest byte: #336699 becomes 0x336699FF, which gives
    // 0.2, 0.4, 0.6 and 1.
    if (s.size() == 7) x = (x << 8) | 0xFF;
    out = {((x >> 24) & 0xFF) / 255.f, ((x >> 16) & 0xFF) / 255.f, ((x >> 8) & 0xFF) / 255.f, (x & 0xFF) / 255.f};
    return true;
  }
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  // A three-element array leaves the last entry at 1, so the color is opaque.
  float c[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    double x = 0;
    if (ReadReal(v[i], x, 0, 1) != NumberRead::Ok) return false;
    c[i] = static_cast<float>(x);
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}

namespace {
std::string& RootRef() {
  static std::string root = RINGMERGE_RESOURCE_DIR;
  return root;
}
std::map<std::string, Prefab>& Templates() {
  static std::map<std::string, Prefab> t;
  return t;
}
}  // namespace

void Resources::SetRoot(std::string dir) {
  RootRef() = std::move(dir);
  // Parsed documents are keyed by asset path without the root, so old entries would answer for
  // files in the new folder. Templates are kept.
  ClearCache();
}
const std::string& Resources::Root() { return RootRef(); }
std::string Resources::PathOf(const std::string& assetPath) {
  return (fs::path(Root()) / (assetPath + ".json")).string();
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& assetPath) {
  const std::string file = PathOf(assetPath);
  std::error_code ec;
  const auto status = fs::status(file, ec);
  std::ifstream in;
  if (!ec && fs::is_regular_file(status)) in.open(file, std::ios::binary);
  if (!in.is_open()) {  // a stream never opened tests as good: what was wrong is said here
    const std::string why = ec ? ec.message() : fs::exists(status) ? "not a regular file" : "cannot be opened";
    Log::Error("Asset " + file + " could not be read: " + why + " (missing resource '" + assetPath + "')");
    return std::nullopt;
  }
  // A device or pipe behind the name (refused above) would be read for ever; a file is capped.
  constexpr uintmax_t kMaxAssetBytes = 16 << 20;
  const uintmax_t size = fs::file_size(file, ec);
  std::string text(ec ? 0 : static_cast<size_t>(std::min(size, kMaxAssetBytes)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The read may return fewer bytes than the size promised; without this, zero bytes would follow
  // the JSON text.
  text.resize(static_cast<size_t>(in.gcount()));
  // The read above stops at the cap, so a larger file is refused here before its cut-off text
  // reaches the parser.
  if (!ec && size > kMaxAssetBytes) {
    Log::Error("Asset " + file + " is larger than 16 MiB");
    return std::nullopt;
  }
  bool tooDeep = false;
  auto j = ParseJson(text, &tooDeep);
  if (!j) Log::Error("Asset " + file + " is " + (tooDeep ? JsonTooDeep() : "not valid JSON"));
  return j;
}

// Paths come back relative to the root, not to folder, so they can go straight to Parsed or
// LoadJson. A missing folder gives an empty list without a message.
std::vector<std::string> Resources::ListAssets(const std::string& folder, bool recursive) {
  std::vector<std::string> out;
  const fs::path root = fs::path(Root()).lexically_normal();
  fs::path base = fs::path(Root()) / folder;
  std::error_code ec;
  if (!fs::is_directory(base, ec)) return out;
  // The entries' paths are the folder's path and their names: relative to the root as written
  // (resolving links on the way, as fs::relative does, costs a system call per path element).
  // A fault on the way (a folder that cannot be read, a link that loops) is named, and the scan
  // goes on past it: the assets it can read still load. Linked folders are not entered.
  std::function<void(const fs::path&)> scan = [&](const fs::path& dir) {
    std::error_code err;
    fs::directory_iterator it(dir, err), end;
    for (; !err && it != end; it.increment(err)) {
      const fs::directory_entry& e = *it;
      std::error_code fault;
      if (recursive && !e.is_symlink(fault) && e.is_directory(fault)) {
        scan(e.path());
        continue;
      }
      if (e.path().extension() != ".json") continue;
      // This test follows links, so a link to a regular file is listed although linked folders are
      // not entered.
      if (!e.is_regular_file(fault)) {
        if (fault) Log::Error("Asset " + e.path().string() + " could not be read: " + fault.message());
        continue;
      }
      auto rel = e.path().lexically_normal().lexically_relative(root).string();
      // Cuts the five characters of ".json", which the extension test above has made sure of.
      out.push_back(rel.substr(0, rel.size() - 5));
    }
    if (err) Log::Error("Asset folder " + dir.string() + " could not be read: " + err.message());
  };
  scan(base);
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// Works in two passes, because whether a mismatch is worth a message depends on the whole folder.
// In a recursive scan, a folder with at least one asset of the wanted type has its other files
// reported, and a folder with none is passed over in silence. Without recursion each mismatch is
// reported.
std::vector<std::string> Resources::AssetsOfType(const std::string& folder, bool recursive,
                                                 const std::string& typeName) {
  std::error_code ec;
  const fs::path base = fs::path(Root()) / folder;
  if (!fs::is_directory(base, ec)) {
    Log::Error("Asset folder " + base.string() + " is missing or not a folder: no " + typeName + " asset is loaded");
    return {};
  }
  struct Found {
    std::string path, type;
    bool typed = false;
  };
  std::vector<Found> found;
  std::set<std::string> foldersOfType;
  auto folderOf = [](const std::string& p) { return fs::path(p).parent_path().string(); };
  for (const auto& p : ListAssets(folder, recursive)) {
    const nlohmann::json* j = Parsed(p);
    if (!j) continue;  // named already
    Found f{p};
    // A document that is not an object, or whose type is not a string, is handled as having no
    // type.
    if (j->is_object() && j->contains("type") && (*j)["type"].is_string()) {
      f.typed = true;
      f.type = (*j)["type"].get<std::string>();
    }
    if (f.type == typeName) foldersOfType.insert(folderOf(p));
    found.push_back(std::move(f));
  }
  std::vector<std::string> out;
  for (const auto& f : found) {
    if (f.typed && f.type == typeName) out.push_back(f.path);
    else if (recursive && !foldersOfType.count(folderOf(f.path))) continue;  // another system's asset
    else if (!f.typed) Log::Error("Asset " + PathOf(f.path) + " has no 'type' field: it is not loaded as " + typeName);
    else
      Log::Error("Asset " + PathOf(f.path) + " is of type '" + f.type.substr(0, 80) + "', not " + typeName +
                 ": it is not loaded");
  }
  return out;
}

// Registering a path again replaces the prefab in place, so a pointer from LoadTemplate then shows
// the new one.
void Resources::RegisterTemplate(const std::string& path, Prefab prefab) { Templates()[path] = std::move(prefab); }

const Prefab* Resources::LoadTemplate(const std::string& path) {
  auto& t = Templates();
  auto it = t.find(path);
  if (it == t.end()) {
    Log::Error("Template '" + path + "' is not registered");
    return nullptr;
  }
  // Map nodes do not move, so the pointer holds until ClearTemplates, whatever is registered
  // later.
  return &it->second;
}

// The type is part of the key, so one path can hold an object for each type. shared_ptr<void>
// keeps the deleter it was created with.
std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>>& Resources::Cache() {
  static std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> c;
  return c;
}
namespace {
std::map<std::string, nlohmann::json>& ParsedFiles() {
  static std::map<std::string, nlohmann::json> files;
  return files;
}
}  // namespace

// The pointer holds until ClearCache or SetRoot. A failed load is not stored, so the next call
// reads the file and logs again.
const nlohmann::json* Resources::Parsed(const std::string& assetPath) {
  auto& files = ParsedFiles();
  if (auto it = files.find(assetPath); it != files.end()) return &it->second;
  auto j = LoadJson(assetPath);
  if (!j) return nullptr;
  return &files.emplace(assetPath, std::move(*j)).first->second;
}

// Ends the life of documents handed out by Parsed, while cached objects live on as long as another
// shared_ptr holds them.
void Resources::ClearCache() {
  Cache().clear();
  ParsedFiles().clear();
}
void Resources::ClearTemplates() { Templates().clear(); }

}  // namespace eng
